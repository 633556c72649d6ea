// Making nodes and putting them in the tree: "create an element for a token", "the appropriate
// place for inserting a node" with foster parenting, "insert a character" through a buffer of
// pending text, comments, and the moves the tree construction makes itself. Moves link the
// records directly: every node stays inside the document the arena releases as a whole.
#include "../dom/built_nodes.h"
#include "../dom/node_storage.h"
#include "foreign_adjustments.h"
#include "tree_builder.h"

#include <cstring>

namespace torv::html5 {
namespace {

constexpr std::string_view kFragmentName = "#document-fragment";

bool isTemplateElement(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT && node->nodeNamespace == DOM_NAMESPACE_HTML &&
           node->firstChild != nullptr &&
           (node->firstChild->nodeFlags & DOM_NODE_FLAG_TEMPLATE_CONTENT) != 0;
}

void linkBefore(DomNodeRecord *parent, DomNodeRecord *before, DomNodeRecord *node) {
    if (before == nullptr) {
        dom::linkAsLastChild(parent, node);
        return;
    }
    node->parentNode = parent;
    node->nextSibling = before;
    node->previousSibling = before->previousSibling;
    if (before->previousSibling != nullptr) {
        before->previousSibling->nextSibling = node;
    } else {
        parent->firstChild = node;
    }
    before->previousSibling = node;
}

void detach(DomNodeRecord *node) {
    DomNodeRecord *parent = node->parentNode;
    if (parent == nullptr) {
        return;
    }
    if (node->previousSibling != nullptr) {
        node->previousSibling->nextSibling = node->nextSibling;
    } else {
        parent->firstChild = node->nextSibling;
    }
    if (node->nextSibling != nullptr) {
        node->nextSibling->previousSibling = node->previousSibling;
    } else {
        parent->lastChild = node->previousSibling;
    }
    node->parentNode = nullptr;
    node->previousSibling = nullptr;
    node->nextSibling = nullptr;
}

} // namespace

DomNodeRecord *TreeBuilder::carveElement(std::string_view name, uint8_t ns) {
    DomNodeRecord *node = dom::buildElement(arena_, name);
    if (node == nullptr) {
        markFailed();
        return nullptr;
    }
    node->nodeNamespace = ns;
    node->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
    return node;
}

bool TreeBuilder::addAttribute(DomNodeRecord *element, DomNodeRecord **last, std::string_view name,
                               std::string_view value, uint8_t ns) {
    DomNodeRecord *attribute = dom::buildAttribute(arena_, name, value);
    if (attribute == nullptr) {
        markFailed();
        return false;
    }
    attribute->nodeNamespace = ns;
    attribute->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
    if (*last != nullptr) {
        (*last)->nextSibling = attribute;
        attribute->previousSibling = *last;
    } else {
        element->attributes = attribute;
    }
    *last = attribute;
    return true;
}

DomNodeRecord *TreeBuilder::createElement(const TagToken &tag, uint8_t ns) {
    const std::string_view name = ns == DOM_NAMESPACE_SVG ? adjustSvgTagName(tag.name) : tag.name;
    DomNodeRecord *element = carveElement(name, ns);
    if (element == nullptr) {
        return nullptr;
    }
    DomNodeRecord *last = nullptr;
    for (size_t index = 0; index < tag.attributeCount; ++index) {
        std::string_view attributeName = tag.attributes[index].name;
        uint8_t attributeNamespace = DOM_NAMESPACE_NONE;
        if (ns == DOM_NAMESPACE_SVG) {
            attributeName = adjustSvgAttributeName(attributeName);
        } else if (ns == DOM_NAMESPACE_MATHML) {
            attributeName = adjustMathmlAttributeName(attributeName);
        }
        if (ns != DOM_NAMESPACE_HTML) {
            attributeNamespace = foreignAttributeNamespace(attributeName);
        }
        if (!addAttribute(element, &last, attributeName, tag.attributes[index].value,
                          attributeNamespace)) {
            return element;
        }
    }
    if (ns == DOM_NAMESPACE_HTML && tag.id == TagId::kTemplate) {
        DomNodeRecord *contents = carveElement(kFragmentName, DOM_NAMESPACE_NONE);
        if (contents != nullptr) {
            contents->nodeType = DOM_NODE_TYPE_DOCUMENT_FRAGMENT;
            contents->nodeFlags |= DOM_NODE_FLAG_TEMPLATE_CONTENT;
            dom::linkAsLastChild(element, contents);
        }
    }
    return element;
}

DomNodeRecord *TreeBuilder::cloneElement(const DomNodeRecord *element) {
    DomNodeRecord *clone = carveElement(element->nodeName, element->nodeNamespace);
    if (clone == nullptr) {
        return nullptr;
    }
    DomNodeRecord *last = nullptr;
    for (const DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (!addAttribute(clone, &last, attribute->nodeName, attribute->nodeValue,
                          attribute->nodeNamespace)) {
            break;
        }
    }
    return clone;
}

InsertionLocation TreeBuilder::locationInside(DomNodeRecord *parent) const {
    if (parent != nullptr && isTemplateElement(parent)) {
        return {parent->firstChild, nullptr};
    }
    return {parent, nullptr};
}

InsertionLocation TreeBuilder::appropriateLocation(const OpenElement *overrideTarget) const {
    const OpenElement *target = overrideTarget != nullptr ? overrideTarget : &current();
    if (!fosterParenting_ ||
        !(target->is(TagId::kTable) || target->is(TagId::kTbody) || target->is(TagId::kTfoot) ||
          target->is(TagId::kThead) || target->is(TagId::kTr))) {
        // Only a template's entry can hold contents: other elements need no look at the node.
        return target->is(TagId::kTemplate) ? locationInside(target->node)
                                            : InsertionLocation{target->node, nullptr};
    }
    const ptrdiff_t lastTemplate = open_.topmost(TagId::kTemplate);
    const ptrdiff_t lastTable = open_.topmost(TagId::kTable);
    if (lastTemplate >= 0 && (lastTable < 0 || lastTemplate > lastTable)) {
        return locationInside(open_[static_cast<size_t>(lastTemplate)].node);
    }
    if (lastTable < 0) {
        return locationInside(open_[0].node);
    }
    DomNodeRecord *table = open_[static_cast<size_t>(lastTable)].node;
    if (table->parentNode != nullptr) {
        return {table->parentNode, table};
    }
    return locationInside(open_[static_cast<size_t>(lastTable) - 1].node);
}

void TreeBuilder::insertAt(const InsertionLocation &location, DomNodeRecord *node) {
    flushText();
    if (location.parent == nullptr) {
        discard(node);
        return;
    }
    linkBefore(location.parent, location.before, node);
}

const OpenElement *TreeBuilder::insertElement(const TagToken &tag, uint8_t ns) {
    const InsertionLocation location = appropriateLocation();
    DomNodeRecord *element = createElement(tag, ns);
    if (element == nullptr) {
        return nullptr;
    }
    insertAt(location, element);
    if (!pushOpen(OpenElement{element, tag.id, ns})) {
        return nullptr;
    }
    return &current();
}

const OpenElement *TreeBuilder::insertForeignElement(TagToken &tag, uint8_t ns) {
    return insertElement(tag, ns);
}

void TreeBuilder::insertCharacters(std::string_view text) {
    if (text.empty()) {
        return;
    }
    const InsertionLocation location = appropriateLocation();
    if (location.parent == nullptr || location.parent->nodeType == DOM_NODE_TYPE_DOCUMENT) {
        return;
    }
    if (text_.empty() || location.parent != textLocation_.parent ||
        location.before != textLocation_.before) {
        flushText();
        textLocation_ = location;
        DomNodeRecord *previous = location.before != nullptr ? location.before->previousSibling
                                                             : location.parent->lastChild;
        textMergeInto_ =
            previous != nullptr && previous->nodeType == DOM_NODE_TYPE_TEXT ? previous : nullptr;
        if (textMergeInto_ == nullptr) {
            // Most texts come as one run: its node is made at once, from the run itself. A run
            // that follows it at the same place finds it as the previous sibling and is merged.
            DomNodeRecord *node = dom::buildValueNode(arena_, DOM_NODE_TYPE_TEXT, text);
            if (node == nullptr) {
                markFailed();
                return;
            }
            node->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
            linkBefore(location.parent, location.before, node);
            return;
        }
    }
    if (!text_.append(text.data(), text.size())) {
        markFailed();
    }
}

void TreeBuilder::flushPendingText() {
    const std::string_view pending(text_.data(), text_.size());
    if (textMergeInto_ != nullptr) {
        DomNodeRecord *into = textMergeInto_;
        const size_t oldSize = strlen(into->nodeValue);
        const size_t size = oldSize + pending.size();
        textMergeInto_ = nullptr;
        if (dom::isInBlock(into, into->nodeValue)) {
            // The node keeps its record and takes a new string with both parts; the old one
            // stays unused in the slab, released with it.
            char *merged = carveStringFor(into, size + 1);
            if (merged == nullptr) {
                text_.clear();
                return;
            }
            memcpy(merged, into->nodeValue, oldSize);
            memcpy(merged + oldSize, pending.data(), pending.size());
            merged[size] = '\0';
            into->nodeValue = merged;
            text_.clear();
            return;
        }
        // A long string has a block of its own, which belongs to its node: a new text node with
        // both parts takes the old node's place, and the old one is kept with the discarded
        // nodes, so that its block is released with the document.
        if (!text_.reserve(size)) {
            markFailed();
            text_.clear();
            return;
        }
        memmove(text_.data() + oldSize, text_.data(), pending.size());
        memcpy(text_.data(), into->nodeValue, oldSize);
        DomNodeRecord *replacement =
            dom::buildValueNode(arena_, DOM_NODE_TYPE_TEXT, std::string_view(text_.data(), size));
        text_.clear();
        if (replacement == nullptr) {
            markFailed();
            return;
        }
        replacement->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
        linkBefore(into->parentNode, into, replacement);
        detach(into);
        discard(into);
        return;
    }
    DomNodeRecord *node = dom::buildValueNode(arena_, DOM_NODE_TYPE_TEXT, pending);
    text_.clear();
    if (node == nullptr) {
        markFailed();
        return;
    }
    node->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
    linkBefore(textLocation_.parent, textLocation_.before, node);
}

char *TreeBuilder::carveStringFor(const DomNodeRecord *node, size_t bytes) {
    // A carved record's strings lie in its own slab or in blocks of their own, which is what a
    // release node by node frees it by: a string in another slab must not be given to it.
    char *string = nullptr;
    if (bytes <= dom::kLongestSlabString && arena_->slab != nullptr &&
        dom::slabOf(node) == reinterpret_cast<dom::SlabHead *>(arena_->slab) &&
        dom::arenaHasStringRoom(arena_, bytes)) {
        string = dom::carveStrings(arena_, bytes);
    } else {
        string = dom::carveLongString(arena_, bytes);
    }
    if (string == nullptr) {
        markFailed();
    }
    return string;
}

void TreeBuilder::insertComment(std::string_view text, const InsertionLocation &location) {
    flushText();
    DomNodeRecord *node = dom::buildValueNode(arena_, DOM_NODE_TYPE_COMMENT, text);
    if (node == nullptr) {
        markFailed();
        return;
    }
    node->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
    insertAt(location, node);
}

void TreeBuilder::unlink(DomNodeRecord *node) {
    flushText();
    detach(node);
}

void TreeBuilder::appendChild(DomNodeRecord *parent, DomNodeRecord *node) {
    flushText();
    detach(node);
    dom::linkAsLastChild(parent, node);
}

void TreeBuilder::discard(DomNodeRecord *node) {
    detach(node);
    if (discarded_ == nullptr) {
        discarded_ = carveElement("#discarded", DOM_NAMESPACE_NONE);
        if (discarded_ == nullptr) {
            return; // the node stays in its slab, released with the document's memory
        }
    }
    dom::linkAsLastChild(discarded_, node);
}

} // namespace torv::html5
