// The text of a floating point value: the fixed-point form with six decimals ("%f") when it reads
// back as exactly the same value, which keeps that familiar form for every value it holds
// exactly (3.140000, -2.000000, integers); otherwise the shortest text that reads back exactly
// (1e-09, 0.30000000000000004). "Reads back" means as variantGet reads it: atof, then narrowed
// to float for FLOAT. Infinities and NaN are written inf, -inf and nan (-nan with the sign set).
#pragma once

#include <cfloat>
#include <cstddef>

namespace torv::variant {

// "%f" of the largest double: a sign, every integer digit, the point, six decimals, the NUL.
// Sized so that no double is ever cut; every other form is shorter.
inline constexpr size_t kFloatTextSize = 1 + (DBL_MAX_10_EXP + 1) + 1 + 6 + 1;

// Writes the text of value into text (kFloatTextSize bytes); false when the formatter failed and
// the buffer holds no text.
bool writeDoubleText(double value, char *text);
bool writeFloatText(float value, char *text);

} // namespace torv::variant
