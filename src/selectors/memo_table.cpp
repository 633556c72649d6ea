#include "memo_table.h"

#include <cstdlib>

namespace torv::selectors {

MemoTable::~MemoTable() {
    free(slots_);
}

// Nodes near each other in memory (a builder lays a tree out in document order) go to slots
// near each other, so a walk over neighbouring nodes touches few cache lines: the 1 KiB block of
// the address (and the feature) picks any slot, and the place within the block is added to it.
// Blocks stay small, and start anywhere, since the records of many blocks sit at the same
// offsets: blocks whose slots overlap collide record by record, and their clusters grow with
// the block (whole pages at multiples of 256 slots made some probes dozens of times longer).
size_t MemoTable::slotOf(const void *node, uint32_t feature) const {
    const uint64_t address = reinterpret_cast<uintptr_t>(node);
    uint64_t block = (address >> 10) ^ (uint64_t{feature} * 0x9E3779B97F4A7C15ULL);
    block *= 0xBF58476D1CE4E5B9ULL;
    block ^= block >> 29;
    return static_cast<size_t>(block + ((address >> 4) & 0x3F)) & mask_;
}

bool MemoTable::find(const void *node, uint32_t feature, uint64_t &value) const {
    countLookup();
    if (slots_ == nullptr) {
        return false;
    }
    for (size_t at = slotOf(node, feature);; at = (at + 1) & mask_) {
        countProbe();
        const Slot &slot = slots_[at];
        if (slot.node == nullptr) {
            return false;
        }
        if (slot.node == node && slot.feature == feature) {
            value = slot.value;
            return true;
        }
    }
}

bool MemoTable::grow() {
    const size_t capacity = slots_ == nullptr ? 64 : (mask_ + 1) * 2;
    if (capacity > SIZE_MAX / sizeof(Slot)) {
        return false;
    }
    auto *grown = static_cast<Slot *>(calloc(capacity, sizeof(Slot)));
    if (grown == nullptr) {
        return false;
    }
    Slot *old = slots_;
    const size_t oldCapacity = old == nullptr ? 0 : mask_ + 1;
    slots_ = grown;
    mask_ = capacity - 1;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].node != nullptr) {
            size_t at = slotOf(old[i].node, old[i].feature);
            while (slots_[at].node != nullptr) {
                at = (at + 1) & mask_;
            }
            slots_[at] = old[i];
        }
    }
    free(old);
    return true;
}

bool MemoTable::store(const void *node, uint32_t feature, uint64_t value) {
    // At most half full, so probes stay short.
    if ((used_ + 1) * 2 > (slots_ == nullptr ? 0 : mask_ + 1) && !grow()) {
        return false;
    }
    countLookup();
    size_t at = slotOf(node, feature);
    countProbe();
    while (slots_[at].node != nullptr) {
        countProbe();
        if (slots_[at].node == node && slots_[at].feature == feature) {
            slots_[at].value = value;
            return true;
        }
        at = (at + 1) & mask_;
    }
    slots_[at] = Slot{node, value, feature};
    ++used_;
    return true;
}

} // namespace torv::selectors
