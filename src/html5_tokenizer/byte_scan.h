// The searches that carry the tokenizer over runs of text, attribute values, comments and raw
// text: the first byte that is one of a few ASCII stop bytes, or any byte from 0x80 up (the
// start of a character that is checked as UTF-8), sixteen bytes per compare with SSE2.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TORV_HTML5_SSE2 1
#else
#define TORV_HTML5_SSE2 0
#endif

namespace torv::html5 {

template <uint8_t... Stops>
inline bool isStopOrHigh(uint8_t byte) {
    return byte >= 0x80 || ((byte == Stops) || ...);
}

// The first byte in [at, end) that is one of Stops or at least 0x80, or end.
template <uint8_t... Stops>
inline const uint8_t *findStopOrHigh(const uint8_t *at, const uint8_t *end) {
#if TORV_HTML5_SSE2
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i hits = _mm_setzero_si128();
        ((hits =
              _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(Stops))))),
         ...);
        // The high bit of each byte counts as a hit of its own.
        const uint32_t found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(hits, block)));
        if (found != 0) {
            return at + std::countr_zero(found);
        }
        at += 16;
    }
#endif
    while (at < end && !isStopOrHigh<Stops...>(*at)) {
        ++at;
    }
    return at;
}

} // namespace torv::html5
