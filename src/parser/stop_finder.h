// Finding the next stop byte of a scanning state: sixteen bytes per step with SSE2 where the target
// has it, one at a time elsewhere. The set is known when the library is compiled, so every compare
// is against a constant.
#pragma once

#include "byte_set.h"
#include "inline_always.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv::parser {

namespace stop_finding {

inline constexpr uint8_t kLowCeiling = 0x20;

// A set that holds every blank is compared with all bytes up to the ceiling at once, which
// finds its blanks and now and then a control byte that the set then tells apart; its other
// bytes are compared one by one.
template <typename Stops>
struct Plan {
    static constexpr bool kWithLow = Stops::kSet.with(kBlanks) == Stops::kSet;
    static constexpr ByteSet comparedOneByOne() {
        ByteSet bytes{};
        for (uint32_t byte = kWithLow ? kLowCeiling + 1 : 0; byte < 256; ++byte) {
            bytes = Stops::kSet.has(static_cast<uint8_t>(byte))
                        ? bytes.with(static_cast<uint8_t>(byte))
                        : bytes;
        }
        return bytes;
    }
    static constexpr size_t kCount = comparedOneByOne().count();
    static constexpr std::array<uint8_t, kCount> kMembers = membersOf<kCount>(comparedOneByOne());
};

#if defined(__SSE2__)
// One bit per byte of the sixteen at at that may be in the set.
template <typename Stops, size_t... I>
TORV_INLINE_ALWAYS unsigned candidatesAt(const uint8_t *at, std::index_sequence<I...>) {
    using P = Plan<Stops>;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    __m128i hits = _mm_setzero_si128();
    if constexpr (P::kWithLow) {
        // An unsigned byte is at most the ceiling when the smaller of both is the byte.
        const __m128i ceiling = _mm_set1_epi8(static_cast<char>(kLowCeiling));
        hits = _mm_cmpeq_epi8(_mm_min_epu8(block, ceiling), block);
    }
    ((hits = _mm_or_si128(hits,
                          _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(P::kMembers[I]))))),
     ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

template <typename Stops>
TORV_INLINE_ALWAYS unsigned candidatesAt(const uint8_t *at) {
    return candidatesAt<Stops>(at, std::make_index_sequence<Plan<Stops>::kCount>{});
}
#endif

} // namespace stop_finding

// The first byte in [at, end) that is in Stops::kSet, or end. chunkBegin is where the readable
// bytes begin: a search that ends within the last sixteen bytes reads them as one block when the
// chunk is that long. A set of every byte finds at itself; a set of many bytes is tested byte by
// byte, as the bytes then mostly stop the search at once. ProbeFirst: the first byte is tested on
// its own before any block, for searches that mostly end there.
template <typename Stops, bool ProbeFirst = false>
TORV_INLINE_ALWAYS const uint8_t *findStop(const uint8_t *at, const uint8_t *end,
                                           const uint8_t *chunkBegin) {
    using Plan = stop_finding::Plan<Stops>;
    constexpr size_t kSize = Stops::kSet.count();
    if constexpr (ProbeFirst && kSize != 256) {
        if (at == end || Stops::kSet.has(*at)) {
            return at;
        }
    }
    if constexpr (kSize == 256) {
        return at;
    } else if constexpr (Plan::kCount > 8) {
        (void)chunkBegin;
        while (at < end && !Stops::kSet.has(*at)) {
            ++at;
        }
        return at;
    } else {
        static_assert(kSize > 0, "a state stops somewhere");
#if defined(__SSE2__)
        while (end - at >= 16) {
            const unsigned found = stop_finding::candidatesAt<Stops>(at);
            if (found != 0) {
                const uint8_t *stop = at + std::countr_zero(found);
                if (!Plan::kWithLow || Stops::kSet.has(*stop)) {
                    return stop;
                }
                at = stop + 1;
                continue;
            }
            at += 16;
            // One stop byte (content, quoted values, comments) may be far away: past the first
            // sixteen bytes, the C library's search, with the widest compares the machine has.
            if constexpr (kSize == 1) {
                const void *stop =
                    std::memchr(at, Plan::kMembers[0], static_cast<size_t>(end - at));
                return stop != nullptr ? static_cast<const uint8_t *>(stop) : end;
            }
        }
        while (at != end && end - chunkBegin >= 16) {
            const unsigned found = stop_finding::candidatesAt<Stops>(end - 16) >> (16 - (end - at));
            if (found == 0) {
                return end;
            }
            const uint8_t *stop = at + std::countr_zero(found);
            if (!Plan::kWithLow || Stops::kSet.has(*stop)) {
                return stop;
            }
            at = stop + 1;
        }
#else
        (void)chunkBegin;
#endif
        while (at < end && !Stops::kSet.has(*at)) {
            ++at;
        }
        return at;
    }
}

} // namespace torv::parser
