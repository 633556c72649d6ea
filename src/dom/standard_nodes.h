// What a reader asks about the nodes of a tree the HTML standard's algorithm built (torv/html5.h).
#pragma once

#include <cstdint>
#include <torv/dom.h>

namespace torv::dom {

// Whether the node came from the HTML standard's algorithm: its strings hold decoded characters.
inline bool isStandardTreeNode(const DomNodeRecord *node) {
    return (node->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0;
}

// Whether the node is an element in SVG or MathML, whose names keep their case.
inline bool isForeignElement(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT && (node->nodeNamespace == DOM_NAMESPACE_SVG ||
                                                       node->nodeNamespace == DOM_NAMESPACE_MATHML);
}

// Whether the node is the fragment that holds a template's contents.
inline bool isTemplateContent(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT &&
           (node->nodeFlags & DOM_NODE_FLAG_TEMPLATE_CONTENT) != 0;
}

// The flags of the node at the top of the node's tree (its document, when it has one).
inline uint8_t topFlagsOf(const DomNodeRecord *node) {
    while (node->parentNode != nullptr) {
        node = node->parentNode;
    }
    return node->nodeFlags;
}

} // namespace torv::dom
