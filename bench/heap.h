// Heap in use by the process, for the bytes a finished tree holds.
#pragma once

#include <cstddef>

namespace torvbench {

// True when heapInUse measures: glibc's malloc with mallinfo2.
bool heapMeasurable();

// Bytes of the malloc heap in use: small blocks plus blocks that malloc maps on their own.
size_t heapInUse();

// Resident set size of the process now, and its peak so far, in bytes.
size_t residentNow();
size_t residentPeak();

} // namespace torvbench
