// Writes a node of a tree the HTML standard's algorithm built, by the HTML standard's
// "Serializing HTML fragments": texts and attribute values escaped, every value quoted, void
// elements without an end tag, the text of raw text elements as it is, foreign elements with an
// end tag even when empty. The document and a fragment write their children, an element itself
// and its children (a template's children are its contents' fragment). Same sinks, window and
// walk as the writer of the other trees (markup_writer.h): no stack, down through firstChild and
// back up through parentNode.
#pragma once

#include "html_tag.h"
#include "markup_writer.h"

#include <cstring>
#include <string_view>
#include <torv/dom.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv::dom {

enum class StandardElementKind : uint8_t {
    normal,
    voidElement, // no end tag, and nothing of its children is written
    rawText,     // its texts go out as they are
    noscript,    // raw text when the document was parsed with scripting on
};

// The void, raw text and noscript elements by the length and first letter of their names: most
// elements share neither with any of them and are normal without a lookup.
struct SpecialNames {
    uint16_t lengthsByLetter[26] = {}; // bit n: some such name has n letters
    constexpr SpecialNames() {
        for (const char *name :
             {"area",      "base",   "basefont", "bgsound", "br",      "col",     "embed",
              "frame",     "hr",     "img",      "input",   "keygen",  "link",    "meta",
              "param",     "source", "track",    "wbr",     "iframe",  "noembed", "noframes",
              "plaintext", "script", "style",    "xmp",     "noscript"}) {
            size_t length = 0;
            while (name[length] != '\0') {
                ++length;
            }
            lengthsByLetter[name[0] - 'a'] |= static_cast<uint16_t>(1U << length);
        }
    }
    bool mayHold(const char *name, size_t length) const {
        const unsigned letter = static_cast<unsigned char>(name[0] | 0x20) - 'a';
        return letter < 26 && length < 16 && ((lengthsByLetter[letter] >> length) & 1U) != 0;
    }
};
inline constexpr SpecialNames kSpecialNames;

// The kind of an element whose name has nameLength bytes.
inline StandardElementKind standardKindOf(const DomNodeRecord *element, size_t nameLength) {
    using html5::TagId;
    const char *name = element->nodeName;
    if (name == nullptr || !kSpecialNames.mayHold(name, nameLength)) {
        return StandardElementKind::normal;
    }
    switch (htmlTagOf(element)) {
        case TagId::kArea:
        case TagId::kBase:
        case TagId::kBasefont:
        case TagId::kBgsound:
        case TagId::kBr:
        case TagId::kCol:
        case TagId::kEmbed:
        case TagId::kFrame:
        case TagId::kHr:
        case TagId::kImg:
        case TagId::kInput:
        case TagId::kKeygen:
        case TagId::kLink:
        case TagId::kMeta:
        case TagId::kParam:
        case TagId::kSource:
        case TagId::kTrack:
        case TagId::kWbr:
            return StandardElementKind::voidElement;
        case TagId::kIframe:
        case TagId::kNoembed:
        case TagId::kNoframes:
        case TagId::kPlaintext:
        case TagId::kScript:
        case TagId::kStyle:
        case TagId::kXmp:
            return StandardElementKind::rawText;
        case TagId::kNoscript:
            return StandardElementKind::noscript;
        default:
            return StandardElementKind::normal;
    }
}

// The bytes the HTML standard's escaping replaces, as a bit per escaping mode: "&", "<" and ">"
// everywhere, '"' in attribute values, and 0xC2, the first byte of U+00A0 NO-BREAK SPACE.
constexpr uint8_t kEscapedInText = 1;
constexpr uint8_t kEscapedInAttribute = 2;

struct StandardEscapes {
    uint8_t bits[256] = {};
    constexpr StandardEscapes() {
        for (const unsigned char c : {'&', '<', '>', '\xC2'}) {
            bits[c] = kEscapedInText | kEscapedInAttribute;
        }
        bits[static_cast<unsigned char>('"')] = kEscapedInAttribute;
    }
};
inline constexpr StandardEscapes kStandardEscapes;

// The offset of the first byte of text[at..length) that the mode escapes, or length. Texts are
// mostly long runs without one, so sixteen bytes are tested at a time where SSE2 is there.
inline size_t findEscaped(const unsigned char *text, size_t at, size_t length, uint8_t mode) {
#if defined(__SSE2__)
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i noBreakLead = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i quote = _mm_set1_epi8(mode == kEscapedInAttribute ? '"' : '&');
    for (; length - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, ampersand), _mm_cmpeq_epi8(block, less)),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, greater), _mm_cmpeq_epi8(block, noBreakLead)),
                _mm_cmpeq_epi8(block, quote)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) {
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (at < length && (kStandardEscapes.bits[text[at]] & mode) == 0) {
        ++at;
    }
    return at;
}

// Writes text with the HTML standard's escaping; mode is kEscapedInText or kEscapedInAttribute.
template <typename Out>
bool putEscaped(Out &out, const char *text, uint8_t mode) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const size_t length = strlen(text);
    size_t run = 0; // where the bytes not yet written begin
    size_t at = 0;
    for (;;) {
        at = findEscaped(bytes, at, length, mode);
        if (at == length) {
            return at == run || out.put(text + run, at - run);
        }
        std::string_view reference;
        size_t taken = 1;
        switch (bytes[at]) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            default: // 0xC2
                if (at + 1 == length || bytes[at + 1] != 0xA0) {
                    ++at; // another character that starts with this byte stays as it is
                    continue;
                }
                reference = "&nbsp;";
                taken = 2;
                break;
        }
        if ((at > run && !out.put(text + run, at - run)) ||
            !out.put(reference.data(), reference.size())) {
            return false;
        }
        at += taken;
        run = at;
    }
}

// An attribute's name as the HTML standard writes it: an attribute in the XML, XMLNS or XLink
// namespace gets that namespace's prefix before its local name, any other its name as stored.
struct AttributeNameParts {
    std::string_view prefix; // "xml:", "xmlns:", "xlink:" or ""
    const char *local;
};

inline AttributeNameParts attributeNameParts(const DomNodeRecord *attribute) {
    const char *name = attribute->nodeName != nullptr ? attribute->nodeName : "";
    if (attribute->nodeNamespace == DOM_NAMESPACE_NONE) {
        return {"", name};
    }
    const char *colon = strchr(name, ':');
    const char *local = colon != nullptr ? colon + 1 : name;
    switch (attribute->nodeNamespace) {
        case DOM_NAMESPACE_XML:
            return {"xml:", local};
        case DOM_NAMESPACE_XLINK:
            return {"xlink:", local};
        case DOM_NAMESPACE_XMLNS:
            return {strcmp(local, "xmlns") == 0 ? "" : "xmlns:", local};
        default:
            return {"", name};
    }
}

template <typename Out>
bool putStandardAttributes(Out &out, const DomNodeRecord *element) {
    for (const DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        const AttributeNameParts name = attributeNameParts(attribute);
        const char *value = attribute->nodeValue != nullptr ? attribute->nodeValue : "";
        if (!out.putLiteral(" ") || !out.put(name.prefix.data(), name.prefix.size()) ||
            !out.put(name.local, strlen(name.local)) || !out.putLiteral("=\"") ||
            !putEscaped(out, value, kEscapedInAttribute) || !out.putLiteral("\"")) {
            return false;
        }
        out.endPiece();
    }
    return true;
}

// Whether the texts below parent go out as they are.
inline bool holdsRawText(const DomNodeRecord *parent, bool scripting) {
    if (parent == nullptr) {
        return false;
    }
    const StandardElementKind kind =
        standardKindOf(parent, parent->nodeName != nullptr ? strlen(parent->nodeName) : 0);
    return kind == StandardElementKind::rawText ||
           (kind == StandardElementKind::noscript && scripting);
}

// What the walk knows of the elements it passes, so that each name is looked up once: texts
// mostly follow their parent's start tag or other texts, and a void element is closed right
// after it is opened (an element the walk climbs back to had its children written: no void one).
class StandardWalkState {
  public:
    explicit StandardWalkState(bool scripting) : scripting_(scripting) {}

    bool textIsRaw(const DomNodeRecord *text) {
        if (text->parentNode != parent_) {
            parent_ = text->parentNode;
            parentRaw_ = holdsRawText(parent_, scripting_);
        }
        return parentRaw_;
    }

    void noteStartTag(const DomNodeRecord *element, StandardElementKind kind) {
        parent_ = element;
        parentRaw_ = kind == StandardElementKind::rawText ||
                     (kind == StandardElementKind::noscript && scripting_);
    }

  private:
    const bool scripting_;
    const DomNodeRecord *parent_ = nullptr;
    bool parentRaw_ = false;
};

// What a node writes before its children; isVoid says whether it is a void element, whose
// children are not written.
template <typename Out>
bool putStandardOpening(Out &out, const DomNodeRecord *node, StandardWalkState &state,
                        bool &isVoid) {
    isVoid = false;
    const char *value = node->nodeValue != nullptr ? node->nodeValue : "";
    bool written = true;
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            written = state.textIsRaw(node) ? out.put(value, strlen(value))
                                            : putEscaped(out, value, kEscapedInText);
            break;
        case DOM_NODE_TYPE_COMMENT:
            written = out.putFramed("<!--", value, strlen(value), "-->");
            break;
        case DOM_NODE_TYPE_DOCUMENT_TYPE: {
            const char *name = node->nodeName != nullptr ? node->nodeName : "";
            written = out.putFramed("<!DOCTYPE ", name, strlen(name), ">");
            break;
        }
        case DOM_NODE_TYPE_ELEMENT: {
            const char *name = node->nodeName != nullptr ? node->nodeName : "";
            const size_t nameLength = strlen(name);
            const StandardElementKind kind = standardKindOf(node, nameLength);
            isVoid = kind == StandardElementKind::voidElement;
            state.noteStartTag(node, kind);
            written = out.putFramed("<", name, nameLength, "") &&
                      putStandardAttributes(out, node) && out.putLiteral(">");
            break;
        }
        default: // the document and fragments: their children alone; attributes: nothing
            break;
    }
    out.endPiece();
    return written;
}

template <typename Out>
bool putStandardEndTag(Out &out, const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT) {
        return true;
    }
    const char *name = node->nodeName != nullptr ? node->nodeName : "";
    return out.putFramed("</", name, strlen(name), ">");
}

// Writes root and its descendants, not root's following siblings. noscript holds raw text when
// the top of root's tree, its document, says it was parsed with scripting on.
template <typename Sink>
void writeStandardMarkup(Sink &sink, const DomNodeRecord *root) {
    MarkupOut<Sink> out(sink);
    StandardWalkState state((topFlagsOf(root) & DOM_NODE_FLAG_SCRIPTING) != 0);
    const DomNodeRecord *node = root;
    for (;;) {
        prefetchAhead(node);
        bool isVoid;
        if (!putStandardOpening(out, node, state, isVoid)) {
            return;
        }
        const DomNodeRecord *child =
            node->nodeType != DOM_NODE_TYPE_ATTRIBUTE && !isVoid ? node->firstChild : nullptr;
        if (child != nullptr) {
            node = child;
            continue;
        }
        for (bool closing = !isVoid;; closing = true) {
            if ((closing && !putStandardEndTag(out, node)) || node == root) {
                return;
            }
            if (node->nextSibling != nullptr) {
                node = node->nextSibling;
                break;
            }
            node = node->parentNode;
        }
    }
}

} // namespace torv::dom
