/*
 * Measures how much of a text's start is blank, counting character references that stand for
 * blanks as well as plain blank bytes. One reader classifies a single reference; the prefix loop
 * steps over each blank one by the length reported, and a second entry point asks only whether a
 * reference is cut off by the end of the text. No state is kept between calls.
 */
#include "blank_text.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace torv::rewriter {

namespace {

enum class Reference : uint8_t { notBlank, blank, unfinished };

bool isBlankValue(uint32_t value) {
    return value == 9 || value == 10 || value == 12 || value == 13 || value == 32;
}

// The reference at text[0] ("&"): whether it stands for a blank, and where it ends.
// Unfinished: the text ends where more bytes could still make one; endedBlank then says
// whether it is a blank should the text really end there ("&#32" before a tag).
Reference readReference(const char *text, size_t length, size_t &end, bool &endedBlank) {
    endedBlank = false;
    size_t p = 1;
    if (p < length && text[p] == '#') {
        ++p;
        const bool hex = p < length && (text[p] | 0x20) == 'x';
        p += hex ? 1 : 0;
        const size_t digits = p;
        uint32_t value = 0;
        // Stopping once the value reaches 0x110000 keeps the next multiplication by 16 or 10
        // within 32 bits, however many digits follow.
        for (; p < length && value < 0x110000; ++p) {
            const char c = text[p];
            uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                digit = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
            } else {
                break;
            }
            value = value * (hex ? 16 : 10) + digit;
        }
        // More digits could change the value: "&#3" may become "&#32", and "&#32" may become
        // "&#321".
        if (p == length && value < 0x110000) {
            end = p;
            endedBlank = p > digits && isBlankValue(value);
            return Reference::unfinished;
        }
        if (p == digits || !isBlankValue(value)) {
            return Reference::notBlank;
        }
        // Reading text[p] stays in bounds, since a blank value whose digits reach the end has
        // already returned. The semicolon is optional here, but part of the names below.
        end = p + (text[p] == ';' ? 1 : 0);
        return Reference::blank;
    }
    for (const char *name : {"Tab;", "NewLine;"}) {
        const size_t nameLength = std::strlen(name);
        const size_t left = length - p;
        // Compares only the bytes present, so "&Ta" or a lone "&" matches as a beginning.
        if (std::memcmp(text + p, name, left < nameLength ? left : nameLength) != 0) {
            continue;
        }
        if (left < nameLength) {
            end = length;
            return Reference::unfinished;
        }
        end = p + nameLength;
        return Reference::blank;
    }
    return Reference::notBlank;
}

} // namespace

size_t blankPrefix(const char *text, size_t length) {
    size_t at = 0;
    while (at < length) {
        if (isBlank(text[at])) {
            ++at;
            continue;
        }
        if (text[at] != '&') {
            return at;
        }
        size_t end = 0;
        bool endedBlank = false;
        const Reference reference = readReference(text + at, length - at, end, endedBlank);
        // An unfinished reference counts only if blank as it stands: " &#32" gives 5, " &#3" gives
        // 1.
        if (reference != Reference::blank && !endedBlank) {
            return at;
        }
        at += end;
    }
    return at;
}

// The text must hold at least its "&", or the length left after it would wrap around.
bool unfinishedBlankReference(const char *text, size_t length) {
    size_t end = 0;
    bool endedBlank = false;
    return readReference(text, length, end, endedBlank) == Reference::unfinished;
}

} // namespace torv::rewriter
