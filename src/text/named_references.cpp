/*
 * Looks a name up by linear probing: it steps from the slot of the hash's low bits, wrapping
 * round, until length and bytes match or a slot is empty.
 */
#include "named_references.h"

#include <cstring>

namespace torv::text {

Replacement findNamedReference(const char *name, size_t length, uint32_t hash) {
    constexpr size_t kMask = kNamedReferenceSlotCount - 1;
    static_assert((kNamedReferenceSlotCount & kMask) == 0, "the slot count is a power of two");
    for (size_t slot = hash & kMask;; slot = (slot + 1) & kMask) {
        const uint16_t entry = kNamedReferenceSlots[slot];
        // Entries count from 1, so 0 marks an empty slot; the search for an unknown name ends only
        // here, so the table must keep one.
        if (entry == 0) {
            return {nullptr, 0};
        }
        const NamedReferenceRecord &record = kNamedReferences[entry - 1];
        const char *stored = kNamedReferenceBytes + record.offset;
        if (record.nameLength == length && memcmp(stored, name, length) == 0) {
            return {stored + length, record.valueLength};
        }
    }
}

} // namespace torv::text
