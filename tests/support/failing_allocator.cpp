/*
 * Defines the C allocation functions on top of glibc's __libc_ entry points, so that the real work
 * does not come back into these replacements. An allocation request first counts down toward the
 * chosen failure; blocks handed out and released then move the live count. The counters are atomic
 * because the whole program shares them, whichever thread allocates.
 */
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <torv/dom.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);
}

namespace {

std::atomic<long> attemptsUntilFailure{0}; // 0: disarmed
std::atomic<bool> failed{false};
std::atomic<long> live{0};

bool shouldFail() {
    if (attemptsUntilFailure.load(std::memory_order_relaxed) <= 0) {
        return false;
    }
    // fetch_sub gives the value before the subtraction: with n = 3 the calls see 3, 2 and 1, and
    // the third fails. The counter is then 0, which lets later calls through.
    if (attemptsUntilFailure.fetch_sub(1, std::memory_order_relaxed) == 1) {
        failed = true;
        return true;
    }
    return false;
}

void *counted(void *block) {
    if (block != nullptr) {
        live.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

} // namespace

extern "C" {

void *malloc(size_t size) {
    return shouldFail() ? nullptr : counted(__libc_malloc(size));
}

void *calloc(size_t count, size_t size) {
    return shouldFail() ? nullptr : counted(__libc_calloc(count, size));
}

void *realloc(void *block, size_t size) {
    if (block == nullptr) {
        return malloc(size);
    }
    if (size == 0) {
        free(block);
        return nullptr;
    }
    // A resized block is still one block, so live does not change. On failure the old block stays
    // valid and still belongs to the caller.
    return shouldFail() ? nullptr : __libc_realloc(block, size);
}

void free(void *block) {
    if (block != nullptr) {
        live.fetch_sub(1, std::memory_order_relaxed);
        __libc_free(block);
    }
}

} // extern "C"

namespace torv_test {

void FailingAllocator::failAllocation(long n) {
    // Cleared before arming, so that a failure on another thread right after arming is not wiped
    // out.
    failed = false;
    attemptsUntilFailure = n;
}

void FailingAllocator::disarm() {
    attemptsUntilFailure = 0;
}

bool FailingAllocator::failureHappened() {
    return failed;
}

long FailingAllocator::liveBlocks() {
    // The blocks the library keeps for its next documents are held, not lost.
    domReleaseCachedMemory();
    return live;
}

} // namespace torv_test
