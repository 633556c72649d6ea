// Comparing names and values of the markup with the HTML standard's "ASCII case-insensitive"
// match against a lowercase constant.
#pragma once

#include <cstddef>
#include <string_view>

namespace torv::html5 {

// Whether text, with its ASCII capitals lowered, is lower.
inline bool equalsLowercased(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
        if (c != lower[at]) {
            return false;
        }
    }
    return true;
}

} // namespace torv::html5
