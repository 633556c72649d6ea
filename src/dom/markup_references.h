// The character references that the writers and the escaping functions put for the bytes that
// would otherwise read as markup.
#pragma once

#include <string_view>

namespace torv::dom {

// '&', '<', '>' or '"'; any other byte is taken for '"'.
constexpr std::string_view referenceFor(char special) {
    switch (special) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return "&quot;";
    }
}

} // namespace torv::dom
