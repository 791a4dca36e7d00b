/*
 * Pins down the seeded number source that game code draws from: its exact raw sequence, the bounds
 * and evenness of integer and float draws, and the saving and restoring of its state. The
 * generators run on fixed seeds, so even the statistical checks see the same numbers on each run
 * and pass or fail repeatably. Range has an integer and a float form, chosen by the argument
 * types, and they differ at the top: integers exclude the maximum, floats may reach it. The world
 * test near the end ties this to TheRandom(), which must be the current TestWorld's own source.
 */
#include "platform/Random.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

TEST(Random, MatchesThePublishedGeneratorOutput)
{
    // The reference PCG32 output for seed 42 on stream 54. If this changes, every seeded run
    // recorded so far replays differently.
    Random random(42);
    for (uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(random.NextU32(), expected);
}

TEST(Random, SameSeedSameSequence)
{
    Random a(1234);
    Random b(1234);
    Random other(1235);
    std::vector<uint32_t> first;
    int differences = 0;
    for (int i = 0; i < 100; ++i)
    {
        const uint32_t x = a.NextU32();
        first.push_back(x);
        EXPECT_EQ(x, b.NextU32());
        // The third generator is drawn from in each round too, so values at equal positions are
        // compared. Unrelated values may match by chance, so a few equal pairs are tolerated.
        differences += x != other.NextU32();
    }
    EXPECT_GT(differences, 90);

    // Re-seeding starts the sequence over, wherever the source was.
    a.Seed(1234);
    for (uint32_t x : first)
        EXPECT_EQ(a.NextU32(), x);
}

TEST(Random, SameSeedSameRangeDraws)
{
    Random a(7);
    Random b(7);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        EXPECT_EQ(a.Range(-2.5f, 2.5f), b.Range(-2.5f, 2.5f));
        EXPECT_EQ(a.Value(), b.Value());
    }
}

TEST(Random, IntRangeIncludesMinAndExcludesMax)
{
    struct Case
    {
        int min, max;
    };
    for (Case c : {Case{0, 3}, Case{1, 4}, Case{-5, -2}, Case{-2, 2}, Case{10, 11}})
    {
        Random random(99);
        std::vector<int> counts(static_cast<std::size_t>(c.max - c.min), 0);
        for (int i = 0; i < 3000; ++i)
        {
            const int v = random.Range(c.min, c.max);
            // These must end the test before the count below: a value under min would wrap to a
            // huge index.
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[static_cast<std::size_t>(v - c.min)];
        }
        // Each value must exceed 80% of its even share: for [0, 3) that is 3000 / 3 * 8 / 10 = 800
        // of an expected 1000, for [10, 11) 2400 of 3000.
        for (std::size_t k = 0; k < counts.size(); ++k)
            EXPECT_GT(counts[k], 3000 / static_cast<int>(counts.size()) * 8 / 10)
                << "value " << c.min + static_cast<int>(k) << " of [" << c.min << ", " << c.max << ")";
    }
}

TEST(Random, IntRangeDegenerateAndExtreme)
{
    Random random(3);
    // An empty or reversed integer range yields min.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(-3, -8), -3);
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 200; ++i)
    {
        // The span here is 2^32 - 1, so a max - min computed in int would overflow.
        const int v = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, IntRangeHasNoModuloBias)
{
    // A span of three quarters of 2^32: taken modulo, the lowest third of the span would come
    // up half of the time instead of a third.
    Random random(11);
    const int min = INT_MIN;
    // -2^31 + 3 * 2^30 = 2^30. The sum goes through 64 bits because 3 * 2^30 alone is above
    // INT_MAX.
    const int max = static_cast<int>(static_cast<int64_t>(INT_MIN) + 3 * (int64_t{1} << 30));
    int low = 0;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i)
    {
        const int v = random.Range(min, max);
        ASSERT_LT(v, max);
        // Counts offsets 0 to 2^30 - 1, the lowest third. Offsets run up to 3 * 2^30 - 1, hence
        // the 64-bit subtraction.
        low += static_cast<int64_t>(v) - min < (int64_t{1} << 30);
    }
    EXPECT_NEAR(static_cast<double>(low) / draws, 1.0 / 3.0, 0.03);
}

TEST(Random, FloatRangeStaysBetweenTheBounds)
{
    struct Case
    {
        float a, b;
    };
    // Reversed bounds, as in {4, 1}, still span the range here, unlike with integers. The last
    // pair lies about 13 float steps apart, where rounding could push a draw past a bound.
    for (Case c : {Case{0, 1}, Case{1, 4}, Case{-5, -2}, Case{-2, 2}, Case{4, 1}, Case{0.1f, 0.1000001f}})
    {
        Random random(5);
        const float lo = std::fmin(c.a, c.b);
        const float hi = std::fmax(c.a, c.b);
        float smallest = hi;
        float largest = lo;
        for (int i = 0; i < 2000; ++i)
        {
            const float v = random.Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ", " << c.b;
            ASSERT_LE(v, hi) << c.a << ", " << c.b;
            smallest = std::fmin(smallest, v);
            largest = std::fmax(largest, v);
        }
        // The draws spread over the whole range, not a corner of it.
        EXPECT_LT(smallest, lo + (hi - lo) * 0.05f) << c.a << ", " << c.b;
        EXPECT_GT(largest, hi - (hi - lo) * 0.05f) << c.a << ", " << c.b;
    }
}

TEST(Random, FloatRangeDegenerateAndExtreme)
{
    Random random(8);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.Range(-0.0f, -0.0f), 0.0f);
    const float big = std::numeric_limits<float>::max();
    for (int i = 0; i < 100; ++i)
    {
        // The span is twice the largest float and overflows to infinity, so a plain min + t * (max
        // - min) would not stay finite.
        const float v = random.Range(-big, big);
        ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Random, ValueIsUniformOnTheUnitInterval)
{
    Random random(21);
    double sum = 0;
    int below = 0;
    const int draws = 10000;
    for (int i = 0; i < draws; ++i)
    {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        below += v < 0.25f;
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.02);
    EXPECT_NEAR(static_cast<double>(below) / draws, 0.25, 0.02);
}

TEST(Random, GameDrawsComeFromTheCurrentWorldsSource)
{
    // Two worlds, one after the other: each run's draws come from its own seeded source, so no
    // state is carried from one run (or test) to the next.
    for (uint32_t seed : {77u, 78u})
    {
        TestWorld tw;
        tw.random.Seed(seed);
        EXPECT_EQ(&TheRandom(), &tw.random);
        Random reference(seed);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(TheRandom().Range(0, 1 << 30), reference.Range(0, 1 << 30));
    }
}

TEST(Random, AStateTakenAndPutBackDrawsTheSameNumbersAgain)
{
    Random random(42);
    // Moves off the starting state, so that putting a state back can't be mistaken for re-seeding.
    for (int i = 0; i < 17; ++i)
        random.NextU32();
    const RandomState taken = random.State();
    std::vector<uint32_t> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(random.NextU32());

    // Put back into another generator, on another seed: the same draws follow.
    Random other(7);
    other.SetState(taken);
    EXPECT_EQ(other.State(), taken);
    for (uint32_t expected : first)
        EXPECT_EQ(other.NextU32(), expected);
    // Both have drawn 50 numbers since the taken state, so they must stand at the same point.
    EXPECT_EQ(other.State(), random.State());
}
