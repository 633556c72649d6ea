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

// Runs attempt with allocation 1, 2, ... failing until one run meets no failure; returns how
// many runs failed. An attempt disarms the allocator before its checks, which allocate. A
// template, not std::function, so that wrapping the attempt allocates nothing.
template <typename Attempt>
int failEachAllocation(const Attempt &attempt) {
    for (long n = 1;; ++n) {
        FailingAllocator::failAllocation(n);
        attempt();
        FailingAllocator::disarm();
        if (!FailingAllocator::failureHappened()) {
            return static_cast<int>(n - 1);
        }
    }
}

} // namespace torv_test
