// Walks a tree in document order without recursion, so trees a million levels deep cost no
// stack. Shared by the tests and the fuzz targets.
#pragma once

#include <torv/dom.h>

namespace torv_test {

// For root and every node below it: enter(node) before its children, leave(node) after them
// (right after enter for a node without children). The root's siblings are not visited.
template <typename Enter, typename Leave>
void walkInDocumentOrder(const DomNodeRecord *root, Enter &&enter, Leave &&leave) {
    const DomNodeRecord *node = root;
    while (node != nullptr) {
        enter(node);
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        for (;;) {
            leave(node);
            if (node == root) {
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

// The first of root and the nodes below it, in document order, that meets the test, or null.
template <typename Test>
const DomNodeRecord *firstInDocumentOrder(const DomNodeRecord *root, Test &&test) {
    const DomNodeRecord *node = root;
    while (node != nullptr) {
        if (test(node)) {
            return node;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != root && node->nextSibling == nullptr) {
            node = node->parentNode;
        }
        node = node == root ? nullptr : node->nextSibling;
    }
    return nullptr;
}

template <typename Enter>
void walkInDocumentOrder(const DomNodeRecord *root, Enter &&enter) {
    walkInDocumentOrder(root, enter, [](const DomNodeRecord *) {});
}

} // namespace torv_test
