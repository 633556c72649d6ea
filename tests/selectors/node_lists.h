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

// Every element below start, in document order, start itself left out.
inline std::vector<DomNodeRecord *> elementsBelow(DomNodeRecord *start) {
    std::vector<DomNodeRecord *> found;
    torv_test::walkInDocumentOrder(start, [&](const DomNodeRecord *node) {
        if (node != start && node->nodeType == DOM_NODE_TYPE_ELEMENT) {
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
