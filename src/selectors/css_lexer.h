// The lexical pieces of selector text as CSS reads them: blanks and comments, identifiers and
// names with their escapes, and quoted strings. Escapes decode to UTF-8; other bytes pass
// through unchanged, so UTF-8 text in a selector compares byte for byte.
#pragma once

#include "growable.h"

#include <cstddef>
#include <cstdint>

namespace torv::selectors {

struct Cursor {
    const char *text;
    size_t length;
    size_t at = 0;

    bool atEnd() const { return at >= length; }
    // The byte `ahead` places on, or 0 past the end (the text holds no NUL).
    unsigned char peek(size_t ahead = 0) const {
        return at + ahead < length ? static_cast<unsigned char>(text[at + ahead]) : 0;
    }
};

enum class LexStatus { ok, unterminated, noMemory };

inline bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool isHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20U) >= 'a' && (c | 0x20U) <= 'f');
}

inline bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Letters, "_" and every byte of a non-ASCII character.
inline bool isNameStart(unsigned char c) {
    return ((c | 0x20U) >= 'a' && (c | 0x20U) <= 'z') || c == '_' || c >= 0x80;
}

inline bool isNameByte(unsigned char c) {
    return isNameStart(c) || isDigit(c) || c == '-';
}

// Skips blanks and comments. sawBlank tells whether there was a blank (a comment alone is
// no blank). An unterminated comment leaves the cursor at its "/*".
LexStatus skipBlanks(Cursor &cursor, bool *sawBlank = nullptr);
// Skips comments only (where blanks would mean something).
LexStatus skipComments(Cursor &cursor);

// Whether a backslash at `ahead` starts an escape (it does unless a line break follows).
bool startsEscape(const Cursor &cursor, size_t ahead = 0);
// Whether the text at the cursor starts an identifier.
bool startsIdentifier(const Cursor &cursor);
// Whether the text at the cursor starts a name (the part of "#name" after the "#").
bool startsName(const Cursor &cursor);

// Reads the name or identifier at the cursor, decoded, appended to out. False when memory
// runs short.
bool readName(Cursor &cursor, Growable<char> &out);

// Reads the string whose quote is at the cursor, decoded, appended to out; the cursor ends
// after the closing quote. An unescaped line break or the end of the text before the closing
// quote is `unterminated` (the cursor stays on the opening quote).
LexStatus readString(Cursor &cursor, Growable<char> &out);

// Appends a code point as UTF-8 (U+FFFD for null, surrogates and values past U+10FFFF).
bool appendUtf8(Growable<char> &out, uint32_t codePoint);

} // namespace torv::selectors
