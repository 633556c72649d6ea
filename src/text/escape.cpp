// Escaping text for markup: the bytes that would read as markup become references.
#include "../dom/markup_references.h"
#include "output_buffer.h"

#include <string_view>
#include <torv/text.h>

namespace {

using torv::text::OutputBuffer;

// Whether the byte needs a reference; a table, so that the scan is one load per byte.
struct SpecialBytes {
    explicit constexpr SpecialBytes(bool quote) : special{} {
        special[unsigned{'&'}] = special[unsigned{'<'}] = special[unsigned{'>'}] = true;
        special[unsigned{'"'}] = quote;
    }
    bool special[256];
};

constexpr SpecialBytes kTextSpecials(false);
constexpr SpecialBytes kAttributeSpecials(true);

char *escape(const char *text, size_t length, const SpecialBytes &specials, size_t *escapedLength) {
    if (text == nullptr) {
        length = 0;
    }
    OutputBuffer out;
    out.reserve(length);
    size_t runStart = 0;
    for (size_t at = 0; at < length; ++at) {
        if (specials.special[static_cast<unsigned char>(text[at])]) {
            out.append(text + runStart, at - runStart);
            const std::string_view reference = torv::dom::referenceFor(text[at]);
            out.append(reference.data(), reference.size());
            runStart = at + 1;
        }
    }
    if (length > runStart) {
        out.append(text + runStart, length - runStart);
    }
    return out.release(escapedLength);
}

} // namespace

extern "C" char *torvTextEscape(const char *text, size_t length, size_t *escapedLength) {
    return escape(text, length, kTextSpecials, escapedLength);
}

// Differs from torvTextEscape only in the double quote; a single quote stays as it is, so the
// value must stand between double quotes.
extern "C" char *torvTextEscapeAttribute(const char *text, size_t length, size_t *escapedLength) {
    return escape(text, length, kAttributeSpecials, escapedLength);
}
