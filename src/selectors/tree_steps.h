// Steps through the element tree: elements only, texts and comments passed over.
#pragma once

#include <torv/dom.h>

namespace torv::selectors {

inline bool isElement(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT;
}

inline DomNodeRecord *previousElement(DomNodeRecord *node) {
    DomNodeRecord *sibling = node->previousSibling;
    while (sibling != nullptr && !isElement(sibling)) {
        sibling = sibling->previousSibling;
    }
    return sibling;
}

inline DomNodeRecord *nextElement(DomNodeRecord *node) {
    DomNodeRecord *sibling = node->nextSibling;
    while (sibling != nullptr && !isElement(sibling)) {
        sibling = sibling->nextSibling;
    }
    return sibling;
}

inline DomNodeRecord *firstElementChild(DomNodeRecord *node) {
    DomNodeRecord *child = node->firstChild;
    while (child != nullptr && !isElement(child)) {
        child = child->nextSibling;
    }
    return child;
}

// The parent when it is an element.
inline DomNodeRecord *parentElement(DomNodeRecord *node) {
    DomNodeRecord *parent = node->parentNode;
    return parent != nullptr && isElement(parent) ? parent : nullptr;
}

// :root. In a standard HTML tree the document's element (html), as in a browser; elsewhere an
// element under anything but an element: the document, or nothing.
inline bool isRoot(DomNodeRecord *element) {
    if ((element->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0) {
        return element->parentNode != nullptr &&
               element->parentNode->nodeType == DOM_NODE_TYPE_DOCUMENT;
    }
    return parentElement(element) == nullptr;
}

// The first node of the child list or parentless chain that holds node.
inline DomNodeRecord *firstSibling(DomNodeRecord *node) {
    if (node->parentNode != nullptr) {
        return node->parentNode->firstChild;
    }
    while (node->previousSibling != nullptr) {
        node = node->previousSibling;
    }
    return node;
}

} // namespace torv::selectors
