// Small pieces shared by the XML and HTML tree builders.
#pragma once

#include <torv/dom.h>

namespace torv::builder {

// Makes sure a document exists, so that events fed to a parser that was never started by a
// parse (a caller driving _torvParseChunk itself) still build a tree. Null when memory is short.
inline DomNodeRecord *ensureDocument(DomNodeRecord *&document) {
    if (document == nullptr) {
        document = domDocumentNew();
    }
    return document;
}

// Appends a freshly made node under the insertion point and reports whether it was added. A
// node that could not be made (null) is not added; one with nowhere to go (no document could be
// made) is destroyed, so nothing leaks.
inline bool appendNode(DomNodeRecord *&document, DomNodeRecord *current, DomNodeRecord *node) {
    if (node == nullptr) {
        return false;
    }
    DomNodeRecord *parent = current != nullptr ? current : ensureDocument(document);
    if (parent == nullptr) {
        domNodeDestroy(node);
        return false;
    }
    domNodeAppendChild(parent, node);
    return true;
}

// Replaces the previous parse's tree by a fresh document.
inline void restartDocument(DomNodeRecord *&document) {
    domDocumentDestroy(document);
    document = domDocumentNew();
}

} // namespace torv::builder
