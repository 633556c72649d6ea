// The lengths of the strings the serializer writes, measured inline: the record holds none, and
// the names and values it writes are mostly a few bytes long, for which a call to strlen costs
// more than the measuring. With SSE2 the first 16 bytes are compared at once when they lie in
// the string's page: reading the bytes after the string's end there cannot fault, and they are
// masked off. AddressSanitizer is told not to look at those reads, which may go past the string
// by design, as it would at the C library's own strlen.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__clang__) || defined(__GNUC__)
#define TORV_READS_AROUND_STRINGS __attribute__((no_sanitize_address))
#else
#define TORV_READS_AROUND_STRINGS
#endif

namespace torv::dom {

#if defined(__SSE2__)

namespace measure_detail {

// Whether the 16 bytes from text lie in its page.
inline bool blockFitsPage(const char *text) {
    return (reinterpret_cast<uintptr_t>(text) & 4095) <= 4096 - 16;
}

// The bits of the 16 bytes from text that equal the byte of `wanted`.
TORV_READS_AROUND_STRINGS inline uint32_t matchesIn(const char *text, __m128i wanted) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
}

} // namespace measure_detail

// strlen(text). A string that does not end within 16 bytes, or lies too near the end of its
// page, is measured by the C library, whose wide compares take long texts faster.
TORV_READS_AROUND_STRINGS inline size_t measuredLength(const char *text) {
    using namespace measure_detail;
    if (blockFitsPage(text)) {
        const uint32_t ends = matchesIn(text, _mm_setzero_si128());
        if (ends != 0) {
            return static_cast<size_t>(std::countr_zero(ends));
        }
    }
    return std::strlen(text);
}

// strlen(text), and whether the string holds the byte `wanted` (not zero): *holds is set when
// it does, and left alone when it does not.
TORV_READS_AROUND_STRINGS inline size_t measuredLength(const char *text, char wanted, bool *holds) {
    using namespace measure_detail;
    if (blockFitsPage(text)) {
        const uint32_t ends = matchesIn(text, _mm_setzero_si128());
        if (ends != 0) {
            const uint32_t before = (ends & (0U - ends)) - 1; // the bits below the first end
            if ((matchesIn(text, _mm_set1_epi8(wanted)) & before) != 0) {
                *holds = true;
            }
            return static_cast<size_t>(std::countr_zero(ends));
        }
    }
    const size_t length = std::strlen(text);
    if (std::memchr(text, wanted, length) != nullptr) {
        *holds = true;
    }
    return length;
}

#else

inline size_t measuredLength(const char *text) {
    return std::strlen(text);
}

inline size_t measuredLength(const char *text, char wanted, bool *holds) {
    const size_t length = std::strlen(text);
    if (std::memchr(text, wanted, length) != nullptr) {
        *holds = true;
    }
    return length;
}

#endif

} // namespace torv::dom
