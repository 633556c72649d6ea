// The widest byte compares the scanners use, chosen once at run time from what the processor and
// the operating system offer: the library is built for the baseline of its target and carries the
// wider paths beside it, so one build runs everywhere and uses what each machine has.
#pragma once

#include <cstdint>

namespace torv::parser {

enum class SimdLevel : uint8_t {
    kScalar, // one byte at a time
    kSse2,   // sixteen bytes per compare
    kAvx2,   // thirty-two
    kAvx512, // sixty-four, into mask registers
};

// The level the scanners use: the widest the machine offers, unless a test asked for less. The
// first call finds it out; every call after it is one atomic load.
SimdLevel simdLevel();

// The widest level this build carries and this machine runs.
SimdLevel widestSimdLevel();

// For tests: the scanners use at most this level (and at most the widest) from now on, in every
// thread. Returns the level now in use.
SimdLevel limitSimdLevel(SimdLevel level);

} // namespace torv::parser
