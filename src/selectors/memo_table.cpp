#include "memo_table.h"

#include <cstdlib>

namespace torv::selectors {

MemoTable::~MemoTable() {
    free(slots_);
}

// Nodes near each other in memory (a builder lays a tree out in document order) go to slots
// near each other, so a walk over neighbouring nodes touches few cache lines: the page of the
// address is scattered, its place within the page kept. Features scatter too.
size_t MemoTable::slotOf(const void *node, uint32_t feature) const {
    const uint64_t address = reinterpret_cast<uintptr_t>(node);
    uint64_t page = (address >> 12) ^ (uint64_t{feature} * 0x9E3779B97F4A7C15ULL);
    page *= 0xBF58476D1CE4E5B9ULL;
    page ^= page >> 29;
    return static_cast<size_t>((page << 8) | ((address >> 4) & 0xFF)) & mask_;
}

bool MemoTable::find(const void *node, uint32_t feature, uint64_t &value) const {
    if (slots_ == nullptr) {
        return false;
    }
    for (size_t at = slotOf(node, feature);; at = (at + 1) & mask_) {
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
    size_t at = slotOf(node, feature);
    while (slots_[at].node != nullptr) {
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
