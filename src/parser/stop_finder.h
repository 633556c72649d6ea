// Finding the next stop byte of a scanning state: a block of bytes per step with the compares of
// a block policy (block_compare.h), one at a time without one. The set is known when the library
// is compiled, so every compare is against a constant.
#pragma once

#include "block_compare.h"
#include "byte_set.h"
#include "inline_always.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace torv::parser {

// The first byte in [at, end) that is in Stops::kSet, or end. chunkBegin is where the readable
// bytes begin: a search that ends within the last sixteen bytes reads them as one block when the
// chunk is that long. A set of every byte finds at itself; a set of many bytes is tested byte by
// byte, as the bytes then mostly stop the search at once. ProbeFirst: the first byte is tested on
// its own before any block, for searches that mostly end there.
template <typename Stops, typename Blocks, bool ProbeFirst = false>
TORV_INLINE_ALWAYS const uint8_t *findStop(const uint8_t *at, const uint8_t *end,
                                           const uint8_t *chunkBegin) {
    using Plan = block_compare::Plan<Stops>;
    constexpr size_t kSize = Stops::kSet.count();
    constexpr size_t kWidth = Blocks::kWidth;
    if constexpr (ProbeFirst && kSize != 256) {
        if (at == end || Stops::kSet.has(*at)) {
            return at;
        }
    }
    if constexpr (kSize == 256) {
        return at;
    } else if constexpr (Plan::kCount > 8 || kWidth == 0) {
        (void)chunkBegin;
        while (at < end && !Stops::kSet.has(*at)) {
            ++at;
        }
        return at;
    } else {
        static_assert(kSize > 0, "a state stops somewhere");
        while (static_cast<size_t>(end - at) >= kWidth) {
            const uint64_t found = Blocks::template candidatesAt<Stops>(at);
            if (found != 0) {
                const uint8_t *stop = at + std::countr_zero(found);
                if (!Plan::kWithLow || Stops::kSet.has(*stop)) {
                    return stop;
                }
                at = stop + 1;
                continue;
            }
            at += kWidth;
            // One stop byte (content, quoted values, comments) may be far away: past the first
            // block, the C library's search, with the widest compares the machine has.
            if constexpr (kSize == 1) {
                const void *stop =
                    std::memchr(at, Plan::kMembers[0], static_cast<size_t>(end - at));
                return stop != nullptr ? static_cast<const uint8_t *>(stop) : end;
            }
        }
        while (at != end) {
            const size_t rest = static_cast<size_t>(end - at);
            uint64_t found;
            if constexpr (Blocks::kMaskedTail) {
                found = Blocks::template candidatesIn<Stops>(at, rest);
            } else {
                // The block that ends with the rest, when the chunk holds one.
                if (static_cast<size_t>(end - chunkBegin) < kWidth) {
                    break;
                }
                found = Blocks::template candidatesAt<Stops>(end - kWidth) >> (kWidth - rest);
            }
            if (found == 0) {
                return end;
            }
            const uint8_t *stop = at + std::countr_zero(found);
            if (!Plan::kWithLow || Stops::kSet.has(*stop)) {
                return stop;
            }
            at = stop + 1;
        }
        while (at < end && !Stops::kSet.has(*at)) {
            ++at;
        }
        return at;
    }
}

} // namespace torv::parser
