// Writes one code point as UTF-8: the character references and the selector escapes both turn
// numbers into characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torv::text {

// The bytes of codePoint (at most 0x10FFFF) in bytes; returns how many, 1 to 4.
inline size_t encodeUtf8(uint32_t codePoint, char bytes[4]) {
    if (codePoint < 0x80) {
        bytes[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = static_cast<char>(0xc0 | (codePoint >> 6));
        bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3f));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = static_cast<char>(0xe0 | (codePoint >> 12));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3f));
        return 3;
    }
    bytes[0] = static_cast<char>(0xf0 | (codePoint >> 18));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
    bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3f));
    return 4;
}

} // namespace torv::text
