/*
 * Writes a DOM tree as one line of text without changing it. nodeNotation chooses the form by node
 * type, and children calls it again for each child, so the recursion goes as deep as the tree.
 * Null names and values print as empty ones.
 */
#include "tree_notation.h"

namespace torv_test {
namespace {

std::string quoted(const char *text) {
    return "'" + std::string(text != nullptr ? text : "") + "'";
}

// The order is fixed, so an expected string has to keep it: {autoclose}{closed}{escaped} when all
// three are set.
std::string flags(const DomNodeRecord *node) {
    std::string out;
    if (node->autoclose) {
        out += "{autoclose}";
    }
    if (node->closed) {
        out += "{closed}";
    }
    if (node->escaped) {
        out += "{escaped}";
    }
    return out;
}

// Elements of the standard tree's foreign namespaces.
std::string namespacePrefix(const DomNodeRecord *node) {
    // The default case of nodeNotation sends other node types here too, and they get no prefix.
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT) {
        return "";
    }
    switch (node->nodeNamespace) {
        case DOM_NAMESPACE_SVG:
            return "svg:";
        case DOM_NAMESPACE_MATHML:
            return "math:";
        default:
            return "";
    }
}

std::string attributes(const DomNodeRecord *element) {
    if (element->attributes == nullptr) {
        return "";
    }
    std::string out = "(";
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        if (a != element->attributes) {
            out += " ";
        }
        out += std::string(a->nodeName != nullptr ? a->nodeName : "") + "=";
        bool empty = a->nodeValue == nullptr || a->nodeValue[0] == '\0';
        // A null and an empty value look the same, as in id=''. Other values are written without
        // quotes or escapes: the value a b prints as id=a b.
        out += empty ? std::string("''") : std::string(a->nodeValue);
    }
    return out + ")";
}

std::string children(const DomNodeRecord *node) {
    std::string out = "[";
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling) {
        if (child != node->firstChild) {
            out += ", ";
        }
        out += nodeNotation(child);
    }
    return out + "]";
}

} // namespace

std::string nodeNotation(const DomNodeRecord *node) {
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            return quoted(node->nodeValue);
        case DOM_NODE_TYPE_COMMENT:
            return "comment(" + std::string(node->nodeValue != nullptr ? node->nodeValue : "") +
                   ")";
        case DOM_NODE_TYPE_DOCUMENT_TYPE:
            // Identifiers kept as attributes are not shown, so two doctypes that differ only in
            // those print alike.
            return "<!DOCTYPE " + std::string(node->nodeName != nullptr ? node->nodeName : "") +
                   ">";
        case DOM_NODE_TYPE_DOCUMENT_FRAGMENT: {
            const bool content = (node->nodeFlags & DOM_NODE_FLAG_TEMPLATE_CONTENT) != 0;
            return (content ? "#content" : "#fragment") + children(node);
        }
        default: {
            std::string out = namespacePrefix(node) +
                              std::string(node->nodeName != nullptr ? node->nodeName : "") +
                              flags(node) + attributes(node);
            // An element without children prints without brackets, p and not p[], whereas an empty
            // fragment gives #fragment[].
            return node->firstChild != nullptr ? out + children(node) : out;
        }
    }
}

std::string treeNotation(const DomNodeRecord *document) {
    // Only the children are written, not the document's own name or flags. An empty document gives
    // [], which keeps it distinct from null.
    return document != nullptr ? children(document) : "null";
}

} // namespace torv_test
