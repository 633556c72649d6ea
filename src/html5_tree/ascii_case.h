// Comparing names and values of the markup with the HTML standard's "ASCII case-insensitive"
// match against a lowercase constant.
#pragma once

#include <cstddef>
#include <string_view>

namespace torv::html5 {

inline char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether text, with its ASCII capitals lowered, is lower.
inline bool equalsLowercased(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (size_t at = 0; at < text.size(); ++at) {
        if (lowerAscii(text[at]) != lower[at]) {
            return false;
        }
    }
    return true;
}

// The same for a text that ends at its NUL, which is not measured first: most texts differ
// from lower in their first bytes.
inline bool equalsLowercased(const char *text, std::string_view lower) {
    for (const char expected : lower) {
        if (lowerAscii(*text) != expected) { // a NUL, the text's end, is never expected
            return false;
        }
        ++text;
    }
    return *text == '\0';
}

} // namespace torv::html5
