// Document order below a node, without recursion or a stack: down to the first child, else on
// to the next sibling of the nearest ancestor that has one, never climbing above the root.
#pragma once

#include <torv/dom.h>

namespace torv::python {

inline DomNodeRecord *nextInDocumentOrder(const DomNodeRecord *root, DomNodeRecord *node) {
    if (node->firstChild != nullptr) {
        return node->firstChild;
    }
    for (; node != nullptr && node != root; node = node->parentNode) {
        if (node->nextSibling != nullptr) {
            return node->nextSibling;
        }
    }
    return nullptr;
}

} // namespace torv::python
