// What a numeric character reference names: the HTML readers and the HTML standard's tokenizer
// both turn the number after "&#" into a character by the same rules.
#pragma once

#include <cstdint>

namespace torv::text {

inline constexpr uint32_t kReplacementCharacter = 0xfffd;
// Past the last code point a number only needs to stay there, however many digits follow.
inline constexpr uint32_t kBeyondUnicode = 0x110000;

// The characters Windows-1252 has at the bytes 0x80 to 0x9f, which HTML makes of the numeric
// references to those code points. The five bytes it leaves unassigned keep their code point (0
// here).
inline constexpr uint16_t kWindows1252[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

// Zero, a surrogate or a number past Unicode name no character.
constexpr bool namesNoCharacter(uint32_t value) {
    return value == 0 || value >= kBeyondUnicode || (value >= 0xd800 && value <= 0xdfff);
}

// The character HTML reads for the number: U+FFFD for no character, the Windows-1252 character
// for 0x80 to 0x9f where it has one, else the number itself.
constexpr uint32_t htmlCharacterOfNumber(uint32_t value) {
    if (namesNoCharacter(value)) {
        return kReplacementCharacter;
    }
    if (value >= 0x80 && value <= 0x9f && kWindows1252[value - 0x80] != 0) {
        return kWindows1252[value - 0x80];
    }
    return value;
}

} // namespace torv::text
