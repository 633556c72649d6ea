// How selectors compare names: an HTML element's (and every element of the other trees) without
// regard to ASCII case, an SVG or MathML element's as written, as a browser compares the names
// of elements that are not HTML. A selector keeps each name in lower case and as written.
#pragma once

#include "../dom/names.h"
#include "../dom/standard_nodes.h"

#include <cstring>
#include <torv/dom.h>

namespace torv::selectors {

// Whether a node's name (element or attribute) is the one asked for; lower is it in lower
// case, exact as written. A nameless node has no name.
inline bool nameMatches(const DomNodeRecord *node, bool foreign, const char *lower,
                        const char *exact) {
    if (node->nodeName == nullptr) {
        return false;
    }
    return foreign ? std::strcmp(node->nodeName, exact) == 0
                   : torv::dom::namesEqual(node->nodeName, lower);
}

inline bool hasTypeName(const DomNodeRecord *element, const char *lower, const char *exact) {
    return nameMatches(element, torv::dom::isForeignElement(element), lower, exact);
}

// HTML and no namespace are one here: elements added by hand to a standard tree have none.
inline uint8_t elementNamespaceOf(const DomNodeRecord *element) {
    return element->nodeNamespace == DOM_NAMESPACE_NONE ? DOM_NAMESPACE_HTML
                                                        : element->nodeNamespace;
}

// Whether two elements are of one type for :nth-of-type() and its kin: the same namespace and
// the same name, compared as their namespace compares names; nameless elements are one type.
inline bool sameType(const DomNodeRecord *a, const DomNodeRecord *b) {
    if (elementNamespaceOf(a) != elementNamespaceOf(b)) {
        return false;
    }
    if (a->nodeName == nullptr || b->nodeName == nullptr) {
        return a->nodeName == b->nodeName;
    }
    return torv::dom::isForeignElement(a) ? std::strcmp(a->nodeName, b->nodeName) == 0
                                          : torv::dom::namesEqual(a->nodeName, b->nodeName);
}

} // namespace torv::selectors
