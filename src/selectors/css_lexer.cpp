/*
 * Scans selector text through a Cursor: the starts functions only look ahead, while the skip and
 * read functions move the cursor, the latter appending decoded bytes to the caller's buffer. Names
 * and strings share readEscape, which turns numeric escapes into UTF-8 through appendUtf8.
 * readName succeeds even when there is nothing to read, so startsIdentifier or startsName has to
 * be asked first. Peeking past the end gives 0, which is neither blank, name byte nor line break.
 */
#include "css_lexer.h"

#include "../text/utf8.h"

namespace torv::selectors {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Valid for hex digits only. Setting bit 0x20 folds upper case to lower: 'F' (0x46) becomes 'f',
// giving 5 + 10 = 15.
uint32_t hexValue(unsigned char c) {
    return isDigit(c) ? c - '0' : (c | 0x20U) - 'a' + 10;
}

// The cursor is on a backslash that starts an escape; decodes it and moves past it.
bool readEscape(Cursor &cursor, Growable<char> &out) {
    ++cursor.at;
    if (cursor.atEnd()) {
        return appendUtf8(out, kReplacement);
    }
    if (!isHexDigit(cursor.peek())) {
        // Any other character stands for itself; copy all bytes of a UTF-8 sequence at once.
        const size_t start = cursor.at++;
        while (!cursor.atEnd() && (cursor.peek() & 0xC0U) == 0x80U) {
            ++cursor.at;
        }
        return out.append(cursor.text + start, cursor.at - start);
    }
    uint32_t value = 0;
    // Six digits at most keep the value within 24 bits. In "\41 b" the digits give 4 * 16 + 1 =
    // 65, "A"; the blank ends the number, which would otherwise take in the "b".
    for (int digits = 0; digits < 6 && isHexDigit(cursor.peek()); ++digits) {
        value = value * 16 + hexValue(cursor.peek());
        ++cursor.at;
    }
    // One blank after the digits belongs to the escape; "\r\n" counts as one.
    if (cursor.peek() == '\r' && cursor.peek(1) == '\n') {
        cursor.at += 2;
    } else if (isBlank(cursor.peek())) {
        ++cursor.at;
    }
    return appendUtf8(out, value);
}

bool isLineBreak(unsigned char c) {
    return c == '\n' || c == '\r' || c == '\f';
}

} // namespace

bool appendUtf8(Growable<char> &out, uint32_t codePoint) {
    // Checked before encoding, so that an escape such as "\110000" yields U+FFFD and the result
    // fits the four bytes below.
    if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        codePoint = kReplacement;
    }
    char bytes[4];
    const size_t count = torv::text::encodeUtf8(codePoint, bytes);
    return out.append(bytes, count);
}

LexStatus skipComments(Cursor &cursor) {
    while (cursor.peek() == '/' && cursor.peek(1) == '*') {
        const size_t start = cursor.at;
        cursor.at += 2;
        for (;;) {
            if (cursor.atEnd()) {
                cursor.at = start;
                return LexStatus::unterminated;
            }
            if (cursor.peek() == '*' && cursor.peek(1) == '/') {
                cursor.at += 2;
                break;
            }
            ++cursor.at;
        }
    }
    return LexStatus::ok;
}

// sawBlank is only ever set, not cleared, so the caller initialises it.
LexStatus skipBlanks(Cursor &cursor, bool *sawBlank) {
    for (;;) {
        if (isBlank(cursor.peek())) {
            if (sawBlank != nullptr) {
                *sawBlank = true;
            }
            ++cursor.at;
        } else if (cursor.peek() == '/' && cursor.peek(1) == '*') {
            if (skipComments(cursor) != LexStatus::ok) {
                return LexStatus::unterminated;
            }
        } else {
            return LexStatus::ok;
        }
    }
}

bool startsEscape(const Cursor &cursor, size_t ahead) {
    // A backslash that ends the text is an escape too: it stands for U+FFFD.
    return cursor.peek(ahead) == '\\' && !isLineBreak(cursor.peek(ahead + 1));
}

bool startsIdentifier(const Cursor &cursor) {
    const unsigned char first = cursor.peek();
    // A hyphen alone is not enough: "-a" and "--a" start identifiers, "-1" does not.
    if (first == '-') {
        const unsigned char second = cursor.peek(1);
        return isNameStart(second) || second == '-' || startsEscape(cursor, 1);
    }
    return isNameStart(first) || startsEscape(cursor);
}

bool startsName(const Cursor &cursor) {
    return isNameByte(cursor.peek()) || startsEscape(cursor);
}

// Alternates between copying a run of plain bytes and decoding one escape: "a\62 c" appends "a",
// "b" and "c". After a failure out may hold part of the name.
bool readName(Cursor &cursor, Growable<char> &out) {
    for (;;) {
        const size_t start = cursor.at;
        while (!cursor.atEnd() && isNameByte(cursor.peek())) {
            ++cursor.at;
        }
        if (!out.append(cursor.text + start, cursor.at - start)) {
            return false;
        }
        if (!startsEscape(cursor)) {
            return true;
        }
        if (!readEscape(cursor, out)) {
            return false;
        }
    }
}

// When the result is not ok, out keeps what was decoded up to then.
LexStatus readString(Cursor &cursor, Growable<char> &out) {
    const size_t opening = cursor.at;
    const unsigned char quote = cursor.peek();
    ++cursor.at;
    for (;;) {
        if (cursor.atEnd() || isLineBreak(cursor.peek())) {
            cursor.at = opening;
            return LexStatus::unterminated;
        }
        const unsigned char c = cursor.peek();
        if (c == quote) {
            ++cursor.at;
            return LexStatus::ok;
        }
        if (c != '\\') {
            if (!out.push(static_cast<char>(c))) {
                return LexStatus::noMemory;
            }
            ++cursor.at;
            continue;
        }
        const unsigned char next = cursor.peek(1);
        // Tested before readEscape, which would append U+FFFD here; the next pass then finds the
        // end and reports the string as unterminated.
        if (cursor.at + 1 >= cursor.length) {
            ++cursor.at; // a backslash before the end stands for nothing
        } else if (next == '\r' && cursor.peek(2) == '\n') {
            cursor.at += 3; // an escaped line break continues the string
        } else if (isLineBreak(next)) {
            cursor.at += 2;
        } else if (!readEscape(cursor, out)) {
            return LexStatus::noMemory;
        }
    }
}

} // namespace torv::selectors
