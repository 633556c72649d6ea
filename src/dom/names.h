// Node names compare with ASCII letters folded to one case and every other byte exact, whatever
// the locale (strcasecmp would follow the locale's table).
#pragma once

#include <string_view>
#include <torv/dom.h>

namespace torv::dom {

inline unsigned char foldAsciiCase(unsigned char c) {
    return static_cast<unsigned char>(c - 'A') < 26U ? static_cast<unsigned char>(c | 0x20U) : c;
}

inline bool namesEqual(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y && foldAsciiCase(x) != foldAsciiCase(y)) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

// The same for a run of bytes, given with its length, that holds no zero byte.
inline bool namesEqual(const char *a, std::string_view b) {
    for (size_t at = 0; at < b.size(); ++at) {
        const auto x = static_cast<unsigned char>(a[at]);
        const auto y = static_cast<unsigned char>(b[at]);
        if (x != y && foldAsciiCase(x) != foldAsciiCase(y)) {
            return false; // also where a ends first: its zero byte is never equal
        }
    }
    return a[b.size()] == '\0';
}

// A nameless node never matches.
inline bool nodeHasName(const DomNodeRecord *node, const char *name) {
    return node->nodeName != nullptr && namesEqual(node->nodeName, name);
}

inline bool nodeHasName(const DomNodeRecord *node, std::string_view name) {
    return node->nodeName != nullptr && namesEqual(node->nodeName, name);
}

} // namespace torv::dom
