// Byte compares over whole blocks. Sixteen bytes at a time with SSE2, inline, for every search of
// a stop byte; and, for the searches of one byte that a long run of text or a long value makes,
// thirty-two or sixty-four bytes at a time with AVX2 or AVX-512 in functions of their own, which
// carry their instruction set themselves, so the library needs no build flag beyond its target's
// baseline and runs them only on a machine that has them (simd_level.h).
#pragma once

#include "byte_set.h"
#include "inline_always.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TORV_X86_TARGETS 1
#else
#define TORV_X86_TARGETS 0
#endif

#if defined(__SSE2__)
#define TORV_HAS_SSE2 1
#include <emmintrin.h>
#else
#define TORV_HAS_SSE2 0
#endif

namespace torv::parser {

namespace block_compare {

inline constexpr uint8_t kLowCeiling = 0x20;

// A set that holds every blank is compared with all bytes up to the ceiling at once, which finds
// its blanks and now and then a control byte that the set then tells apart; its other bytes are
// compared one by one.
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

} // namespace block_compare

#if TORV_HAS_SSE2
struct Sse2Blocks {
    static constexpr size_t kWidth = 16;

    // One bit per byte of the block at `at` that may be in the set.
    template <typename Stops>
    TORV_INLINE_ALWAYS static uint32_t candidatesAt(const uint8_t *at) {
        return candidates<Stops>(at,
                                 std::make_index_sequence<block_compare::Plan<Stops>::kCount>{});
    }

  private:
    template <typename Stops, size_t... I>
    TORV_INLINE_ALWAYS static uint32_t candidates(const uint8_t *at, std::index_sequence<I...>) {
        using P = block_compare::Plan<Stops>;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i hits = _mm_setzero_si128();
        if constexpr (P::kWithLow) {
            // An unsigned byte is at most the ceiling when the smaller of both is the byte.
            const __m128i ceiling = _mm_set1_epi8(static_cast<char>(block_compare::kLowCeiling));
            hits = _mm_cmpeq_epi8(_mm_min_epu8(block, ceiling), block);
        }
        ((hits = _mm_or_si128(
              hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(P::kMembers[I]))))),
         ...);
        return static_cast<uint32_t>(_mm_movemask_epi8(hits));
    }
};
#endif

#if TORV_X86_TARGETS
// The first byte equal to `byte` in [at, end), or end, thirty-two bytes at a time; reads nothing
// outside the range. Only for a machine with AVX2.
const uint8_t *findByteAvx2(const uint8_t *at, const uint8_t *end, uint8_t byte);

// The same, sixty-four bytes at a time. Only for a machine with AVX-512 (F and BW).
const uint8_t *findByteAvx512(const uint8_t *at, const uint8_t *end, uint8_t byte);
#endif

} // namespace torv::parser
