#include "visible_text.h"

#include <cstdint>

namespace torv_tool {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendByteEscape(std::string &out, unsigned char byte) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xf];
}

void appendCodePointEscape(std::string &out, uint32_t codePoint) {
    out += "\\u{";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHexDigits[(codePoint >> shift) & 0xf];
    }
    out += '}';
}

// Characters a reader cannot tell from a blank or from nothing at all.
bool looksBlankOrEmpty(uint32_t codePoint) {
    return (codePoint >= 0x80 && codePoint <= 0x9f) || codePoint == 0xa0 || codePoint == 0x1680 ||
           (codePoint >= 0x2000 && codePoint <= 0x200f) ||
           (codePoint >= 0x2028 && codePoint <= 0x202f) || codePoint == 0x205f ||
           codePoint == 0x2060 || codePoint == 0x3000 || codePoint == 0xfeff;
}

struct Utf8Lead {
    size_t length;    // bytes in the sequence, 0 when the byte starts none
    uint32_t minimum; // the smallest code point that needs this many bytes
    uint32_t bits;    // the code point bits the lead byte carries
};

Utf8Lead leadOf(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) {
        return {2, 0x80, lead & 0x1fu};
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return {3, 0x800, lead & 0x0fu};
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        return {4, 0x10000, lead & 0x07u};
    }
    return {0, 0, 0};
}

// The length of the well-formed UTF-8 sequence at the start of text (0 when there is none) and
// the code point it encodes.
size_t decodeUtf8(std::string_view text, uint32_t &codePoint) {
    const Utf8Lead lead = leadOf(static_cast<unsigned char>(text[0]));
    if (lead.length == 0 || text.size() < lead.length) {
        return 0;
    }
    codePoint = lead.bits;
    for (size_t i = 1; i < lead.length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3fu);
    }
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    if (codePoint < lead.minimum || codePoint > 0x10ffff || surrogate) {
        return 0;
    }
    return lead.length;
}

// Appends the escaped form of the character at the start of text; returns the bytes it took.
size_t appendCharacter(std::string &out, std::string_view text) {
    const auto byte = static_cast<unsigned char>(text[0]);
    switch (byte) {
        case '"':
            out += "\\\"";
            return 1;
        case '\\':
            out += "\\\\";
            return 1;
        case '\t':
            out += "\\t";
            return 1;
        case '\n':
            out += "\\n";
            return 1;
        case '\r':
            out += "\\r";
            return 1;
        default:
            break;
    }
    if (byte < 0x20 || byte == 0x7f) {
        appendByteEscape(out, byte);
        return 1;
    }
    if (byte < 0x80) {
        out += static_cast<char>(byte);
        return 1;
    }
    uint32_t codePoint = 0;
    const size_t length = decodeUtf8(text, codePoint);
    if (length == 0) {
        appendByteEscape(out, byte);
        return 1;
    }
    if (looksBlankOrEmpty(codePoint)) {
        appendCodePointEscape(out, codePoint);
    } else {
        out.append(text.substr(0, length));
    }
    return length;
}

bool isPlainName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool special =
            byte == '"' || byte == '\\' || byte == '=' || byte == '{' || byte == '}';
        if (byte <= 0x20 || byte >= 0x7f || special) {
            return false;
        }
    }
    return true;
}

} // namespace

void appendQuoted(std::string &out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        text.remove_prefix(appendCharacter(out, text));
    }
    out += '"';
}

void appendName(std::string &out, std::string_view name) {
    if (isPlainName(name)) {
        out.append(name);
    } else {
        appendQuoted(out, name);
    }
}

} // namespace torv_tool
