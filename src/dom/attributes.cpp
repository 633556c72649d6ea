// Element attributes: a parentless chain of attribute nodes hanging from element->attributes.
#include "attribute_set.h"
#include "names.h"
#include "node_storage.h"

#include <cstring>
#include <torv/dom.h>

namespace {

using torv::dom::nodeHasName;

// Only the chain itself is searched: children hung under an attribute node are never taken for
// attributes, so removing what was found can always unlink it from the chain.
// *last receives the chain's last attribute when none matches, so setting walks the chain once.
DomNodeRecord *findAttribute(const DomNodeRecord *element, const char *name, DomNodeRecord **last) {
    // With an empty chain *last is never written, so the caller has to set it to null beforehand.
    DomNodeRecord *attribute = element->attributes;
    for (; attribute != nullptr; attribute = attribute->nextSibling) {
        if (nodeHasName(attribute, name)) {
            return attribute;
        }
        *last = attribute;
    }
    return nullptr;
}

DomNodeRecord *findAttribute(const DomNodeRecord *element, const char *name) {
    DomNodeRecord *last = nullptr;
    return findAttribute(element, name, &last);
}

} // namespace

// An existing attribute gets its value replaced and keeps its place in the chain; a new one goes
// to the end, so order follows first setting. A null argument changes nothing. Edits are not noted
// here; the public function does that itself.
void torv::dom::setAttribute(DomNodeRecord *element, const char *name, const char *value,
                             NodeArena *arena) {
    if (element == nullptr || name == nullptr || value == nullptr) {
        return;
    }
    DomNodeRecord *last = nullptr;
    DomNodeRecord *existing = findAttribute(element, name, &last);
    if (existing != nullptr) {
        domNodeSetValue(existing, value);
        return;
    }
    // The lengths include the terminator, so a name "id" is passed as 3.
    DomNodeRecord *attribute =
        arena != nullptr ? newCarvedNodeRecord(arena, DOM_NODE_TYPE_ATTRIBUTE, FixedName::kNone,
                                               name, strlen(name) + 1, value, strlen(value) + 1)
                         : newNodeRecord(DOM_NODE_TYPE_ATTRIBUTE, name, value);
    // When memory is short the element stays as it was, and the caller is not told.
    if (attribute == nullptr) {
        return;
    }
    // Nothing matched, so a null last means the chain is empty and the new node becomes its head.
    if (last == nullptr) {
        element->attributes = attribute;
    } else {
        domNodeAppendSibling(last, attribute);
    }
}

extern "C" {

void domElementSetAttribute(DomNodeRecord *element, const char *name, const char *value) {
    // Arguments that setAttribute would ignore must not mark the element as edited.
    if (element != nullptr && name != nullptr && value != nullptr) {
        torv::dom::noteEdited(element);
    }
    torv::dom::setAttribute(element, name, value, nullptr);
}

const char *domElementGetAttribute(DomNodeRecord *element, const char *name) {
    if (element == nullptr || name == nullptr) {
        return nullptr;
    }
    const DomNodeRecord *attribute = findAttribute(element, name);
    // This is the node's own string, not a copy, so it must not be used once the attribute is
    // removed.
    return attribute != nullptr ? attribute->nodeValue : nullptr;
}

void domElementUnsetAttribute(DomNodeRecord *element, const char *name) {
    if (element == nullptr || name == nullptr) {
        return;
    }
    DomNodeRecord *attribute = findAttribute(element, name);
    if (attribute == nullptr) {
        return;
    }
    // Noted only after the lookup, so unsetting an absent name does not count as an edit.
    torv::dom::noteEdited(element);
    // The head moves on first, while nextSibling is still intact: with a chain of a and b,
    // removing a leaves b as head. The unlinking below gets a null parent and so cannot know of
    // this element's pointer.
    if (attribute == element->attributes) {
        element->attributes = attribute->nextSibling;
    }
    domNodeRemoveChild(nullptr, attribute);
    domNodeDestroy(attribute);
}

// The index counts from 0, and one past the end gives null, which ends an enumeration. Each call
// walks from the head, so listing four attributes takes 0+1+2+3 steps.
const char *domElementEnumAttributes(DomNodeRecord *element, int32_t index) {
    if (element == nullptr || index < 0) {
        return nullptr;
    }
    const DomNodeRecord *attribute = element->attributes;
    for (; attribute != nullptr && index > 0; --index) {
        attribute = attribute->nextSibling;
    }
    return attribute != nullptr ? attribute->nodeName : nullptr;
}

} // extern "C"
