#include "integer_text.h"

namespace torv::variant {
namespace {

struct ParsedInteger {
    uint64_t magnitude; // saturated at UINT64_MAX when tooLarge
    bool negative;
    bool tooLarge; // the digits exceed UINT64_MAX
};

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return 99;
}

// A "0x" prefix counts only when a hexadecimal digit follows, as strtol reads "0xg" as 0.
unsigned detectBase(const char *&cursor) {
    if (cursor[0] != '0') {
        return 10;
    }
    if ((cursor[1] == 'x' || cursor[1] == 'X') && digitValue(cursor[2]) < 16) {
        cursor += 2;
        return 16;
    }
    return 8;
}

// base 0 takes the base from the prefix; no digits give a magnitude of 0.
ParsedInteger parseInteger(const char *text, unsigned base) {
    ParsedInteger parsed{0, false, false};
    const char *cursor = text;
    while (isBlank(*cursor)) {
        ++cursor;
    }
    if (*cursor == '-' || *cursor == '+') {
        parsed.negative = *cursor == '-';
        ++cursor;
    }
    if (base == 0) {
        base = detectBase(cursor);
    }
    for (int digit = digitValue(*cursor); digit < static_cast<int>(base);
         digit = digitValue(*++cursor)) {
        const auto value = static_cast<uint64_t>(digit);
        if (parsed.magnitude > (UINT64_MAX - value) / base) {
            parsed.tooLarge = true;
            parsed.magnitude = UINT64_MAX;
        } else {
            parsed.magnitude = parsed.magnitude * base + value;
        }
    }
    return parsed;
}

// What strtoll gives: the signed value clamped to the 64-bit limits.
int64_t clampToInt64(const ParsedInteger &parsed) {
    const uint64_t limit = parsed.negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    if (parsed.tooLarge || parsed.magnitude > limit) {
        return parsed.negative ? INT64_MIN : INT64_MAX;
    }
    return parsed.negative ? static_cast<int64_t>(0 - parsed.magnitude)
                           : static_cast<int64_t>(parsed.magnitude);
}

// What strtoull gives: UINT64_MAX beyond range, else the value negated modulo 2^64 after "-".
uint64_t wrapToUint64(const ParsedInteger &parsed) {
    if (parsed.tooLarge) {
        return UINT64_MAX;
    }
    return parsed.negative ? 0 - parsed.magnitude : parsed.magnitude;
}

} // namespace

int32_t readLong(const char *text) {
    const int64_t value = clampToInt64(parseInteger(text, 10));
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

uint32_t readUnsignedLong(const char *text) {
    const ParsedInteger parsed = parseInteger(text, 10);
    if (parsed.tooLarge || parsed.magnitude > UINT32_MAX) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(parsed.negative ? 0 - parsed.magnitude : parsed.magnitude);
}

// Out of the 16-bit range, scanf's behaviour is undefined; glibc converts to a 64-bit long
// (clamped) and keeps the low 16 bits, and so does this, on every platform.
int16_t readShort(const char *text) {
    const int64_t value = clampToInt64(parseInteger(text, 0));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

// Likewise glibc's choice: a 64-bit unsigned long (UINT64_MAX beyond range), low 16 bits kept.
uint16_t readUnsignedShort(const char *text) {
    return static_cast<uint16_t>(wrapToUint64(parseInteger(text, 10)));
}

} // namespace torv::variant
