// Node names compare with ASCII letters folded to one case and every other byte exact, whatever
// the locale (strcasecmp would follow the locale's table).
#pragma once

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

// A nameless node never matches.
inline bool nodeHasName(const DomNodeRecord *node, const char *name) {
    return node->nodeName != nullptr && namesEqual(node->nodeName, name);
}

} // namespace torv::dom
