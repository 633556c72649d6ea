// Document order below a node, without recursion or a stack: down to the first child, else on
// to the next sibling of the nearest ancestor that has one, never climbing above the root.
#pragma once

#include <torv/dom.h>

namespace torv::python {

// The node after node's subtree in document order below root, or null.
inline DomNodeRecord *nextAfterSubtree(const DomNodeRecord *root, DomNodeRecord *node) {
    for (; node != nullptr && node != root; node = node->parentNode) {
        if (node->nextSibling != nullptr) {
            return node->nextSibling;
        }
    }
    return nullptr;
}

inline DomNodeRecord *nextInDocumentOrder(const DomNodeRecord *root, DomNodeRecord *node) {
    if (node->firstChild != nullptr) {
        return node->firstChild;
    }
    return nextAfterSubtree(root, node);
}

} // namespace torv::python
