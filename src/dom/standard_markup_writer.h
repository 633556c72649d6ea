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
#include <torv/dom.h>

namespace torv::dom {

enum class StandardElementKind : uint8_t {
    normal,
    voidElement, // no end tag, and nothing of its children is written
    rawText,     // its texts go out as they are
    noscript,    // raw text when the document was parsed with scripting on
};

inline StandardElementKind standardKindOf(const DomNodeRecord *element) {
    using html5::TagId;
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
// The string's end stops a run as well.
constexpr uint8_t kEscapedInText = 1;
constexpr uint8_t kEscapedInAttribute = 2;

struct StandardEscapes {
    uint8_t bits[256] = {};
    constexpr StandardEscapes() {
        for (const unsigned char c : {'\0', '&', '<', '>', '\xC2'}) {
            bits[c] = kEscapedInText | kEscapedInAttribute;
        }
        bits[static_cast<unsigned char>('"')] = kEscapedInAttribute;
    }
};
inline constexpr StandardEscapes kStandardEscapes;

// Writes text with the HTML standard's escaping; mode is kEscapedInText or kEscapedInAttribute.
template <typename Out>
bool putEscaped(Out &out, const char *text, uint8_t mode) {
    const auto *at = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *run = at;
    for (;;) {
        while ((kStandardEscapes.bits[*at] & mode) == 0) {
            ++at;
        }
        const char *reference;
        size_t taken = 1;
        switch (*at) {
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
            case 0xC2:
                if (at[1] != 0xA0) {
                    ++at; // another character that starts with this byte stays as it is
                    continue;
                }
                reference = "&nbsp;";
                taken = 2;
                break;
            default: // the end
                return at == run ||
                       out.put(reinterpret_cast<const char *>(run), static_cast<size_t>(at - run));
        }
        if ((at > run &&
             !out.put(reinterpret_cast<const char *>(run), static_cast<size_t>(at - run))) ||
            !out.put(reference, strlen(reference))) {
            return false;
        }
        at += taken;
        run = at;
    }
}

// An attribute's name as the HTML standard writes it: an attribute in the XML, XMLNS or XLink
// namespace gets that namespace's prefix before its local name, any other its name as stored.
struct AttributeNameParts {
    const char *prefix; // "xml:", "xmlns:", "xlink:" or ""
    const char *local;
};

inline AttributeNameParts attributeNameParts(const DomNodeRecord *attribute) {
    const char *name = attribute->nodeName != nullptr ? attribute->nodeName : "";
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
        if (!out.putLiteral(" ") || !out.put(name.prefix, strlen(name.prefix)) ||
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
    const StandardElementKind kind = standardKindOf(parent);
    return kind == StandardElementKind::rawText ||
           (kind == StandardElementKind::noscript && scripting);
}

// What a node writes before its children; descend says whether its children are written.
template <typename Out>
bool putStandardOpening(Out &out, const DomNodeRecord *node, bool scripting, bool &descend) {
    descend = true;
    const char *value = node->nodeValue != nullptr ? node->nodeValue : "";
    bool written = true;
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            written = holdsRawText(node->parentNode, scripting)
                          ? out.put(value, strlen(value))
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
            descend = standardKindOf(node) != StandardElementKind::voidElement;
            written = out.putFramed("<", name, strlen(name), "") &&
                      putStandardAttributes(out, node) && out.putLiteral(">");
            break;
        }
        case DOM_NODE_TYPE_ATTRIBUTE:
            descend = false;
            break;
        default: // the document and fragments: their children alone
            break;
    }
    out.endPiece();
    return written;
}

template <typename Out>
bool putStandardClosing(Out &out, const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT ||
        standardKindOf(node) == StandardElementKind::voidElement) {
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
    const bool scripting = (topFlagsOf(root) & DOM_NODE_FLAG_SCRIPTING) != 0;
    const DomNodeRecord *node = root;
    for (;;) {
        prefetchAhead(node);
        bool descend;
        if (!putStandardOpening(out, node, scripting, descend)) {
            return;
        }
        if (descend && node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        for (;;) {
            if (!putStandardClosing(out, node) || node == root) {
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
