/*
 * Parses An+B into two signed numbers and tests sibling positions against them. The reader tries
 * the keywords first, which leave the cursor in place when they do not match, then takes a sign
 * and digits and lets the next byte decide between a plain B and a term with n. The matcher solves
 * position = a*n + b by division, so it needs no loop.
 */
#include "an_plus_b.h"

namespace torv::selectors {

namespace {

constexpr int64_t kLargest = 1000000000000; // far beyond any number of siblings

int64_t readDigits(Cursor &cursor) {
    int64_t value = 0;
    while (isDigit(cursor.peek())) {
        value = value * 10 + (cursor.peek() - '0');
        // Clamped after each digit, so that the next value * 10 + 9 stays near ten trillion and
        // cannot overflow, however long the run.
        if (value > kLargest) {
            value = kLargest;
        }
        ++cursor.at;
    }
    return value;
}

// A keyword of lower-case letters, in any case, not followed by more of a name.
bool readKeyword(Cursor &cursor, const char *keyword) {
    size_t length = 0;
    for (; keyword[length] != '\0'; ++length) {
        if ((cursor.peek(length) | 0x20U) != static_cast<unsigned char>(keyword[length])) {
            return false;
        }
    }
    if (isNameByte(cursor.peek(length)) || cursor.peek(length) == '\\') {
        return false;
    }
    cursor.at += length;
    return true;
}

} // namespace

bool readAnPlusB(Cursor &cursor, AnPlusB &out) {
    if (readKeyword(cursor, "odd")) {
        out = {2, 1};
        return true;
    }
    if (readKeyword(cursor, "even")) {
        out = {2, 0};
        return true;
    }
    int64_t sign = 1;
    if (cursor.peek() == '+' || cursor.peek() == '-') {
        sign = cursor.peek() == '-' ? -1 : 1;
        ++cursor.at;
    }
    const bool hasDigits = isDigit(cursor.peek());
    const int64_t digits = readDigits(cursor);
    if ((cursor.peek() | 0x20U) != 'n') {
        if (!hasDigits || isNameByte(cursor.peek()) || cursor.peek() == '\\') {
            return false;
        }
        out = {0, sign * digits};
        return true;
    }
    ++cursor.at;
    out.a = sign * (hasDigits ? digits : 1);
    out.b = 0;
    // A '-' right after n may be the sign of B, as in "n-1", so it alone among name bytes passes.
    if ((isNameByte(cursor.peek()) && cursor.peek() != '-') || cursor.peek() == '\\') {
        return false;
    }
    const size_t afterN = cursor.at;
    if (skipBlanks(cursor) != LexStatus::ok) {
        cursor.at = afterN;
        return true; // the caller reports the comment
    }
    // Without a sign the blanks are not part of An+B: the cursor goes back to just after n.
    if (cursor.peek() != '+' && cursor.peek() != '-') {
        cursor.at = afterN;
        return true;
    }
    const int64_t bSign = cursor.peek() == '-' ? -1 : 1;
    ++cursor.at;
    if (skipBlanks(cursor) != LexStatus::ok || !isDigit(cursor.peek())) {
        return false;
    }
    out.b = bSign * readDigits(cursor);
    if (isNameByte(cursor.peek()) || cursor.peek() == '\\') {
        return false;
    }
    return true;
}

bool anPlusBMatches(AnPlusB rule, int64_t position) {
    const int64_t offset = position - rule.b;
    if (rule.a == 0) {
        return offset == 0;
    }
    // For -n+3, position 2 gives -1 / -1 = 1 and matches; position 4 gives 1 / -1 = -1, a negative
    // n, and fails.
    return offset % rule.a == 0 && offset / rule.a >= 0;
}

} // namespace torv::selectors
