// Finding the next stop byte of a scanning state: sixteen bytes per step with SSE2 where the target
// has it, one at a time elsewhere or when the scan is told to; a search for a single byte that
// goes past its first block goes on with the widest compares the machine has. The set is known
// when the library is compiled, so every compare is against a constant.
#pragma once

#include "block_compare.h"
#include "byte_set.h"
#include "inline_always.h"
#include "simd_level.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace torv::parser {

namespace stop_finding {

// The rest of a search for one byte, at the width the level allows.
TORV_INLINE_ALWAYS const uint8_t *findByte(const uint8_t *at, const uint8_t *end, uint8_t byte,
                                           SimdLevel level) {
#if TORV_X86_TARGETS
    if (level == SimdLevel::kAvx512) {
        return findByteAvx512(at, end, byte);
    }
    if (level == SimdLevel::kAvx2) {
        return findByteAvx2(at, end, byte);
    }
#else
    (void)level;
#endif
    // The C library's search, with the widest compares it knows.
    const void *stop = std::memchr(at, byte, static_cast<size_t>(end - at));
    return stop != nullptr ? static_cast<const uint8_t *>(stop) : end;
}

} // namespace stop_finding

// The first byte in [at, end) that is in Stops::kSet, or end. chunkBegin is where the readable
// bytes begin: a search that ends within the last block reads the block that ends with the chunk
// when the chunk is that long. A set of every byte finds at itself; a set of many bytes is tested
// byte by byte, as the bytes then mostly stop the search at once. ProbeFirst: the first byte is
// tested on its own before any block, for searches that mostly end there. The level says which
// compares the search may use.
template <typename Stops, bool ProbeFirst = false>
TORV_INLINE_ALWAYS const uint8_t *findStop(const uint8_t *at, const uint8_t *end,
                                           const uint8_t *chunkBegin, SimdLevel level) {
    using Plan = block_compare::Plan<Stops>;
    constexpr size_t kSize = Stops::kSet.count();
    if constexpr (ProbeFirst && kSize != 256) {
        if (at == end || Stops::kSet.has(*at)) {
            return at;
        }
    }
    if constexpr (kSize == 256) {
        return at;
    } else {
        static_assert(kSize > 0, "a state stops somewhere");
#if TORV_HAS_SSE2
        constexpr size_t kWidth = Sse2Blocks::kWidth;
        if (Plan::kCount <= 8 && level != SimdLevel::kScalar) {
            while (static_cast<size_t>(end - at) >= kWidth) {
                const uint32_t found = Sse2Blocks::candidatesAt<Stops>(at);
                if (found != 0) {
                    const uint8_t *stop = at + std::countr_zero(found);
                    if (!Plan::kWithLow || Stops::kSet.has(*stop)) {
                        return stop;
                    }
                    at = stop + 1;
                    continue;
                }
                at += kWidth;
                // One stop byte (content, quoted values, comments) may be far away.
                if constexpr (kSize == 1) {
                    return stop_finding::findByte(at, end, Plan::kMembers[0], level);
                }
            }
            while (at != end && static_cast<size_t>(end - chunkBegin) >= kWidth) {
                const size_t rest = static_cast<size_t>(end - at);
                const uint32_t found =
                    Sse2Blocks::candidatesAt<Stops>(end - kWidth) >> (kWidth - rest);
                if (found == 0) {
                    return end;
                }
                const uint8_t *stop = at + std::countr_zero(found);
                if (!Plan::kWithLow || Stops::kSet.has(*stop)) {
                    return stop;
                }
                at = stop + 1;
            }
        }
#else
        (void)chunkBegin;
        (void)level;
#endif
        while (at < end && !Stops::kSet.has(*at)) {
            ++at;
        }
        return at;
    }
}

} // namespace torv::parser
