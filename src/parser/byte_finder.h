// Finding the next of a few chosen bytes in a run: sixteen bytes per step with SSE2 where the
// target has it, one at a time elsewhere.
#pragma once

#include "inline_always.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv::parser {

// The first byte in [at, end) equal to one of Count bytes or, when WithLow, at most LowCeiling;
// end when there is none. Each byte to compare comes as a pattern of sixteen copies of itself,
// aligned to sixteen bytes.
template <int Count, bool WithLow, uint8_t LowCeiling>
TORV_INLINE_ALWAYS const uint8_t *findStop(const uint8_t *at, const uint8_t *end,
                                           const uint8_t (*patterns)[16]) {
    // One stop byte (content, quoted values, comments) may be far away: past the first sixteen
    // bytes, the C library's search, with the widest compares the machine has, takes over.
    constexpr bool kLongRunsLikely = Count == 1 && !WithLow;
#if defined(__SSE2__)
    __m128i wanted[Count > 0 ? Count : 1];
    for (int i = 0; i < Count; ++i) {
        wanted[i] = _mm_load_si128(reinterpret_cast<const __m128i *>(patterns[i]));
    }
    const __m128i ceiling = _mm_set1_epi8(static_cast<char>(LowCeiling));
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        // An unsigned byte is at most the ceiling when the smaller of both is the byte.
        __m128i hits =
            WithLow ? _mm_cmpeq_epi8(_mm_min_epu8(block, ceiling), block) : _mm_setzero_si128();
        for (int i = 0; i < Count; ++i) {
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, wanted[i]));
        }
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return at + std::countr_zero(mask);
        }
        at += 16;
        if (kLongRunsLikely) {
            break;
        }
    }
#endif
    if (kLongRunsLikely) {
        const void *found = std::memchr(at, patterns[0][0], static_cast<size_t>(end - at));
        return found != nullptr ? static_cast<const uint8_t *>(found) : end;
    }
    for (; at < end; ++at) {
        if (WithLow && *at <= LowCeiling) {
            return at;
        }
        for (int i = 0; i < Count; ++i) {
            if (*at == patterns[i][0]) {
                return at;
            }
        }
    }
    return end;
}

} // namespace torv::parser
