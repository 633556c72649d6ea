// Links written straight into the public record, as a caller may write them instead of calling
// the linking functions. Shared by the tests and the fuzz targets.
#pragma once

#include <torv/dom.h>

namespace torv_test {

// Child, which no list holds, goes into parent's children in front of reference, one of them, or
// at their end for a null reference.
inline void insertByHand(DomNodeRecord *parent, DomNodeRecord *child, DomNodeRecord *reference) {
    DomNodeRecord *before = reference != nullptr ? reference->previousSibling : parent->lastChild;
    child->parentNode = parent;
    child->previousSibling = before;
    child->nextSibling = reference;
    if (before != nullptr) {
        before->nextSibling = child;
    } else {
        parent->firstChild = child;
    }
    if (reference != nullptr) {
        reference->previousSibling = child;
    } else {
        parent->lastChild = child;
    }
}

inline void appendByHand(DomNodeRecord *parent, DomNodeRecord *child) {
    insertByHand(parent, child, nullptr);
}

// The node leaves its parent's children, or the parentless chain it is in but does not head, and
// is left free: no parent, no siblings.
inline void unlinkByHand(DomNodeRecord *node) {
    DomNodeRecord *parent = node->parentNode;
    if (node->previousSibling != nullptr) {
        node->previousSibling->nextSibling = node->nextSibling;
    } else if (parent != nullptr) {
        parent->firstChild = node->nextSibling;
    }
    if (node->nextSibling != nullptr) {
        node->nextSibling->previousSibling = node->previousSibling;
    } else if (parent != nullptr) {
        parent->lastChild = node->previousSibling;
    }
    node->parentNode = nullptr;
    node->previousSibling = nullptr;
    node->nextSibling = nullptr;
}

// Attribute, which no chain holds, goes to the end of element's attribute chain.
inline void appendAttributeByHand(DomNodeRecord *element, DomNodeRecord *attribute) {
    DomNodeRecord *last = element->attributes;
    while (last != nullptr && last->nextSibling != nullptr) {
        last = last->nextSibling;
    }
    attribute->previousSibling = last;
    if (last != nullptr) {
        last->nextSibling = attribute;
    } else {
        element->attributes = attribute;
    }
}

// Attribute leaves element's attribute chain and is left free.
inline void removeAttributeByHand(DomNodeRecord *element, DomNodeRecord *attribute) {
    if (element->attributes == attribute) {
        element->attributes = attribute->nextSibling;
        if (attribute->nextSibling != nullptr) {
            attribute->nextSibling->previousSibling = nullptr;
        }
        attribute->nextSibling = nullptr;
        return;
    }
    unlinkByHand(attribute);
}

} // namespace torv_test
