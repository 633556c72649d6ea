// Heap in use by the process, for the bytes a finished tree holds.
#pragma once

#include <cstddef>

namespace torvbench {

// True when heapInUse measures: glibc's malloc with mallinfo2.
bool heapMeasurable();

// Bytes of the malloc heap in use: small blocks plus blocks that malloc maps on their own.
size_t heapInUse();

// Puts malloc in the steady state of a long-running process, the same for every library: freed
// memory stays with malloc instead of going back to the kernel, and blocks below 32 MiB come from
// the heap. With glibc's defaults a tree's time depends on the heap's history: whether the last
// destroyed tree was trimmed away decides whether the next one pays first-touch page faults.
void keepFreedMemory();

// Resident set size of the process now, and its peak so far, in bytes.
size_t residentNow();
size_t residentPeak();

} // namespace torvbench
