// The main of the tests that run at each width of byte compares: --simd=scalar, sse2, avx2 or
// avx512 limits the scanners to it before any test runs. A machine without the width runs the
// tests at its widest, and says so.
#include "parser/simd_level.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using torv::parser::SimdLevel;

constexpr const char *kNames[] = {"scalar", "sse2", "avx2", "avx512"};

bool levelNamed(const char *name, SimdLevel *level) {
    for (size_t at = 0; at < sizeof kNames / sizeof kNames[0]; ++at) {
        if (std::strcmp(name, kNames[at]) == 0) {
            *level = static_cast<SimdLevel>(at);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    SimdLevel wanted = torv::parser::widestSimdLevel();
    for (int at = 1; at < argc; ++at) {
        if (std::strncmp(argv[at], "--simd=", 7) == 0 && !levelNamed(argv[at] + 7, &wanted)) {
            std::fprintf(stderr, "unknown width %s\n", argv[at] + 7);
            return 2;
        }
    }
    const SimdLevel used = torv::parser::limitSimdLevel(wanted);
    if (used != wanted) {
        std::printf("this machine has no %s: the scanners use %s\n",
                    kNames[static_cast<size_t>(wanted)], kNames[static_cast<size_t>(used)]);
    }
    return RUN_ALL_TESTS();
}
