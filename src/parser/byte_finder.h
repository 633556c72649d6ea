// Finding the next of a few chosen bytes in a run: sixteen bytes per step with SSE2 where the
// target has it, one at a time elsewhere.
#pragma once

#include "inline_always.h"

#include <bit>
#include <cstdint>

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
    }
#endif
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
