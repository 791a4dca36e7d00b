/*
 * Checks two conversions from float to text, Format00 for whole numbers padded to two digits and
 * FormatG for up to seven significant digits. Tables of values and exact texts pin down rounding,
 * signs, the switch to exponent form and the words for non-finite values. A last sweep over float
 * bit patterns has no expected texts; it checks the shape of each FormatG result and reads it back
 * to compare with the input.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

TEST(Format00, RoundsHalvesAwayFromZeroToAtLeastTwoDigits)
{
    struct Case
    {
        float value;
        const char* expected;
    };
    // The sign is not counted in the two digits, so -3.6 gives "-04", and it goes when the result
    // is zero, so -0.4 gives "00". 2.5 tells this rounding from half-to-even, which would give
    // "02". 0.49999997 is the float just below a half: adding 0.5 to it in float arithmetic gives
    // 1, so rounding that way would wrongly yield "01".
    for (Case c :
         {Case{5, "05"}, Case{4.5f, "05"}, Case{12.49f, "12"}, Case{123, "123"}, Case{-3.6f, "-04"},
          Case{0.4f, "00"}, Case{-0.4f, "00"}, Case{0, "00"}, Case{-0.0f, "00"}, Case{0.5f, "01"},
          Case{-0.5f, "-01"}, Case{1.5f, "02"}, Case{2.5f, "03"}, Case{-12.5f, "-13"}, Case{99.5f, "100"},
          Case{0.49999997f, "00"}, Case{9.5f, "10"}, Case{-10, "-10"}, Case{3.0f, "03"}})
        EXPECT_EQ(Format00(c.value), c.expected) << c.value;
}

TEST(Format00, ValuesBeyondIntAndNonFinite)
{
    EXPECT_EQ(Format00(3e9f), "3000000000");
    EXPECT_EQ(Format00(-3e9f), "-3000000000");
    EXPECT_EQ(Format00(1e10f), "10000000000");
    // Past long long: every digit of the float's exact value.
    EXPECT_EQ(Format00(1e20f), "100000002004087734272");
    const std::string largest = Format00(std::numeric_limits<float>::max());
    EXPECT_EQ(largest, "340282346638528859811704183484516925440");
    EXPECT_EQ(Format00(-std::numeric_limits<float>::max()), "-" + largest);

    EXPECT_EQ(Format00(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(Format00(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(Format00(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(FormatG, ShortestFormUpToSevenDigits)
{
    struct Case
    {
        float value;
        const char* expected;
    };
    // 0.0001 and 9999999 sit at the edges of the fixed form; 1e-5 and 1e7 in the exponent test lie
    // just past them.
    for (Case c : {Case{12.5f, "12.5"},
                   Case{35.666668f, "35.66667"},
                   Case{107.0f / 3.0f, "35.66667"},
                   Case{100, "100"},
                   Case{0.1f, "0.1"},
                   Case{1 / 3.0f, "0.3333333"},
                   Case{2 / 3.0f, "0.6666667"},
                   Case{-2.25f, "-2.25"},
                   Case{0, "0"},
                   Case{-0.0f, "0"},
                   Case{1, "1"},
                   Case{0.5f, "0.5"},
                   Case{1234567.0f, "1234567"},
                   Case{123456.7f, "123456.7"},
                   Case{9999999.0f, "9999999"},
                   Case{1000000.0f, "1000000"},
                   Case{0.0001f, "0.0001"},
                   Case{0.00012345f, "0.00012345"},
                   Case{-7.05f, "-7.05"},
                   Case{16.02f, "16.02"}})
        EXPECT_EQ(FormatG(c.value), c.expected) << c.value;
}

TEST(FormatG, RoundsLongerValuesToSevenDigits)
{
    struct Case
    {
        float value;
        const char* expected;
    };
    // Eight digits round to seven, carrying over into shorter texts where they reach a
    // whole step of the seventh digit.
    for (Case c :
         {Case{0.99999994f, "0.9999999"}, Case{12.499999f, "12.5"}, Case{0.29999998f, "0.3"},
          Case{6.9999995f, "7"}, Case{12345678.0f, "1.234568E+07"}, Case{16777217.0f, "1.677722E+07"},
          Case{3.14159265f, "3.141593"}, Case{-1234.5678f, "-1234.568"}, Case{9.9999999e-3f, "0.01"}})
        EXPECT_EQ(FormatG(c.value), c.expected) << c.value;
}

TEST(FormatG, ExponentFormOutsideTheFixedRange)
{
    struct Case
    {
        float value;
        const char* expected;
    };
    for (Case c : {Case{1e15f, "1E+15"}, Case{1e-5f, "1E-05"}, Case{1.5e-5f, "1.5E-05"},
                   Case{-2e-7f, "-2E-07"}, Case{1e7f, "1E+07"}, Case{2.5e10f, "2.5E+10"},
                   Case{std::numeric_limits<float>::max(), "3.402823E+38"},
                   Case{std::numeric_limits<float>::min(), "1.175494E-38"},
                   // The smallest float reads back from a single digit.
                   Case{std::numeric_limits<float>::denorm_min(), "1E-45"}})
        EXPECT_EQ(FormatG(c.value), c.expected) << c.value;

    EXPECT_EQ(FormatG(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatG(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(FormatG(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(FormatG, ReadsBackWithinSevenDigitsOverAllMagnitudes)
{
    // A stride through the bit patterns of positive and negative finite floats.
    int checked = 0;
    // The counter is 64 bits wide because a 32-bit one would wrap past the limit and go round
    // again. Patterns from 0x80000000 up have the sign bit set, so the negative values come
    // second.
    for (uint64_t bits = 1; bits < 0xFFFFFFFFull; bits += 21467)
    {
        const uint32_t pattern = static_cast<uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        // Infinity minus infinity is NaN, which would fail the error check below.
        if (!std::isfinite(value))
            continue;
        const std::string text = FormatG(value);

        int significant = 0;
        bool leading = true;
        // Exponent digits are not significant ones: "1.234568E+07" counts seven. Without an E this
        // is npos, and substr then takes the whole text.
        const std::size_t mantissaEnd = text.find('E');
        for (char ch : text.substr(0, mantissaEnd))
        {
            // Zeros count only after the first nonzero digit, so "0.00012345" has five.
            if (ch >= '1' && ch <= '9')
                leading = false;
            if (ch >= '0' && ch <= '9' && !leading)
                ++significant;
        }
        ASSERT_LE(significant, 7) << text;
        if (text.find('.') != std::string::npos)
        {
            // Only texts with a point are held to this, since the zeros ending "100" are needed.
            ASSERT_NE(text[mantissaEnd == std::string::npos ? text.size() - 1 : mantissaEnd - 1], '0')
                << text;
        }

        float back = 0;
        // The end pointer shows that the whole text was read. A value out of range would leave
        // back at 0, which the error bound refuses.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        // Half a unit in the seventh digit, plus the float rounding of the read, at most.
        ASSERT_LE(std::fabs(static_cast<double>(back) - value),
                  5.7e-7 * std::fabs(static_cast<double>(value)))
            << text << " for " << value;
        ++checked;
    }
    // The stride makes about 200000 steps, so this fails if too many are skipped.
    EXPECT_GT(checked, 100000);
}
