// Byte compares over whole blocks, one policy per width: each tells, for a block of input, which
// of its bytes may belong to a set of stop bytes. The wider policies carry their instruction set
// on their own functions, so the library needs no build flag beyond its target's baseline; a
// scanner compiled for a policy is entered only through a function that carries the same
// instruction set (TORV_SCAN_TARGET_*) and inlines everything into itself (TORV_FLATTEN), and only
// on a machine that has it (simd_level.h).
#pragma once

#include "byte_set.h"
#include "inline_always.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TORV_X86_TARGETS 1
#include <immintrin.h>
#define TORV_SCAN_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#define TORV_SCAN_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2")))
#define TORV_FLATTEN __attribute__((flatten))
#else
#define TORV_X86_TARGETS 0
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#define TORV_FLATTEN
#endif

#if defined(__SSE2__)
#define TORV_HAS_SSE2 1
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

// One byte at a time: no blocks.
struct ScalarBlocks {
    static constexpr size_t kWidth = 0;
};

#if TORV_HAS_SSE2
struct Sse2Blocks {
    static constexpr size_t kWidth = 16;
    static constexpr bool kMaskedTail = false; // a short rest is read as the block ending with it

    // One bit per byte of the block at `at` that may be in the set.
    template <typename Stops>
    TORV_INLINE_ALWAYS static uint64_t candidatesAt(const uint8_t *at) {
        return candidates<Stops>(at,
                                 std::make_index_sequence<block_compare::Plan<Stops>::kCount>{});
    }

  private:
    template <typename Stops, size_t... I>
    TORV_INLINE_ALWAYS static uint64_t candidates(const uint8_t *at, std::index_sequence<I...>) {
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
struct Avx2Blocks {
    static constexpr size_t kWidth = 32;
    static constexpr bool kMaskedTail = false;

    template <typename Stops>
    TORV_SCAN_TARGET_AVX2 static inline uint64_t candidatesAt(const uint8_t *at) {
        return candidates<Stops>(at,
                                 std::make_index_sequence<block_compare::Plan<Stops>::kCount>{});
    }

  private:
    template <typename Stops, size_t... I>
    TORV_SCAN_TARGET_AVX2 static inline uint64_t candidates(const uint8_t *at,
                                                            std::index_sequence<I...>) {
        using P = block_compare::Plan<Stops>;
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
        __m256i hits = _mm256_setzero_si256();
        if constexpr (P::kWithLow) {
            const __m256i ceiling = _mm256_set1_epi8(static_cast<char>(block_compare::kLowCeiling));
            hits = _mm256_cmpeq_epi8(_mm256_min_epu8(block, ceiling), block);
        }
        ((hits = _mm256_or_si256(
              hits, _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(P::kMembers[I]))))),
         ...);
        return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
    }
};

struct Avx512Blocks {
    static constexpr size_t kWidth = 64;
    static constexpr bool kMaskedTail = true; // a short rest is loaded alone, the others masked

    template <typename Stops>
    TORV_SCAN_TARGET_AVX512 static inline uint64_t candidatesAt(const uint8_t *at) {
        return candidatesOf<Stops>(_mm512_loadu_si512(at));
    }

    // The same for the count bytes at `at` (fewer than kWidth); no byte after them is read.
    template <typename Stops>
    TORV_SCAN_TARGET_AVX512 static inline uint64_t candidatesIn(const uint8_t *at, size_t count) {
        const __mmask64 present = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(count));
        return candidatesOf<Stops>(_mm512_maskz_loadu_epi8(present, at)) & present;
    }

  private:
    template <typename Stops>
    TORV_SCAN_TARGET_AVX512 static inline uint64_t candidatesOf(__m512i block) {
        return candidates<Stops>(block,
                                 std::make_index_sequence<block_compare::Plan<Stops>::kCount>{});
    }

    template <typename Stops, size_t... I>
    TORV_SCAN_TARGET_AVX512 static inline uint64_t candidates(__m512i block,
                                                              std::index_sequence<I...>) {
        using P = block_compare::Plan<Stops>;
        __mmask64 hits = 0;
        if constexpr (P::kWithLow) {
            hits = _mm512_cmple_epu8_mask(
                block, _mm512_set1_epi8(static_cast<char>(block_compare::kLowCeiling)));
        }
        ((hits |=
          _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(P::kMembers[I])))),
         ...);
        return hits;
    }
};
#endif

} // namespace torv::parser
