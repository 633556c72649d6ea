// Writes a node and its descendants as markup into a sink (see output_sinks.h). The walk keeps no
// stack: it goes down through firstChild and back up through parentNode, stopping at the root.
#pragma once

#include "byte_copy.h"
#include "markup_references.h"
#include "string_measure.h"

#include <cstring>
#include <torv/dom.h>

namespace torv::dom {

// The sink's write window in locals: runs that fit are copied straight in, with one room check
// for a whole piece; the sink is only called when the window is full. A false result means the
// sink could not take the bytes, and writing stops.
template <typename Sink>
class MarkupOut {
  public:
    explicit MarkupOut(Sink &sink) : sink_(sink) {
        sink_.openWindow(out_, limit_);
        pieceEnd_ = out_;
    }
    MarkupOut(const MarkupOut &) = delete;
    MarkupOut &operator=(const MarkupOut &) = delete;
    ~MarkupOut() { sink_.close(out_); }

    bool put(const char *bytes, size_t count) {
        if (count <= room()) {
            copyBytes(out_, bytes, count);
            out_ += count;
            return true;
        }
        return sink_.spill(out_, limit_, pieceEnd_, bytes, count);
    }

    template <size_t N>
    bool putLiteral(const char (&literal)[N]) {
        return put(literal, N - 1);
    }

    // prefix, text and suffix as one piece, checked for room once.
    template <size_t P, size_t S>
    bool putFramed(const char (&prefix)[P], const char *text, size_t length,
                   const char (&suffix)[S]) {
        if (P - 1 + length + S - 1 <= room()) {
            copyBytes(out_, prefix, P - 1);
            copyBytes(out_ + P - 1, text, length);
            copyBytes(out_ + P - 1 + length, suffix, S - 1);
            out_ += P - 1 + length + S - 1;
        } else if (!putLiteral(prefix) || !put(text, length) || !putLiteral(suffix)) {
            return false;
        }
        endPiece();
        return true;
    }

    void endPiece() { pieceEnd_ = out_; }

  private:
    size_t room() const { return static_cast<size_t>(limit_ - out_); }

    Sink &sink_;
    char *out_;
    char *limit_;
    char *pieceEnd_; // where the last whole piece ends
};

inline size_t lengthOrZero(const char *text) {
    return text != nullptr ? measuredLength(text) : 0;
}

// Writes text with every byte of `specials` replaced by its character reference.
template <typename Out>
bool putWithEntities(Out &out, const char *text, const char *specials) {
    for (;;) {
        const size_t run = strcspn(text, specials);
        if (run > 0 && !out.put(text, run)) {
            return false;
        }
        text += run;
        if (*text == '\0') {
            return true;
        }
        const std::string_view reference = referenceFor(*text);
        if (!out.put(reference.data(), reference.size())) {
            return false;
        }
        ++text;
    }
}

// A name or value inside a tag; an escaped element's must not act as markup. A null name is
// written as an empty one.
template <typename Out>
bool putTagText(Out &out, const char *text, bool escaped) {
    if (text == nullptr) {
        return true;
    }
    return escaped ? putWithEntities(out, text, "<>") : out.put(text, measuredLength(text));
}

// A value holding a double quote goes between single quotes, or, holding both kinds, between
// double quotes with &quot;, so that it reads back unchanged.
template <typename Out>
bool putQuotedValue(Out &out, const char *value, bool escaped) {
    if (strchr(value, '\'') == nullptr) {
        return out.putLiteral("='") && putTagText(out, value, escaped) && out.putLiteral("'");
    }
    return out.putLiteral("=\"") && putWithEntities(out, value, escaped ? "<>\"" : "\"") &&
           out.putLiteral("\"");
}

// A non-empty value, between double quotes unless it holds one.
template <typename Out>
bool putAttributeValue(Out &out, const char *value, bool escaped) {
    bool holdsQuote = false;
    const size_t length = measuredLength(value, '"', &holdsQuote);
    if (holdsQuote) {
        return putQuotedValue(out, value, escaped);
    }
    if (!escaped) {
        return out.putFramed("=\"", value, length, "\"");
    }
    return out.putLiteral("=\"") && putWithEntities(out, value, "<>") && out.putLiteral("\"");
}

template <typename Out>
bool putAttributes(Out &out, const DomNodeRecord *element) {
    const bool escaped = element->escaped != 0;
    for (const DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        const char *name = attribute->nodeName;
        const bool nameWritten =
            escaped ? out.putLiteral(" ") && putTagText(out, name, true)
                    : out.putFramed(" ", name != nullptr ? name : "", lengthOrZero(name), "");
        if (!nameWritten) {
            return false;
        }
        out.endPiece();
        const char *value = attribute->nodeValue;
        if (value != nullptr && *value != '\0') {
            if (!putAttributeValue(out, value, escaped)) {
                return false;
            }
            out.endPiece();
        }
    }
    return true;
}

template <typename Out>
bool putStartTag(Out &out, const DomNodeRecord *element) {
    const bool escaped = element->escaped != 0;
    const char *name = element->nodeName;
    const bool opened =
        escaped ? out.putLiteral("&lt;") && putTagText(out, name, true)
                : out.putFramed("<", name != nullptr ? name : "", lengthOrZero(name), "");
    if (!opened) {
        return false;
    }
    out.endPiece();
    if (!putAttributes(out, element)) {
        return false;
    }
    bool ended;
    if (element->firstChild != nullptr) {
        ended = escaped ? out.putLiteral("&gt;") : out.putLiteral(">");
    } else {
        ended = escaped ? out.putLiteral("/&gt;") : out.putLiteral("/>");
    }
    out.endPiece();
    return ended;
}

template <typename Out>
bool putEndTag(Out &out, const DomNodeRecord *element) {
    const char *name = element->nodeName;
    if (element->escaped == 0) {
        return out.putFramed("</", name != nullptr ? name : "", lengthOrZero(name), ">");
    }
    const bool written =
        out.putLiteral("&lt;/") && putTagText(out, name, true) && out.putLiteral("&gt;");
    out.endPiece();
    return written;
}

template <typename Out>
bool putComment(Out &out, const char *value, bool writesEmptyComments) {
    if (value == nullptr || (*value == '\0' && !writesEmptyComments)) {
        return true;
    }
    return out.putFramed("<!--", value, measuredLength(value), "-->");
}

// What a node writes before its children.
template <typename Out>
bool putOpening(Out &out, const DomNodeRecord *node, bool writesEmptyComments) {
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            if (node->nodeValue != nullptr) {
                const bool written = out.put(node->nodeValue, measuredLength(node->nodeValue));
                out.endPiece();
                return written;
            }
            return true;
        case DOM_NODE_TYPE_COMMENT:
            return putComment(out, node->nodeValue, writesEmptyComments);
        case DOM_NODE_TYPE_ELEMENT:
            return putStartTag(out, node);
        default:
            return true;
    }
}

// What a node writes after its children: only an element that had some and may be closed.
template <typename Out>
bool putClosing(Out &out, const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT || node->firstChild == nullptr ||
        node->autoclose != 0) {
        return true;
    }
    return putEndTag(out, node);
}

// Writes root and its descendants, not root's following siblings.
// Builders lay a tree out in document order: records upwards, a few dozen to a 4 KiB chunk, their
// strings downwards from the other end of the block. Writing a tree larger than the caches is
// bound by memory, so the walk asks for the records some hundred nodes ahead, and for the strings
// a little below this node's, while it writes these. Prefetching is only a hint: it never faults,
// whatever the address, and a tree laid out otherwise only loses the gain.
inline void prefetchAhead(const DomNodeRecord *node) {
    constexpr uintptr_t kRecordsAhead = 16384;
    constexpr uintptr_t kStringsAhead = static_cast<uintptr_t>(-2048);
    const auto at = [](const void *address, uintptr_t distance) {
        __builtin_prefetch(
            reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(address) + distance));
    };
    at(node, kRecordsAhead);
    at(node, kRecordsAhead + 64);
    at(node->nodeValue != nullptr ? node->nodeValue : node->nodeName, kStringsAhead);
}

template <typename Sink>
void writeMarkup(Sink &sink, const DomNodeRecord *root) {
    MarkupOut<Sink> out(sink);
    const DomNodeRecord *node = root;
    for (;;) {
        prefetchAhead(node);
        if (!putOpening(out, node, Sink::kWritesEmptyComments)) {
            return;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        for (;;) {
            if (!putClosing(out, node) || node == root) {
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
