/*
 * Connects the variant conversions to DOM nodes. Setters pass a node, or a record of element and
 * name, through variantSet as an untyped target that the matching adapter casts back; getters hand
 * the node's value or the attribute's text to variantGet.
 */
#include <torv/variant.h>

namespace {

// Adapters with the exact VariantSetter type: calling the tree's setters
// through a pointer of another function type would be undefined.
void setNodeValue(void *target, const char *text) {
    domNodeSetValue(static_cast<DomNodeRecord *>(target), text);
}

void setElementAttribute(void *target, const char *text) {
    _domElementSetter(static_cast<DomElementSetterRecord *>(target), text);
}

} // namespace

extern "C" void domNodeSetValueVariant(DomNodeRecord *node, uint32_t type, const void *data,
                                       uint32_t size) {
    if (node == nullptr) {
        return;
    }
    variantSet(type, data, size, node, setNodeValue);
}

extern "C" intptr_t domNodeGetValueVariant(DomNodeRecord *node, uint32_t type) {
    // A null node becomes a null text, for which variantGet returns 0.
    return variantGet(type, node == nullptr ? nullptr : node->nodeValue);
}

extern "C" void domElementSetAttributeVariant(DomNodeRecord *element, const char *name,
                                              uint32_t type, const void *data, uint32_t size) {
    if (element == nullptr || name == nullptr) {
        return;
    }
    // Can live on the stack, because variantSet calls the setter before it returns and keeps no
    // pointer.
    DomElementSetterRecord record{element, name};
    variantSet(type, data, size, &record, setElementAttribute);
}

extern "C" intptr_t domElementGetAttributeVariant(DomNodeRecord *element, const char *name,
                                                  uint32_t type) {
    if (element == nullptr || name == nullptr) {
        return 0;
    }
    return variantGet(type, domElementGetAttribute(element, name));
}

// A null value stops here, so a STRING variant with null data leaves the attribute as it was.
extern "C" void _domElementSetter(DomElementSetterRecord *record, const char *value) {
    if (record == nullptr || record->element == nullptr || record->name == nullptr ||
        value == nullptr) {
        return;
    }
    domElementSetAttribute(record->element, record->name, value);
}
