#include "reference_decoder.h"

#include "named_references.h"
#include "numeric_references.h"
#include "utf8.h"

#include <cstring>
#include <torv/text.h>

namespace torv::text {

namespace {

bool isDigit(unsigned char byte) {
    return static_cast<unsigned>(byte - '0') < 10;
}

bool isAlphanumeric(unsigned char byte) {
    return isDigit(byte) || static_cast<unsigned>((byte | 0x20) - 'a') < 26;
}

// The value of a digit in base 10 or 16, or -1.
int digitValue(unsigned char byte, bool hex) {
    if (isDigit(byte)) {
        return byte - '0';
    }
    const unsigned letter = static_cast<unsigned>((byte | 0x20) - 'a');
    return hex && letter < 6 ? static_cast<int>(letter) + 10 : -1;
}

uint32_t characterOf(uint32_t value, Decoding decoding) {
    if (decoding == Decoding::xml) {
        return namesNoCharacter(value) ? kReplacementCharacter : value;
    }
    return htmlCharacterOfNumber(value);
}

void appendCodePoint(OutputBuffer &out, uint32_t codePoint) {
    char bytes[4];
    const size_t count = encodeUtf8(codePoint, bytes);
    out.append(bytes, count);
}

// Each reader looks at the "&" at `at` (with end the end of the text). When a reference starts
// there it appends the replacement and returns where the text goes on; otherwise it appends
// nothing and returns null.

// "&#" digits, or "&#x" hex digits; HTML also takes "&#X" and a missing ";", XML neither.
const char *readNumeric(OutputBuffer &out, const char *at, const char *end, Decoding decoding) {
    const bool xml = decoding == Decoding::xml;
    const char *next = at + 2;
    const bool hex = next < end && (*next == 'x' || (!xml && *next == 'X'));
    if (hex) {
        ++next;
    }
    const char *digits = next;
    uint32_t value = 0;
    for (int digit; next < end && (digit = digitValue(*next, hex)) >= 0; ++next) {
        // Past the last code point the value only needs to stay there.
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        if (value > kBeyondUnicode) {
            value = kBeyondUnicode;
        }
    }
    if (next == digits) {
        return nullptr;
    }
    if (next < end && *next == ';') {
        ++next;
    } else if (xml) {
        return nullptr;
    }
    appendCodePoint(out, characterOf(value, decoding));
    return next;
}

// The longest name in the table that the letters and digits after "&" spell: the whole run with
// its ";", or failing that one of the legacy names without ";" that starts the run. The start of
// the run is hashed as it is read, each prefix's hash kept for the legacy names.
const char *readHtmlNamed(OutputBuffer &out, const char *at, const char *end, bool attribute) {
    static_assert(kLongestLegacyName < kHashedNameBytes, "legacy names are hashed whole");
    const char *name = at + 1;
    const char *limit = end - name > static_cast<ptrdiff_t>(kLongestReferenceName)
                            ? name + kLongestReferenceName
                            : end;
    uint32_t prefixHash[kHashedNameBytes + 1]; // of the run's first i bytes
    prefixHash[0] = kNameHashStart;
    const char *run = name;
    for (; run < limit && isAlphanumeric(*run); ++run) {
        const auto count = static_cast<size_t>(run - name);
        if (count < kHashedNameBytes) {
            prefixHash[count + 1] = nameHashStep(prefixHash[count], *run);
        }
    }
    const size_t runLength = static_cast<size_t>(run - name);
    if (run < end && *run == ';') {
        const uint32_t start = runLength < kHashedNameBytes
                                   ? nameHashStep(prefixHash[runLength], ';')
                                   : prefixHash[kHashedNameBytes];
        const Replacement whole =
            findNamedReference(name, runLength + 1, nameHashFinish(start, runLength + 1, ';'));
        if (whole.bytes != nullptr) {
            out.append(whole.bytes, whole.length);
            return run + 1;
        }
    }
    size_t length = runLength < kLongestLegacyName ? runLength : kLongestLegacyName;
    for (; length >= kShortestLegacyName; --length) {
        const Replacement legacy = findNamedReference(
            name, length, nameHashFinish(prefixHash[length], length, name[length - 1]));
        if (legacy.bytes == nullptr) {
            continue;
        }
        // An attribute value keeps "&copy=" and "&copyx" as they are: they are query strings
        // far more often than references.
        const char *after = name + length;
        if (attribute && after < end && (*after == '=' || isAlphanumeric(*after))) {
            return nullptr;
        }
        out.append(legacy.bytes, legacy.length);
        return after;
    }
    return nullptr;
}

// "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;", exactly so.
const char *readXmlNamed(OutputBuffer &out, const char *at, const char *end) {
    static constexpr struct {
        const char *name;
        size_t length;
        char character;
    } kPredefined[] = {
        {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"apos;", 5, '\''}, {"quot;", 5, '"'}};
    const char *name = at + 1;
    const size_t available = static_cast<size_t>(end - name);
    for (const auto &predefined : kPredefined) {
        if (predefined.length <= available &&
            memcmp(name, predefined.name, predefined.length) == 0) {
            out.appendByte(predefined.character);
            return name + predefined.length;
        }
    }
    return nullptr;
}

const char *readReference(OutputBuffer &out, const char *at, const char *end, Decoding decoding) {
    if (end - at < 3) {
        return nullptr; // the shortest reference, "&lt", has three bytes
    }
    const auto next = static_cast<unsigned char>(at[1]);
    if (next == '#') {
        return readNumeric(out, at, end, decoding);
    }
    if (decoding == Decoding::xml) {
        return readXmlNamed(out, at, end);
    }
    if (!isAlphanumeric(next)) {
        return nullptr;
    }
    return readHtmlNamed(out, at, end, decoding == Decoding::htmlAttribute);
}

} // namespace

Decoding decodingOf(int32_t mode) {
    switch (mode) {
        case TORV_TEXT_HTML_ATTRIBUTE:
            return Decoding::htmlAttribute;
        case TORV_TEXT_XML:
            return Decoding::xml;
        case TORV_TEXT_RAW:
            return Decoding::raw;
        default:
            return Decoding::html;
    }
}

void appendDecoded(OutputBuffer &out, const char *text, size_t length, Decoding decoding) {
    const char *end = text + length;
    const char *at = text;
    if (decoding != Decoding::raw) {
        while (out.ok()) {
            const auto *ampersand =
                static_cast<const char *>(memchr(at, '&', static_cast<size_t>(end - at)));
            if (ampersand == nullptr) {
                break;
            }
            out.append(at, static_cast<size_t>(ampersand - at));
            at = readReference(out, ampersand, end, decoding);
            if (at == nullptr) {
                out.appendByte('&');
                at = ampersand + 1;
            }
        }
    }
    out.append(at, static_cast<size_t>(end - at));
}

} // namespace torv::text

extern "C" char *torvTextDecode(const char *text, size_t length, int32_t mode,
                                size_t *decodedLength) {
    torv::text::OutputBuffer out;
    if (text == nullptr) {
        length = 0;
        text = "";
    }
    // Decoding only shrinks text, but for a few names that grow by a byte.
    out.reserve(length);
    torv::text::appendDecoded(out, text, length, torv::text::decodingOf(mode));
    return out.release(decodedLength);
}
