// A malloc replacement for tests: counts live blocks and can make one chosen allocation fail.
// Linked only into test programs built without sanitizers (which bring their own allocator).
#pragma once

#include <cstddef>

namespace torv_test {

class FailingAllocator {
  public:
    // From now on, allocation number n (1 = the next one) returns null; the others succeed.
    static void failAllocation(long n);
    // Stops failing and counting attempts.
    static void disarm();
    // Whether the chosen allocation has been reached (and failed) since failAllocation.
    static bool failureHappened();
    // Blocks allocated and not yet released, over the whole program.
    static long liveBlocks();
};

} // namespace torv_test
