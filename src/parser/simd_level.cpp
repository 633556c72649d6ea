// Which byte compares the machine runs: the processor's feature bits (cpuid) and whether the
// operating system saves the wider registers on a task switch (xgetbv).
#include "simd_level.h"

#include "block_compare.h"

#include <atomic>

#if TORV_X86_TARGETS
#include <cpuid.h>
#endif

namespace torv::parser {
namespace {

// Not yet found out. Every thread that finds it out finds the same level, so a race between two
// first calls only stores the same value twice.
constexpr uint8_t kUnknown = UINT8_MAX;

constinit std::atomic<uint8_t> chosenLevel{kUnknown};

#if TORV_X86_TARGETS

constexpr unsigned kOsxsave = 1U << 27; // cpuid 1, ecx
constexpr unsigned kAvx = 1U << 28;     // cpuid 1, ecx
constexpr unsigned kBmi1 = 1U << 3;     // cpuid 7, ebx
constexpr unsigned kAvx2 = 1U << 5;
constexpr unsigned kBmi2 = 1U << 8;
constexpr unsigned kAvx512f = 1U << 16;
constexpr unsigned kAvx512bw = 1U << 30;
constexpr unsigned kAvx512vl = 1U << 31;
// Register state the operating system saves (XCR0): SSE and AVX; the mask registers and the upper
// halves and upper sixteen of the ZMM registers.
constexpr uint64_t kAvxState = 0x6;
constexpr uint64_t kAvx512State = 0xe0;

uint64_t savedRegisterState() {
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

bool hasAll(unsigned bits, unsigned wanted) {
    return (bits & wanted) == wanted;
}

SimdLevel machineLevel() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || !hasAll(ecx, kOsxsave | kAvx)) {
        return SimdLevel::kSse2;
    }
    const uint64_t state = savedRegisterState();
    if ((state & kAvxState) != kAvxState || __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 ||
        !hasAll(ebx, kAvx2 | kBmi1 | kBmi2)) {
        return SimdLevel::kSse2;
    }
    if ((state & kAvx512State) != kAvx512State || !hasAll(ebx, kAvx512f | kAvx512bw | kAvx512vl)) {
        return SimdLevel::kAvx2;
    }
    return SimdLevel::kAvx512;
}

#else

SimdLevel machineLevel() {
    return TORV_HAS_SSE2 ? SimdLevel::kSse2 : SimdLevel::kScalar;
}

#endif

} // namespace

SimdLevel widestSimdLevel() {
    return machineLevel();
}

SimdLevel simdLevel() {
    const uint8_t level = chosenLevel.load(std::memory_order_relaxed);
    if (level != kUnknown) [[likely]] {
        return static_cast<SimdLevel>(level);
    }
    const SimdLevel widest = widestSimdLevel();
    chosenLevel.store(static_cast<uint8_t>(widest), std::memory_order_relaxed);
    return widest;
}

SimdLevel limitSimdLevel(SimdLevel level) {
    const SimdLevel widest = widestSimdLevel();
    const SimdLevel used = level < widest ? level : widest;
    chosenLevel.store(static_cast<uint8_t>(used), std::memory_order_relaxed);
    return used;
}

} // namespace torv::parser
