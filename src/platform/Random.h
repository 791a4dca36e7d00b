#pragma once
// The seeded generator behind every random draw of the game, so that a run started with the
// same seed repeats exactly.

#include <cstdint>

// Everything the generator's next draws depend on: a run restored to it draws the same numbers.
struct RandomState
{
    uint64_t state = 0;
    uint64_t increment = 0;
    bool operator==(const RandomState&) const = default;
};

class Random
{
public:
    explicit Random(uint32_t seed = 0);
    void Seed(uint32_t seed);

    // An integer in [minInclusive, maxExclusive), every value equally likely; when
    // maxExclusive <= minInclusive the result is minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // A float between the two bounds, both included; the bounds may come in either order.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends included.
    float Value();
    uint32_t NextU32();

    // The generator as it stands, and put back where it stood (a replay's start).
    RandomState State() const { return {state, increment}; }
    // An even increment is not a stream of the generator; it is made odd, as Seed makes it.
    void SetState(const RandomState& s);

private:
    uint64_t state = 0;
    uint64_t increment = 0;
};

// The current world's source (World::random), which every game draw comes from; a run seeds it
// from --seed. The world must have one.
Random& TheRandom();
