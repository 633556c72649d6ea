// Node records: constructors, linking, accessors, setters and destruction.
#include "node_storage.h"

#include <cstdlib>
#include <cstring>
#include <torv/dom.h>

namespace {

using torv::dom::noteEdited;

// Replaces one of node's strings with a copy of text; the old string stays when text is null or
// the copy fails.
void replaceString(DomNodeRecord *node, char **field, const char *text) {
    if (text == nullptr) {
        return;
    }
    char *copy = strdup(text);
    if (copy == nullptr) {
        return;
    }
    noteEdited(node);
    torv::dom::releaseNodeString(node, *field);
    *field = copy;
}

void clearLinks(DomNodeRecord *node) {
    node->parentNode = nullptr;
    node->previousSibling = nullptr;
    node->nextSibling = nullptr;
}

// Takes node out of its parent's child list, or out of its parentless chain.
void unlink(DomNodeRecord *node) {
    DomNodeRecord *parent = node->parentNode;
    DomNodeRecord *before = node->previousSibling;
    DomNodeRecord *after = node->nextSibling;
    if (before != nullptr) {
        before->nextSibling = after;
    } else if (parent != nullptr) {
        parent->firstChild = after;
    }
    if (after != nullptr) {
        after->previousSibling = before;
    } else if (parent != nullptr) {
        parent->lastChild = before;
    }
    clearLinks(node);
}

// An attribute chain is destroyed like children, after the real ones: hung under its owner,
// every attribute gets walked by the same loop, so no nesting of chains costs stack either.
DomNodeRecord *adoptAttributesAsChildren(DomNodeRecord *node) {
    DomNodeRecord *first = node->attributes;
    for (DomNodeRecord *attribute = first; attribute != nullptr;
         attribute = attribute->nextSibling) {
        attribute->parentNode = node;
    }
    node->attributes = nullptr;
    return first;
}

} // namespace

// Children go before their parent, and a node is released only once it has been left for good,
// so nothing released is read again.
void torv::dom::destroyDetached(DomNodeRecord *node) {
    torv::dom::RecordReleaser releaser;
    bool childrenGone = false; // whether node's children have been released
    while (node != nullptr) {
        if (!childrenGone && node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        if (node->attributes != nullptr) {
            node = adoptAttributesAsChildren(node);
            childrenGone = false;
            continue;
        }
        DomNodeRecord *after = node->nextSibling;
        DomNodeRecord *parent = node->parentNode;
        releaser.release(node);
        childrenGone = after == nullptr;
        node = after != nullptr ? after : parent;
    }
}

extern "C" {

DomNodeRecord *domNodeNew(int32_t nodeType, const char *name, const char *value) {
    return torv::dom::newNodeRecord(nodeType, name, value);
}

DomNodeRecord *domDocumentNew(void) {
    return domNodeNew(DOM_NODE_TYPE_DOCUMENT, "#document", nullptr);
}

DomNodeRecord *domElementNew(const char *tagName) {
    return domNodeNew(DOM_NODE_TYPE_ELEMENT, tagName, nullptr);
}

DomNodeRecord *domTextNew(const char *text) {
    return domNodeNew(DOM_NODE_TYPE_TEXT, "#text", text);
}

DomNodeRecord *domCommentNew(const char *text) {
    return domNodeNew(DOM_NODE_TYPE_COMMENT, "#comment", text);
}

void domNodeAppendChild(DomNodeRecord *parent, DomNodeRecord *child) {
    if (parent == nullptr || child == nullptr) {
        return;
    }
    noteEdited(parent);
    noteEdited(child);
    torv::dom::linkAsLastChild(parent, child);
}

void domNodeAppendSibling(DomNodeRecord *node, DomNodeRecord *newSibling) {
    if (node == nullptr || newSibling == nullptr) {
        return;
    }
    noteEdited(node);
    noteEdited(newSibling);
    if (node->parentNode != nullptr) {
        domNodeAppendChild(node->parentNode, newSibling);
        return;
    }
    while (node->nextSibling != nullptr) {
        node = node->nextSibling;
    }
    node->nextSibling = newSibling;
    newSibling->previousSibling = node;
    newSibling->parentNode = nullptr;
    newSibling->nextSibling = nullptr;
}

void domNodeInsertBefore(DomNodeRecord *parent, DomNodeRecord *newChild, DomNodeRecord *reference) {
    if (reference == nullptr) {
        domNodeAppendChild(parent, newChild);
        return;
    }
    if (parent == nullptr || newChild == nullptr || newChild == reference ||
        reference->parentNode != parent) {
        return;
    }
    noteEdited(parent);
    noteEdited(newChild);
    DomNodeRecord *before = reference->previousSibling;
    newChild->parentNode = parent;
    newChild->previousSibling = before;
    newChild->nextSibling = reference;
    reference->previousSibling = newChild;
    if (before != nullptr) {
        before->nextSibling = newChild;
    } else {
        parent->firstChild = newChild;
    }
}

// A node lies in a parent's child list exactly when its parentNode names that parent, so the
// check needs no search. A null parent unlinks the node from wherever it is, which for a node
// that does have a parent also keeps that parent's first and last child right.
void domNodeRemoveChild(DomNodeRecord *parent, DomNodeRecord *node) {
    if (node == nullptr) {
        return;
    }
    if (parent != nullptr && node->parentNode != parent) {
        return;
    }
    noteEdited(node);
    unlink(node);
}

DomNodeRecord *domNodeGetFirstChild(DomNodeRecord *node) {
    return node != nullptr ? node->firstChild : nullptr;
}

DomNodeRecord *domNodeGetPreviousSibling(DomNodeRecord *node) {
    return node != nullptr ? node->previousSibling : nullptr;
}

DomNodeRecord *domNodeGetNextSibling(DomNodeRecord *node) {
    return node != nullptr ? node->nextSibling : nullptr;
}

const char *domNodeGetName(DomNodeRecord *node) {
    return node != nullptr ? node->nodeName : nullptr;
}

const char *domNodeGetValue(DomNodeRecord *node) {
    return node != nullptr ? node->nodeValue : nullptr;
}

void domNodeSetName(DomNodeRecord *node, const char *name) {
    if (node != nullptr) {
        replaceString(node, &node->nodeName, name);
    }
}

void domNodeSetValue(DomNodeRecord *node, const char *value) {
    if (node != nullptr) {
        replaceString(node, &node->nodeValue, value);
    }
}

void domNodeDestroy(DomNodeRecord *node) {
    if (node == nullptr) {
        return;
    }
    noteEdited(node);
    if (node->parentNode != nullptr) {
        unlink(node);
    } else if (node->previousSibling != nullptr) {
        node->previousSibling->nextSibling = nullptr;
        node->previousSibling = nullptr;
    }
    torv::dom::destroyDetached(node);
}

void domNodeDestroySpecific(DomNodeRecord *node) {
    if (node == nullptr) {
        return;
    }
    noteEdited(node);
    unlink(node);
    torv::dom::destroyDetached(node);
}

void domDocumentDestroy(DomNodeRecord *document) {
    domNodeDestroy(document);
}

void domElementDestroy(DomNodeRecord *element) {
    domNodeDestroy(element);
}

} // extern "C"
