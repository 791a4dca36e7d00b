#pragma once
// Number texts shown in labels, in two forms named after their format strings: "00" for whole
// numbers and "G" for single-precision values. Both are independent of the C
// locale (no comma decimal point on a German desktop).

#include <string>

// Rounded half away from zero, at least two digits, a minus sign only when the rounded value
// is not zero: 5 -> "05", 4.5 -> "05", -3.6 -> "-04", -0.4 -> "00", 123 -> "123".
// Non-finite values give "NaN", "Infinity" and "-Infinity".
std::string Format00(float value);

// The general form of a single-precision value: the shortest text that reads back as the
// same float when that takes at most seven significant digits, otherwise the value rounded to
// seven significant digits; no trailing zeros. Exponent form ("1.234568E+07", "1E-05") when
// the decimal exponent is -5 or below, or 7 (the seven digits' width) or above.
// 12.5 -> "12.5", 107/3 -> "35.66667", 0.1 -> "0.1", 0 -> "0".
std::string FormatG(float value);
