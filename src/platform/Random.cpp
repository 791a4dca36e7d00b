#include "platform/Random.h"

#include "platform/Engine.h"

#include <algorithm>

// The generator is PCG32 (XSH RR variant) written from its published definition. The draws of
// a seeded run must come out the same on every machine and with every standard library; the
// std:: distributions do not promise that (their algorithms are left to each library), so
// both the raw bits and the mapping onto ranges are our own.

// Stream selector of the generator. Any odd increment gives a full-period stream; 54 is the
// one of the reference outputs, which the tests check against.
static constexpr uint64_t kStream = 54;
static constexpr uint64_t kMultiplier = 6364136223846793005ULL;

Random::Random(uint32_t seed)
{
    Seed(seed);
}

void Random::Seed(uint32_t seed)
{
    // The reference seeding: start at zero on the chosen stream, step, add the seed, step.
    state = 0;
    increment = (kStream << 1u) | 1u;
    NextU32();
    state += seed;
    NextU32();
}

void Random::SetState(const RandomState& s)
{
    state = s.state;
    increment = s.increment | 1u;
}

uint32_t Random::NextU32()
{
    const uint64_t old = state;
    state = old * kMultiplier + increment;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // The span fits 32 unsigned bits even for the widest int range.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Draws below 2^32 mod span would make the low values slightly more likely under the
    // modulo; rejecting them leaves every value the same number of ways to come up.
    const uint32_t threshold = (0u - span) % span;
    uint32_t r = NextU32();
    while (r < threshold)
        r = NextU32();
    return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

float Random::Value()
{
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1 itself.
    constexpr float kTop = 16777215.0f;
    return static_cast<float>(NextU32() >> 8u) / kTop;
}

float Random::Range(float minInclusive, float maxInclusive)
{
    const float v = Value();
    // Double keeps max - min finite for any pair of floats.
    const double a = minInclusive;
    const double b = maxInclusive;
    const float r = static_cast<float>(a + (b - a) * v);
    // The rounding back to float must not step outside the bounds.
    return std::clamp(r, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

Random& TheRandom()
{
    return *TheWorld().random;
}
