// Reading a large tree in document order is bound by memory.
#pragma once

#include <cstdint>

namespace torv::selectors {

// Builders lay a tree out in document order: records upwards, a few dozen to a 4 KiB chunk, their
// strings downwards from the other end of the block. A walk over a large tree is bound by memory,
// so it asks for the records some hundred nodes ahead, and for the names a little below this
// one, while it reads these; that roughly halves its time. Prefetching is only a hint: it never
// faults, whatever the address, and a tree laid out otherwise only loses the gain.
constexpr intptr_t kRecordsAhead = 16384;
constexpr intptr_t kNamesAhead = -2048;

inline void prefetchAt(const void *address, intptr_t distance) {
    __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(address) +
                                                      static_cast<uintptr_t>(distance)));
}

} // namespace torv::selectors
