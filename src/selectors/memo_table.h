// What one matching run remembers: a value per (node, feature), in an open-addressing table on
// malloc. Features are numbered by the compiler (see program.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace torv::selectors {

class MemoTable {
  public:
    MemoTable() = default;
    MemoTable(const MemoTable &) = delete;
    MemoTable &operator=(const MemoTable &) = delete;
    ~MemoTable();

    // Whether a value is remembered for the pair; it goes to value.
    bool find(const void *node, uint32_t feature, uint64_t &value) const;
    // Remembers (or replaces) the value; false when memory ran short.
    bool store(const void *node, uint32_t feature, uint64_t value);

  private:
    struct Slot {
        const void *node; // null: empty
        uint64_t value;
        uint32_t feature;
    };

    size_t slotOf(const void *node, uint32_t feature) const;
    bool grow();

    Slot *slots_ = nullptr;
    size_t mask_ = 0; // capacity - 1
    size_t used_ = 0;
};

} // namespace torv::selectors
