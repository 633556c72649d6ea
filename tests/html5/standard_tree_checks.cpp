// The invariants of standard trees, checked in one walk.
#include "standard_tree_checks.h"

#include "document_order.h"

#include <cstring>
#include <string_view>

namespace torv_test {
namespace {

// Names are compared byte for byte, so they stand in lower case. Besides the void elements, the
// list holds older names such as basefont and keygen, which HTML serialization also writes without
// an end tag.
constexpr const char *kVoidElements[] = {"area",  "base",  "basefont", "bgsound", "br",    "col",
                                         "embed", "frame", "hr",       "img",     "input", "keygen",
                                         "link",  "meta",  "param",    "source",  "track", "wbr"};

// The namespace counts as well as the name: an svg element called link may have children.
bool isVoid(const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT || node->nodeNamespace != DOM_NAMESPACE_HTML) {
        return false;
    }
    for (const char *name : kVoidElements) {
        if (strcmp(node->nodeName, name) == 0) {
            return true;
        }
    }
    return false;
}

bool isTemplate(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT && node->nodeNamespace == DOM_NAMESPACE_HTML &&
           strcmp(node->nodeName, "template") == 0;
}

// nodeProblem calls this from its flag checks, before it has tested the name, so a null name must
// be handled here.
std::string describe(const DomNodeRecord *node) {
    return std::string(node->nodeName != nullptr ? node->nodeName : "(null)") + " (type " +
           std::to_string(node->nodeType) + ")";
}

// Checks one node with its own child list and attribute chain, and returns the first problem or
// "". The order counts: the name must be known not to be null before isVoid and isTemplate hand it
// to strcmp.
std::string nodeProblem(const DomNodeRecord *node, bool isRoot) {
    if ((node->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) == 0) {
        return "not flagged as a standard tree node: " + describe(node);
    }
    if ((node->nodeFlags & 0x80u) != 0) {
        return "still flagged open: " + describe(node);
    }
    if (node->nodeName == nullptr) {
        return "a node without a name";
    }
    const DomNodeRecord *parent = node->parentNode;
    switch (node->nodeType) {
        case DOM_NODE_TYPE_ELEMENT:
            // A range test, so it relies on the element namespaces being numbered from HTML to
            // MATHML with no other kind between them.
            if (node->nodeNamespace < DOM_NAMESPACE_HTML ||
                node->nodeNamespace > DOM_NAMESPACE_MATHML) {
                return "an element in no element namespace: " + describe(node);
            }
            break;
        case DOM_NODE_TYPE_TEXT:
        case DOM_NODE_TYPE_COMMENT:
            if (node->nodeValue == nullptr || node->nodeNamespace != 0) {
                return "a text or comment without a value, or with a namespace";
            }
            if (node->nodeType == DOM_NODE_TYPE_TEXT && parent != nullptr &&
                parent->nodeType == DOM_NODE_TYPE_DOCUMENT) {
                return "a text node under the document";
            }
            break;
        case DOM_NODE_TYPE_DOCUMENT_TYPE:
            if (parent == nullptr || parent->nodeType != DOM_NODE_TYPE_DOCUMENT) {
                return "a DOCTYPE outside the document";
            }
            break;
        case DOM_NODE_TYPE_DOCUMENT_FRAGMENT:
            if (isRoot) {
                break;
            }
            // Being both firstChild and lastChild of the template means that the fragment has no
            // siblings.
            if ((node->nodeFlags & DOM_NODE_FLAG_TEMPLATE_CONTENT) == 0 || parent == nullptr ||
                !isTemplate(parent) || parent->firstChild != node || parent->lastChild != node) {
                return "a fragment that is not a template's only child";
            }
            break;
        case DOM_NODE_TYPE_DOCUMENT:
            if (!isRoot) {
                return "a document inside the tree";
            }
            break;
        default:
            return "a node of unknown type: " + describe(node);
    }
    // The fragment case above cannot notice a template that has no child at all, or one whose only
    // child is an element; this test starts from the template instead.
    if (isTemplate(node) && (node->firstChild == nullptr || node->firstChild != node->lastChild ||
                             node->firstChild->nodeType != DOM_NODE_TYPE_DOCUMENT_FRAGMENT)) {
        return "a template without its contents as its only child";
    }
    if (isVoid(node) && node->firstChild != nullptr) {
        return "a child inside the void element " + describe(node);
    }
    // Starting from null means the first child must have no previousSibling, and a node without
    // children must have a null lastChild. A nextSibling that leads back to an earlier child is
    // reported rather than followed forever, since that child's previousSibling no longer matches.
    const DomNodeRecord *previous = nullptr;
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling) {
        if (child->parentNode != node || child->previousSibling != previous) {
            return "broken child links under " + describe(node);
        }
        previous = child;
    }
    if (node->lastChild != previous) {
        return "lastChild is not the last child of " + describe(node);
    }
    previous = nullptr;
    // Attributes use the same sibling links as children, but their parentNode must stay null, so
    // an attribute holds no way back to its element.
    for (const DomNodeRecord *attribute = node->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (attribute->nodeType != DOM_NODE_TYPE_ATTRIBUTE || attribute->parentNode != nullptr ||
            attribute->previousSibling != previous) {
            return "a broken attribute chain on " + describe(node);
        }
        if ((attribute->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) == 0) {
            return "an attribute not flagged as a standard tree node";
        }
        const uint8_t ns = attribute->nodeNamespace;
        if (ns != 0 && ns != DOM_NAMESPACE_XLINK && ns != DOM_NAMESPACE_XML &&
            ns != DOM_NAMESPACE_XMLNS) {
            return "an attribute in an element namespace";
        }
        if (attribute->nodeName == nullptr || attribute->nodeValue == nullptr) {
            return "an attribute without name or value";
        }
        previous = attribute;
    }
    return "";
}

} // namespace

std::string standardTreeProblem(const DomNodeRecord *root) {
    if (root == nullptr) {
        return "no tree";
    }
    std::string problem;
    // Returning true ends the walk at the first bad node; a later call would overwrite problem,
    // perhaps with "".
    torv_test::firstInDocumentOrder(root, [&](const DomNodeRecord *node) {
        problem = nodeProblem(node, node == root);
        return !problem.empty();
    });
    return problem;
}

} // namespace torv_test
