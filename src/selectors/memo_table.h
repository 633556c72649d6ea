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

#ifdef TORV_COUNT_MATCH_STEPS
    // Lookups and stores so far, and the slots they looked at, for the tests that measure how
    // well the table spreads its entries.
    uint64_t lookups() const {
        return lookups_;
    }
    uint64_t probes() const {
        return probes_;
    }
#endif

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
#ifdef TORV_COUNT_MATCH_STEPS
    mutable uint64_t lookups_ = 0;
    mutable uint64_t probes_ = 0;
    void countLookup() const {
        ++lookups_;
    }
    void countProbe() const {
        ++probes_;
    }
#else
    void countLookup() const {}
    void countProbe() const {}
#endif
};

} // namespace torv::selectors
