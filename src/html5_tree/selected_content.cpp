// The selectedcontent element of the newest select parsing: when the parser pops an option that
// is its select's selected option, the select's first selectedcontent gets copies of the
// option's children in place of its own ("maybe clone an option into selectedcontent").
#include "../dom/built_nodes.h"
#include "../dom/node_storage.h"
#include "tree_builder.h"

#include <cstring>

namespace torv::html5 {
namespace {

bool isHtmlElementNamed(const DomNodeRecord *node, const char *name) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT && node->nodeNamespace == DOM_NAMESPACE_HTML &&
           strcmp(node->nodeName, name) == 0;
}

bool hasAttribute(const DomNodeRecord *element, const char *name) {
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        if (strcmp(a->nodeName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The next node of a pre-order walk of root's subtree, or null at its end.
const DomNodeRecord *nextInSubtree(const DomNodeRecord *node, const DomNodeRecord *root,
                                   bool enterChildren) {
    if (enterChildren && node->firstChild != nullptr) {
        return node->firstChild;
    }
    while (node != root) {
        if (node->nextSibling != nullptr) {
            return node->nextSibling;
        }
        node = node->parentNode;
    }
    return nullptr;
}

} // namespace

void TreeBuilder::maybeCloneOptionIntoSelectedContent(DomNodeRecord *option) {
    // The option leaves the stack now, so its select, if it has one, is still open below it. A
    // template open above the select puts the option in the template's contents, which are not
    // the select's.
    const ptrdiff_t selectIndex = open_.topmost(TagId::kSelect);
    if (selectIndex < 0 || open_.topmost(TagId::kDatalist) > selectIndex ||
        open_.topmost(TagId::kTemplate) > selectIndex) {
        return;
    }
    DomNodeRecord *select = open_[static_cast<size_t>(selectIndex)].node;
    flushText();
    // What the select holds so far, walked once per select (and again after a selectedcontent
    // is inserted): its first option, whether one has a selected attribute, its first
    // selectedcontent. Options arrive in tree order, so the ones after that walk are counted as
    // they leave the stack.
    SelectState &known = selectState_;
    if (known.select != select) {
        known = SelectState{select, nullptr, nullptr, nullptr};
        for (const DomNodeRecord *node = select->firstChild; node != nullptr;) {
            bool enter = true;
            if (isHtmlElementNamed(node, "option")) {
                if (known.firstOption == nullptr) {
                    known.firstOption = node;
                }
                if (node != option && hasAttribute(node, "selected")) {
                    known.lastSelected = node;
                }
            } else if (isHtmlElementNamed(node, "selectedcontent")) {
                if (known.selectedContent == nullptr) {
                    known.selectedContent = const_cast<DomNodeRecord *>(node);
                }
            } else if (isHtmlElementNamed(node, "select") ||
                       node->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT) {
                enter = false; // another select's options, or a template's contents
            }
            node = nextInSubtree(node, select, enter);
        }
    }
    if (known.firstOption == nullptr) {
        known.firstOption = option;
    }
    if (hasAttribute(option, "selected")) {
        known.lastSelected = option;
    }
    const DomNodeRecord *first = known.firstOption;
    const DomNodeRecord *lastSelected = known.lastSelected;
    DomNodeRecord *selectedContent = known.selectedContent;
    const DomNodeRecord *selected = lastSelected != nullptr ? lastSelected : first;
    if (selected != option || selectedContent == nullptr) {
        return;
    }
    // Copies of an option into a selectedcontent inside it (or around it) would copy themselves.
    for (const DomNodeRecord *node = selectedContent; node != nullptr; node = node->parentNode) {
        if (node == option) {
            return;
        }
    }
    for (const DomNodeRecord *node = option; node != nullptr; node = node->parentNode) {
        if (node == selectedContent) {
            return;
        }
    }
    while (selectedContent->firstChild != nullptr) {
        discard(selectedContent->firstChild);
    }
    // Copies option's subtree below selectedContent, walking it without recursion.
    DomNodeRecord *parent = selectedContent;
    for (const DomNodeRecord *node = option->firstChild; node != nullptr;) {
        DomNodeRecord *copy = nullptr;
        if (node->nodeType == DOM_NODE_TYPE_TEXT || node->nodeType == DOM_NODE_TYPE_COMMENT) {
            copy = dom::buildValueNode(arena_, node->nodeType, node->nodeValue);
            if (copy != nullptr) {
                copy->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
            }
        } else {
            copy = cloneElement(node);
            if (copy != nullptr) {
                copy->nodeType = node->nodeType;
                copy->nodeFlags = node->nodeFlags;
            }
        }
        if (copy == nullptr) {
            markFailed();
            return;
        }
        dom::linkAsLastChild(parent, copy);
        if (node->firstChild != nullptr) {
            parent = copy;
            node = node->firstChild;
            continue;
        }
        while (node != option && node->nextSibling == nullptr) {
            node = node->parentNode;
            parent = parent->parentNode;
        }
        node = node == option ? nullptr : node->nextSibling;
    }
}

} // namespace torv::html5
