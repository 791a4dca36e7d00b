// Arithmetic that stops at the limits of int: exact wherever the result fits, the nearest limit
// where it does not, and a float-to-int conversion defined for every float.

#include "data/Saturating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Saturating, SumsDifferencesAndProductsStopAtTheLimitsAndAreExactInside)
{
    struct Case
    {
        int a, b, sum, difference, product;
    };
    const Case cases[] = {
        {2, 3, 5, -1, 6},
        {-7, 4, -3, -11, -28},
        {kIntMax, 1, kIntMax, kIntMax - 1, kIntMax},
        {kIntMax, kIntMax, kIntMax, 0, kIntMax},
        {kIntMin, -1, kIntMin, kIntMin + 1, kIntMax},   // the one product of two ints' own signs that wraps
        {kIntMin, kIntMin, kIntMin, 0, kIntMax},
        {kIntMax, kIntMin, -1, kIntMax, kIntMin},
        {0, kIntMin, kIntMin, kIntMax, 0},   // 0 - INT_MIN is one past the top
        {kIntMax - 5, 5, kIntMax, kIntMax - 10, kIntMax},
        {46341, 46341, 92682, 0, kIntMax},   // the smallest square beyond int
        {46340, 46340, 92680, 0, 2147395600},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ(SaturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

TEST(Saturating, TruncatingAFloatDropsTheFractionAndStopsAtTheLimits)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        double value;
        int expected;
    };
    const Case cases[] = {
        {24.8, 24},
        {-24.8, -24},
        {0.99f, 0},
        {-0.0, 0},
        {2147483520.0f, 2147483520},   // the largest float below 2^31 fits
        {2147483648.0f, kIntMax},      // float(INT_MAX) itself is one past it
        {-2147483648.0f, kIntMin},
        {-2147483904.0f, kIntMin},   // the next float below
        {3e38f, kIntMax},
        {-3e38f, kIntMin},
        {kInfinity, kIntMax},
        {-kInfinity, kIntMin},
        {std::nan(""), 0},
        {2147483647.5, kIntMax},   // a double just inside the top truncates to it
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
    // A float reaches it exactly as a cast would wherever the cast is defined.
    for (float f = -1.0e9f; f < 1.0e9f; f += 12345.678f)
        ASSERT_EQ(TruncateToInt(f), static_cast<int>(f)) << f;
}
