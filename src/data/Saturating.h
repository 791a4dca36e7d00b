#pragma once
// Arithmetic on money, score, statistics and the designer's amounts that stops at the limits of
// int instead of wrapping: signed overflow is undefined behaviour, and a player edging past two
// billion must not find themselves in debt. Where the result fits in an int each function gives
// exactly what the plain operator or cast gives, so nothing that never overflowed changes.
//
//   store.SetInt("CurrentMoney", SaturatingAdd(store.GetInt("CurrentMoney"), reward.total.money));

#include <cstdint>
#include <limits>

inline constexpr int kIntMax = std::numeric_limits<int>::max();
inline constexpr int kIntMin = std::numeric_limits<int>::min();

// A wide value held in int: the nearest limit outside the range.
constexpr int ClampToInt(std::int64_t value)
{
    return value > kIntMax ? kIntMax : value < kIntMin ? kIntMin : static_cast<int>(value);
}

// Two ints' sum, difference or product always fits in 64 bits, so each is exact before the clamp.
constexpr int SaturatingAdd(int a, int b)
{
    return ClampToInt(std::int64_t{a} + b);
}
constexpr int SaturatingSub(int a, int b)
{
    return ClampToInt(std::int64_t{a} - b);
}
constexpr int SaturatingMul(int a, int b)
{
    return ClampToInt(std::int64_t{a} * b);
}

// A float or double with its fraction dropped (towards zero), as static_cast<int> does; beyond
// int's range the nearest limit, NaN 0. The cast alone is undefined for those values.
constexpr int TruncateToInt(double value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0)
        return kIntMax;
    if (value <= -2147483648.0)
        return kIntMin;
    return static_cast<int>(value);
}
