// What the selector checks compare: the elements below a node as a plain vector, a selection's
// list as one, and a node's markup for a failure's message. Shared by the property test and the
// match fuzz target.
#pragma once

#include "document_order.h"

#include <cstdlib>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace selector_test {

// Whether a template's contents lie between start and node (start itself may be them).
inline bool inTemplateContentsBelow(const DomNodeRecord *start, const DomNodeRecord *node) {
    for (const DomNodeRecord *up = node->parentNode; up != nullptr && up != start;
         up = up->parentNode) {
        if (up->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT &&
            (up->nodeFlags & DOM_NODE_FLAG_TEMPLATE_CONTENT) != 0) {
            return true;
        }
    }
    return false;
}

// Every element below start, in document order, start itself left out, and the elements of
// a template's contents too unless start is in them: what a selection from start searches.
inline std::vector<DomNodeRecord *> elementsBelow(DomNodeRecord *start) {
    std::vector<DomNodeRecord *> found;
    torv_test::walkInDocumentOrder(start, [&](const DomNodeRecord *node) {
        if (node != start && node->nodeType == DOM_NODE_TYPE_ELEMENT &&
            !inTemplateContentsBelow(start, node)) {
            found.push_back(const_cast<DomNodeRecord *>(node));
        }
    });
    return found;
}

inline std::vector<DomNodeRecord *> listed(const DomNodeListRecord *list) {
    std::vector<DomNodeRecord *> nodes;
    for (const DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
        nodes.push_back(item->node);
    }
    return nodes;
}

inline std::string markupOf(DomNodeRecord *node) {
    char *text = nullptr;
    domNodeSerializeToString(node, &text);
    std::string markup = text != nullptr ? text : "";
    std::free(text);
    return markup;
}

} // namespace selector_test
