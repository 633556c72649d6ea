/*
 * Decides which character reference a gathered run of letters and digits makes, and encodes
 * numeric ones as UTF-8. A run followed by ";" is first looked up whole; failing that, ever
 * shorter prefixes are tried among the legacy names, and the byte after the match can still veto
 * it in an attribute.
 */
#include "character_references.h"

#include "../text/named_references.h"
#include "../text/numeric_references.h"
#include "../text/utf8.h"

namespace torv::html5 {

namespace {

// Takes -1, the end of input, as well: the subtraction wraps to a huge unsigned value and both
// tests fail.
bool isAlphanumeric(int byte) {
    return static_cast<unsigned>(byte - '0') < 10 ||
           static_cast<unsigned>((byte | 0x20) - 'a') < 26;
}

// length must be at least 1, since the last byte goes into the hash.
text::Replacement lookUp(const char *name, size_t length) {
    uint32_t hash = text::kNameHashStart;
    for (size_t i = 0; i < length && i < text::kHashedNameBytes; ++i) {
        hash = text::nameHashStep(hash, static_cast<unsigned char>(name[i]));
    }
    return text::findNamedReference(name, length,
                                    text::nameHashFinish(hash, length, name[length - 1]));
}

} // namespace

NamedReferenceMatch matchNamedReference(const char *run, size_t length, int next,
                                        bool inAttribute) {
    static_assert(kLongestReferenceRun + 1 == text::kLongestReferenceName,
                  "a run with its \";\" can make the longest name");
    if (next == ';' && length != 0) {
        char name[kLongestReferenceRun + 1];
        for (size_t i = 0; i < length; ++i) {
            name[i] = run[i];
        }
        name[length] = ';';
        const text::Replacement whole = lookUp(name, length + 1);
        if (whole.bytes != nullptr) {
            return {whole.bytes, whole.length, length, true};
        }
    }
    // Only the legacy names lack the ";", so a shorter match is one of them.
    size_t prefix = length < text::kLongestLegacyName ? length : text::kLongestLegacyName;
    // Longest first: "notit;" is no name, so "notit" and "noti" are tried before "not" matches
    // with runUsed 3.
    for (; prefix >= text::kShortestLegacyName; --prefix) {
        const text::Replacement legacy = lookUp(run, prefix);
        if (legacy.bytes == nullptr) {
            continue;
        }
        const int after = prefix < length ? static_cast<unsigned char>(run[prefix]) : next;
        if (inAttribute && (after == '=' || isAlphanumeric(after))) {
            // No shorter name is tried: in an attribute the "i" after "not" keeps all of "&notit;"
            // as text.
            break;
        }
        return {legacy.bytes, legacy.length, prefix, false};
    }
    return {nullptr, 0, 0, false};
}

size_t numericReferenceCharacter(uint32_t value, char bytes[4]) {
    return text::encodeUtf8(text::htmlCharacterOfNumber(value), bytes);
}

} // namespace torv::html5
