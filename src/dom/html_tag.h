// The HTML element an element node is, as a TagId of the names the HTML standard's parser knows,
// for the readers that treat some HTML elements apart (the standard tree's writer, the reader's
// text). Foreign elements are never HTML elements, whatever their name.
#pragma once

#include "../html5_tokenizer/tag_names.h"
#include "standard_nodes.h"

#include <cstddef>
#include <torv/dom.h>

namespace torv::dom {

// Longer names are none of the known ones.
constexpr size_t kLongestKnownTagName = 16;

// The TagId of an element in the HTML namespace, or in none (the trees of the other builders,
// and elements added by hand), with its name's letters compared in any case; kUnknown for SVG
// and MathML elements, for names outside the list and for nodes that are no elements.
inline html5::TagId htmlTagOf(const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT || node->nodeName == nullptr ||
        (node->nodeNamespace != DOM_NAMESPACE_HTML && node->nodeNamespace != DOM_NAMESPACE_NONE)) {
        return html5::TagId::kUnknown;
    }
    char lower[kLongestKnownTagName];
    size_t length = 0;
    for (const char *at = node->nodeName; *at != '\0'; ++at) {
        if (length == kLongestKnownTagName) {
            return html5::TagId::kUnknown;
        }
        const char c = *at;
        lower[length++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
    }
    return html5::lookUpTagName(lower, length);
}

} // namespace torv::dom
