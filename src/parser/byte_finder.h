// Finding the next of a few chosen bytes in a run: sixteen bytes per step with SSE2 where the
// target has it, one at a time elsewhere.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv::parser {

// The first byte in [at, end) equal to one of Count bytes, or end. Each byte comes as a pattern of
// sixteen copies of itself, aligned to sixteen bytes.
template <int Count>
const uint8_t *findAnyOf(const uint8_t *at, const uint8_t *end, const uint8_t (*patterns)[16]) {
#if defined(__SSE2__)
    __m128i wanted[Count];
    for (int i = 0; i < Count; ++i) {
        wanted[i] = _mm_load_si128(reinterpret_cast<const __m128i *>(patterns[i]));
    }
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i hits = _mm_cmpeq_epi8(block, wanted[0]);
        for (int i = 1; i < Count; ++i) {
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
        for (int i = 0; i < Count; ++i) {
            if (*at == patterns[i][0]) {
                return at;
            }
        }
    }
    return end;
}

} // namespace torv::parser
