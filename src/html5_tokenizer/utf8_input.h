// Reading the input as UTF-8 the way the Encoding standard's decoder does: a well-formed sequence
// is one character, and each maximal subpart of an ill-formed one becomes one U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torv::html5 {

struct Utf8Sequence {
    uint8_t length; // bytes the character or the ill-formed subpart spans; 0: more input needed
    bool wellFormed;
};

inline constexpr char kReplacementCharacterUtf8[] = "\xEF\xBF\xBD";

// The sequence that starts with the byte at `at` (at least 0x80) in [at, end). With more input
// to come, a well-formed beginning cut by end asks for more; at the end of the input it is one
// ill-formed subpart.
inline Utf8Sequence readUtf8Sequence(const uint8_t *at, const uint8_t *end, bool endOfInput) {
    const uint8_t lead = at[0];
    uint8_t length;
    uint8_t low = 0x80;
    uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return {1, false};
    }
    for (uint8_t seen = 1; seen < length; ++seen) {
        if (at + seen == end) {
            return endOfInput ? Utf8Sequence{seen, false} : Utf8Sequence{0, false};
        }
        const uint8_t byte = at[seen];
        if (byte < low || byte > high) {
            return {seen, false};
        }
        low = 0x80;
        high = 0xbf;
    }
    return {length, true};
}

} // namespace torv::html5
