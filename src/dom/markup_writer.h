// Writes a node and its descendants as markup into a sink (see output_sinks.h). The walk keeps no
// stack: it goes down through firstChild and back up through parentNode, stopping at the root.
#pragma once

#include <cstring>
#include <torv/dom.h>

namespace torv::dom {

template <typename Sink, size_t N>
bool putLiteral(Sink &sink, const char (&literal)[N]) {
    return sink.put(literal, N - 1);
}

template <typename Sink>
bool putString(Sink &sink, const char *text) {
    return sink.put(text, strlen(text));
}

inline const char *entityFor(char special) {
    switch (special) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return "&quot;";
    }
}

// Writes text with every byte of `specials` replaced by its character reference.
template <typename Sink>
bool putWithEntities(Sink &sink, const char *text, const char *specials) {
    for (;;) {
        const size_t run = strcspn(text, specials);
        if (run > 0 && !sink.put(text, run)) {
            return false;
        }
        text += run;
        if (*text == '\0') {
            return true;
        }
        if (!putString(sink, entityFor(*text))) {
            return false;
        }
        ++text;
    }
}

// A name or value inside a tag; an escaped element's must not act as markup. A null name is
// written as an empty one.
template <typename Sink>
bool putTagText(Sink &sink, const char *text, bool escaped) {
    if (text == nullptr) {
        return true;
    }
    return escaped ? putWithEntities(sink, text, "<>") : putString(sink, text);
}

// A value is quoted so that it reads back unchanged: double quotes, or single quotes around a
// value holding a double quote, or double quotes with &quot; when it holds both kinds.
template <typename Sink>
bool putAttributeValue(Sink &sink, const char *value, bool escaped) {
    const size_t beforeDoubleQuote = strcspn(value, "\"");
    if (value[beforeDoubleQuote] == '\0') {
        if (!putLiteral(sink, "=\"")) {
            return false;
        }
        const bool bodyWritten =
            escaped ? putWithEntities(sink, value, "<>") : sink.put(value, beforeDoubleQuote);
        return bodyWritten && putLiteral(sink, "\"");
    }
    if (strchr(value, '\'') == nullptr) {
        return putLiteral(sink, "='") && putTagText(sink, value, escaped) && putLiteral(sink, "'");
    }
    return putLiteral(sink, "=\"") && putWithEntities(sink, value, escaped ? "<>\"" : "\"") &&
           putLiteral(sink, "\"");
}

template <typename Sink>
bool putAttributes(Sink &sink, const DomNodeRecord *element) {
    const bool escaped = element->escaped != 0;
    for (const DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (!putLiteral(sink, " ") || !putTagText(sink, attribute->nodeName, escaped)) {
            return false;
        }
        sink.endPiece();
        const char *value = attribute->nodeValue;
        if (value != nullptr && *value != '\0') {
            if (!putAttributeValue(sink, value, escaped)) {
                return false;
            }
            sink.endPiece();
        }
    }
    return true;
}

template <typename Sink>
bool putStartTag(Sink &sink, const DomNodeRecord *element) {
    const bool escaped = element->escaped != 0;
    const bool opened = escaped ? putLiteral(sink, "&lt;") : putLiteral(sink, "<");
    if (!opened || !putTagText(sink, element->nodeName, escaped)) {
        return false;
    }
    sink.endPiece();
    if (!putAttributes(sink, element)) {
        return false;
    }
    bool ended;
    if (element->firstChild != nullptr) {
        ended = escaped ? putLiteral(sink, "&gt;") : putLiteral(sink, ">");
    } else {
        ended = escaped ? putLiteral(sink, "/&gt;") : putLiteral(sink, "/>");
    }
    sink.endPiece();
    return ended;
}

template <typename Sink>
bool putEndTag(Sink &sink, const DomNodeRecord *element) {
    const bool escaped = element->escaped != 0;
    const bool written =
        escaped ? putLiteral(sink, "&lt;/") && putTagText(sink, element->nodeName, true) &&
                      putLiteral(sink, "&gt;")
                : putLiteral(sink, "</") && putTagText(sink, element->nodeName, false) &&
                      putLiteral(sink, ">");
    sink.endPiece();
    return written;
}

template <typename Sink>
bool putComment(Sink &sink, const char *value) {
    if (value == nullptr || (*value == '\0' && !Sink::kWritesEmptyComments)) {
        return true;
    }
    const bool written =
        putLiteral(sink, "<!--") && putString(sink, value) && putLiteral(sink, "-->");
    sink.endPiece();
    return written;
}

// What a node writes before its children.
template <typename Sink>
bool putOpening(Sink &sink, const DomNodeRecord *node) {
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            if (node->nodeValue != nullptr) {
                const bool written = putString(sink, node->nodeValue);
                sink.endPiece();
                return written;
            }
            return true;
        case DOM_NODE_TYPE_COMMENT:
            return putComment(sink, node->nodeValue);
        case DOM_NODE_TYPE_ELEMENT:
            return putStartTag(sink, node);
        default:
            return true;
    }
}

// What a node writes after its children: only an element that had some and may be closed.
template <typename Sink>
bool putClosing(Sink &sink, const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT || node->firstChild == nullptr ||
        node->autoclose != 0) {
        return true;
    }
    return putEndTag(sink, node);
}

// Writes root and its descendants, not root's following siblings.
template <typename Sink>
void writeMarkup(Sink &sink, const DomNodeRecord *root) {
    const DomNodeRecord *node = root;
    for (;;) {
        if (!putOpening(sink, node)) {
            return;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        for (;;) {
            if (!putClosing(sink, node) || node == root) {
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
