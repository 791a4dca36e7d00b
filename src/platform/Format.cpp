#include "platform/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{
// std::to_chars for floating point, which Emscripten's libc++ lacks: there printf converts
// exactly as well, and the shortest text that reads back is the first precision that does.
#ifdef __EMSCRIPTEN__
std::string Fixed0(double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

std::string Scientific(double value, int precision)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    return buffer;
}

std::string ShortestScientific(float value)
{
    for (int precision = 0;; ++precision)
        if (std::string text = Scientific(double(value), precision);
            precision >= 8 || std::strtof(text.c_str(), nullptr) == value)
            return text;
}
#else
std::string Fixed0(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

std::string Scientific(double value, int precision)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
    return std::string(buffer, result.ptr);
}

std::string ShortestScientific(float value)
{
    // The shortest text that reads back as this float (to_chars guarantees round trip).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}
#endif
}   // namespace

static std::string NonFinite(float value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0.0f ? "-Infinity" : "Infinity";
}

std::string Format00(float value)
{
    if (!std::isfinite(value))
        return NonFinite(value);

    // std::round rounds halves away from zero, exactly; the float widens to double losslessly.
    const double rounded = std::round(static_cast<double>(value));
    const bool negative = rounded < 0.0;   // -0.0 is not below zero: -0.4 gives "00"

    std::string digits;
    if (std::fabs(rounded) < 1e18)
    {
        const long long whole = static_cast<long long>(std::fabs(rounded));
        digits = std::to_string(whole);
    }
    else
    {
        // Beyond long long: the double holds the float's value exactly, so its fixed form is
        // the whole number itself.
        digits = Fixed0(std::fabs(rounded));
    }
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

namespace
{
// A decimal value as significant digits (no leading or trailing zeros) and the exponent of the
// first digit: 12.5 is {"125", 1}.
struct Decimal
{
    std::string digits;
    int exponent = 0;
};

// Reads the output of std::to_chars in scientific form, e.g. "-1.25e+01".
Decimal ParseScientific(std::string_view text)
{
    Decimal d;
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            d.digits += c;
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && exponent.front() == '+')
        exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}
}   // namespace

std::string FormatG(float value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0.0f)
        return "0";   // negative zero included

    constexpr int kPrecision = 7;
    const bool negative = value < 0.0f;
    const float magnitude = std::fabs(value);

    Decimal d = ParseScientific(ShortestScientific(magnitude));
    // Round the exact binary value, not the shortest text, so no double rounding happens.
    if (static_cast<int>(d.digits.size()) > kPrecision)
        d = ParseScientific(Scientific(static_cast<double>(magnitude), kPrecision - 1));

    std::string text = negative ? "-" : "";
    // Fixed form while -5 < exponent < precision, as the general format has it.
    if (d.exponent <= -5 || d.exponent >= kPrecision)
    {
        text += d.digits[0];
        if (d.digits.size() > 1)
            text += "." + d.digits.substr(1);
        const int e = std::abs(d.exponent);
        text += d.exponent < 0 ? "E-" : "E+";
        if (e < 10)
            text += '0';
        text += std::to_string(e);
    }
    else if (d.exponent < 0)
    {
        text += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    else
    {
        const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
        if (d.digits.size() <= whole)
        {
            text += d.digits + std::string(whole - d.digits.size(), '0');
        }
        else
        {
            text += d.digits.substr(0, whole) + "." + d.digits.substr(whole);
        }
    }
    return text;
}
