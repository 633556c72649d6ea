// Character reference decoding: every text decodes as a plain model of the HTML and XML rules
// does (a linear search of the whole table for the longest name), escaping then decoding gives
// the text back in every mode, and nothing is read past the text, which lives in a heap block
// of exactly its length so that AddressSanitizer sees any read beyond it.
//
// Input: one byte for the mode (its value modulo 3), then the text.
#include "fuzz_support.h"
#include "named_reference_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <torv/text.h>
#include <utility>

namespace {

// The text in a block of exactly its length, owned.
struct ExactCopy {
    // An empty text still gets a block of one byte, because malloc(0) may return null and the
    // check below would then take it for a failed allocation.
    explicit ExactCopy(std::string_view text)
        : bytes(static_cast<char *>(std::malloc(text.size() > 0 ? text.size() : 1))),
          size(text.size()) {
        FUZZ_CHECK(bytes != nullptr);
        if (size > 0) {
            std::memcpy(bytes, text.data(), size);
        }
    }
    // Two copies would share one block and free it twice, so copying is ruled out.
    ExactCopy(const ExactCopy &) = delete;
    ExactCopy &operator=(const ExactCopy &) = delete;
    ~ExactCopy() { std::free(bytes); }
    char *bytes;
    size_t size;
};

// Takes over a block returned by the library: checks the terminator at result[length], copies and
// then frees. The copy goes by length, so NUL bytes inside the text are kept.
std::string taken(char *result, size_t length) {
    FUZZ_CHECK(result != nullptr);
    FUZZ_CHECK(result[length] == '\0');
    std::string copy(result, length);
    std::free(result);
    return copy;
}

// Runs the library's decoder on an exact copy of the text. The copy lives until the result has
// been taken.
std::string decoded(std::string_view text, int32_t mode) {
    const ExactCopy copy(text);
    size_t length = 0;
    return taken(torvTextDecode(copy.bytes, copy.size, mode, &length), length);
}

namespace model {

// Writes c as one to four bytes. U+20AC takes the three-byte branch: 0x20ac >> 12 is 2, giving e2,
// then 82 and ac. There is no range check here, since numeric() has already replaced surrogates
// and values above 0x10ffff.
void appendUtf8(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

bool alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Maps the codes 0x80 to 0x9f that have an entry, such as 0x80 to U+20AC. A code without one, such
// as 0x81, comes back unchanged.
uint32_t windows1252(uint32_t c) {
    static const std::pair<uint32_t, uint32_t> kMap[] = {
        {0x80, 0x20ac}, {0x82, 0x201a}, {0x83, 0x0192}, {0x84, 0x201e}, {0x85, 0x2026},
        {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02c6}, {0x89, 0x2030}, {0x8a, 0x0160},
        {0x8b, 0x2039}, {0x8c, 0x0152}, {0x8e, 0x017d}, {0x91, 0x2018}, {0x92, 0x2019},
        {0x93, 0x201c}, {0x94, 0x201d}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
        {0x98, 0x02dc}, {0x99, 0x2122}, {0x9a, 0x0161}, {0x9b, 0x203a}, {0x9c, 0x0153},
        {0x9e, 0x017e}, {0x9f, 0x0178}};
    for (const auto &[from, to] : kMap) {
        if (from == c) {
            return to;
        }
    }
    return c;
}

// A numeric reference at text[at] ("&#..."): its length, or 0 when it is none.
size_t numeric(std::string_view text, size_t at, bool xml, std::string &out) {
    // Skips "&#", which decode() has already seen at this position.
    size_t i = at + 2;
    int base = 10;
    // In XML an uppercase X is not a base mark, so "&#X41;" has no digits and stays text, while
    // HTML reads it as "A".
    if (i < text.size() && (text[i] == 'x' || (!xml && text[i] == 'X'))) {
        base = 16;
        ++i;
    }
    const size_t digits = i;
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Holds the value at 0x110000 once it passes the limit. The next multiplication then
        // cannot overflow however many digits follow, and the value stays out of range to the end.
        if (value > 0x10ffff) {
            value = 0x10ffff + 1;
        }
    }
    // With no digit, as in "&#;" or "&#x;", there is no reference.
    if (i == digits) {
        return 0;
    }
    // HTML accepts a number without its semicolon and XML does not: "&#65 " gives "A " in HTML and
    // stays as it is in XML.
    if (i < text.size() && text[i] == ';') {
        ++i;
    } else if (xml) {
        return 0;
    }
    auto c = static_cast<uint32_t>(value);
    // Zero is replaced too, which is why a reference can never add a NUL to the output.
    if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        c = 0xfffd;
    } else if (!xml) {
        // Only HTML remaps: "&#128;" becomes U+20AC there, while XML keeps U+0080.
        c = windows1252(c);
    }
    appendUtf8(out, c);
    return i - at;
}

// A named reference at text[at]: its length, or 0. Every entry of the table is tried.
size_t htmlNamed(std::string_view text, size_t at, bool attribute, std::string &out) {
    const std::string_view rest = text.substr(at + 1);
    // A lone "&" at the end of the text has no first character to compare below.
    if (rest.empty()) {
        return 0;
    }
    size_t best = 0;
    std::string_view value;
    for (const auto &record : torv::text::kNamedReferences) {
        const char *first = torv::text::kNamedReferenceBytes + record.offset;
        if (*first != rest[0]) {
            continue;
        }
        const std::string_view name(first, record.nameLength);
        // Only a strictly longer match replaces the best one, so the result does not depend on the
        // order of the table.
        if (name.size() > best && rest.substr(0, name.size()) == name) {
            best = name.size();
            // The bytes of the value follow those of the name directly in the shared array.
            value = std::string_view(name.data() + name.size(), record.valueLength);
        }
    }
    if (best == 0) {
        return 0;
    }
    const bool semicolon = rest[best - 1] == ';';
    // In an attribute, a name matched without its semicolon is left alone before "=" or a letter
    // or digit, so that a query such as "?a=1&copy=2" survives. At the end of the text the name
    // still counts.
    if (attribute && !semicolon && best < rest.size() &&
        (rest[best] == '=' || alphanumeric(rest[best]))) {
        return 0;
    }
    out += value;
    // The one added is for the "&", which is not part of the stored name.
    return best + 1;
}

// These names include both "&" and ";", so the size of the name is the whole length of the
// reference. The comparison is exact, and "&LT;" is not found.
size_t xmlNamed(std::string_view text, size_t at, std::string &out) {
    static const std::pair<std::string_view, char> kNames[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto &[name, character] : kNames) {
        if (text.substr(at, name.size()) == name) {
            out += character;
            return name.size();
        }
    }
    return 0;
}

// Goes through the text once and never reads its own output again: "&amp;lt;" gives "&lt;", not
// "<".
std::string decode(std::string_view text, int32_t mode) {
    const bool xml = mode == TORV_TEXT_XML;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t taken = 0;
        if (text[at] == '&') {
            if (at + 1 < text.size() && text[at + 1] == '#') {
                taken = numeric(text, at, xml, out);
            } else if (xml) {
                taken = xmlNamed(text, at, out);
            } else {
                taken = htmlNamed(text, at, mode == TORV_TEXT_HTML_ATTRIBUTE, out);
            }
        }
        // The helpers append to out only when they return a length, so after a failure the "&" can
        // be copied as an ordinary byte and the scan moves on by one.
        if (taken == 0) {
            out += text[at];
            taken = 1;
        }
        at += taken;
    }
    return out;
}

} // namespace model

std::string escaped(std::string_view text, bool attribute) {
    const ExactCopy copy(text);
    size_t length = 0;
    char *result = attribute ? torvTextEscapeAttribute(copy.bytes, copy.size, &length)
                             : torvTextEscape(copy.bytes, copy.size, &length);
    return taken(result, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    torv_fuzz::ByteReader reader(data, size);
    static constexpr int32_t kModes[] = {TORV_TEXT_HTML, TORV_TEXT_HTML_ATTRIBUTE, TORV_TEXT_XML};
    const int32_t mode = kModes[reader.byte() % 3];
    const std::string_view text = reader.rest();

    const std::string result = decoded(text, mode);
    torv_fuzz::checkSame(result, model::decode(text, mode), "decoded text");
    // References never give a NUL, and only a few names grow by a byte.
    FUZZ_CHECK(std::count(result.begin(), result.end(), '\0') ==
               std::count(text.begin(), text.end(), '\0'));
    // Five input bytes may give at most six. The division rounds down, so a text of four bytes or
    // fewer must not grow at all.
    FUZZ_CHECK(result.size() <= text.size() + text.size() / 5);
    if (text.find('&') == std::string_view::npos) {
        torv_fuzz::checkSame(result, std::string(text), "text without references");
    }
    // The raw mode is not in kModes, so it is tried here on every input, and references must come
    // through untouched.
    torv_fuzz::checkSame(decoded(text, TORV_TEXT_RAW), std::string(text), "raw copy");

    for (const bool attribute : {false, true}) {
        const std::string escapedText = escaped(text, attribute);
        FUZZ_CHECK(escapedText.find('<') == std::string::npos);
        FUZZ_CHECK(!attribute || escapedText.find('"') == std::string::npos);
        // Both escaped forms must decode to the text in all three modes, not just the one the
        // input chose, so the escapers may use only references that HTML and XML read alike.
        for (const int32_t decodeMode : kModes) {
            torv_fuzz::checkSame(decoded(escapedText, decodeMode), std::string(text),
                                 "escaped and decoded");
        }
    }
    return 0;
}
