// The searches for one byte with the wide compares, each function compiled for its own
// instruction set.
#include "block_compare.h"

#include <bit>

#if TORV_X86_TARGETS
#include <immintrin.h>

namespace torv::parser {

// The stride narrows as the range shrinks, 64 bytes, then 32, then one, so that no load passes
// end: 100 bytes without a match take one round of each wide loop and four single steps. Gives the
// first match, or end when there is none.
__attribute__((target("avx2,bmi"))) const uint8_t *findByteAvx2(const uint8_t *at,
                                                                const uint8_t *end, uint8_t byte) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
    while (end - at >= 64) {
        const __m256i low =
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), wanted);
        const __m256i high = _mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 32)), wanted);
        // Bit i stands for at[i], so the lowest set bit is the first match: byte 3 of high becomes
        // bit 35. The cast to unsigned keeps a set top bit of the low mask from spreading over the
        // upper half.
        const uint64_t found =
            static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
            static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
        if (found != 0) {
            return at + std::countr_zero(found);
        }
        at += 64;
    }
    while (end - at >= 32) {
        const uint32_t found = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), wanted)));
        if (found != 0) {
            return at + std::countr_zero(found);
        }
        at += 32;
    }
    while (at < end && *at != byte) {
        ++at;
    }
    return at;
}

__attribute__((target("avx512f,avx512bw,bmi,bmi2"))) const uint8_t *
findByteAvx512(const uint8_t *at, const uint8_t *end, uint8_t byte) {
    const __m512i wanted = _mm512_set1_epi8(static_cast<char>(byte));
    while (end - at >= 64) {
        const uint64_t found = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), wanted);
        if (found != 0) {
            return at + std::countr_zero(found);
        }
        at += 64;
    }
    if (at == end) {
        return end;
    }
    // The rest, loaded under a mask that reads no byte past the end.
    const __mmask64 present = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(end - at));
    // With 5 bytes left, present is 0b11111. The compare needs the mask too: the lanes that the
    // load filled with zeros would otherwise match when the wanted byte is 0.
    const uint64_t found =
        _mm512_mask_cmpeq_epi8_mask(present, _mm512_maskz_loadu_epi8(present, at), wanted);
    return found != 0 ? at + std::countr_zero(found) : end;
}

} // namespace torv::parser

#endif
