#include "float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torv::variant {
namespace {

// Equal as stored: the same bits, so that -0 differs from 0; any NaN matches a NaN of its sign.
template <typename T>
bool sameValue(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The value variantGet reads from text.
template <typename T>
T readBack(const char *text) {
    return static_cast<T>(std::atof(text));
}

template <typename T>
bool readsBackAs(const char *text, T value) {
    return sameValue(readBack<T>(text), value);
}

// The shortest text of value, as to_chars writes it, terminated.
template <typename T>
bool writeShortest(T value, char *text) {
    const std::to_chars_result written = std::to_chars(text, text + kFloatTextSize - 1, value);
    if (written.ec != std::errc()) {
        return false;
    }
    *written.ptr = '\0';
    return true;
}

// The candidates in order, the first that reads back exactly: "%f"; the shortest text of the
// value's own type; for a float, the shortest text of it widened, which reads back as that double
// and narrows to the float without a second rounding; last, 17 significant digits in the
// formatter's own notation, which atof reads in any locale. When none reads back (a locale whose
// decimal point atof does not take), the last is written all the same.
template <typename T>
bool writeText(T value, char *text) {
    const double widened = value;
    if (std::snprintf(text, kFloatTextSize, "%f", widened) < 0) {
        return false;
    }
    if (readsBackAs(text, value)) {
        return true;
    }
    if (writeShortest(value, text) && readsBackAs(text, value)) {
        return true;
    }
    if (sizeof(T) < sizeof(double) && writeShortest(widened, text) && readsBackAs(text, value)) {
        return true;
    }
    return std::snprintf(text, kFloatTextSize, "%.17g", widened) >= 0;
}

} // namespace

bool writeDoubleText(double value, char *text) {
    return writeText(value, text);
}

bool writeFloatText(float value, char *text) {
    return writeText(value, text);
}

} // namespace torv::variant
