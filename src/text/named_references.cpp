#include "named_references.h"

namespace torv::text {

namespace {

bool sameName(const char *stored, const char *name, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (stored[i] != name[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

Replacement findNamedReference(const char *name, size_t length, uint32_t hash) {
    constexpr size_t kMask = kNamedReferenceSlotCount - 1;
    static_assert((kNamedReferenceSlotCount & kMask) == 0, "the slot count is a power of two");
    for (size_t slot = hash & kMask;; slot = (slot + 1) & kMask) {
        const uint16_t entry = kNamedReferenceSlots[slot];
        if (entry == 0) {
            return {nullptr, 0};
        }
        const NamedReferenceRecord &record = kNamedReferences[entry - 1];
        const char *stored = kNamedReferenceBytes + record.offset;
        if (record.nameLength == length && sameName(stored, name, length)) {
            return {stored + length, record.valueLength};
        }
    }
}

} // namespace torv::text
