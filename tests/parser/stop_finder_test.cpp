// The search for a state's next stop byte with every width of byte compares the machine has:
// whatever the width, it finds the first stop byte at or after the start, also among control
// bytes that share a block compare with the blanks, at every distance from a block's edge and
// from the chunk's end, and reads no byte outside the chunk.
#include "parser/shipped_grammar.h"
#include "parser/simd_level.h"
#include "parser/stop_finder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

namespace grammar = torv::parser::grammar;
using torv::parser::ByteSet;
using torv::parser::SimdLevel;

template <typename State, uint32_t Mode>
struct StopsOf {
    static constexpr ByteSet kSet = State::stopsIn(Mode);
};

// The first byte of [at, end) in the set, one at a time.
const uint8_t *firstIn(const ByteSet &set, const uint8_t *at, const uint8_t *end) {
    while (at < end && !set.has(*at)) {
        ++at;
    }
    return at;
}

// Chunks made mostly of the bytes the sets hold, the control bytes below the blanks among them;
// each chunk gets a block of its own, so that a read past its end is a read past the block.
std::vector<std::vector<uint8_t>> chunks() {
    static const char kBytes[] = "<>/!-=\"' \t\n\r\v\f\x01\x1f\x20\x21\x7f\x80\xff";
    std::mt19937 random(17);
    std::vector<std::vector<uint8_t>> made;
    for (size_t length = 0; length < 300; length += 1 + length / 16) {
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<uint8_t> chunk(length);
            for (uint8_t &byte : chunk) {
                const uint32_t pick = random() % 100;
                byte = pick < (variant == 0 ? 2u : 25u)
                           ? static_cast<uint8_t>(kBytes[random() % (sizeof kBytes - 1)])
                           : static_cast<uint8_t>('a' + pick % 26);
            }
            made.push_back(chunk);
        }
    }
    return made;
}

template <typename Stops, typename Blocks, bool ProbeFirst>
void expectFindsAsOneByOne(const std::vector<std::vector<uint8_t>> &all, const char *width) {
    for (const std::vector<uint8_t> &bytes : all) {
        auto *chunk = new uint8_t[bytes.size() + 1]; // null-safe for an empty chunk
        std::copy(bytes.begin(), bytes.end(), chunk);
        const uint8_t *end = chunk + bytes.size();
        for (const uint8_t *at = chunk; at <= end; ++at) {
            const uint8_t *found =
                torv::parser::findStop<Stops, Blocks, ProbeFirst>(at, end, chunk);
            ASSERT_EQ(found - chunk, firstIn(Stops::kSet, at, end) - chunk)
                << width << ", chunk of " << bytes.size() << " from " << at - chunk;
        }
        delete[] chunk;
    }
}

template <typename Blocks>
void expectEveryStateFinds(const char *width) {
    const std::vector<std::vector<uint8_t>> all = chunks();
    expectFindsAsOneByOne<StopsOf<grammar::Content, 0>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 1>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 2>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 3>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 4>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 5>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Attributes, 1>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Attributes, 2>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Value, 0>, Blocks, true>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Quoted, 0>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Quoted, 1>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Comment, 0>, Blocks, false>(all, width);
    expectFindsAsOneByOne<StopsOf<grammar::Comment, 2>, Blocks, false>(all, width);
}

bool machineHas(SimdLevel level) {
    return torv::parser::widestSimdLevel() >= level;
}

TEST(StopFinder, OneByteAtATime) {
    expectEveryStateFinds<torv::parser::ScalarBlocks>("scalar");
}

#if TORV_HAS_SSE2
TEST(StopFinder, SixteenBytesAtATime) {
    expectEveryStateFinds<torv::parser::Sse2Blocks>("sse2");
}
#endif

#if TORV_X86_TARGETS
TEST(StopFinder, ThirtyTwoBytesAtATime) {
    if (!machineHas(SimdLevel::kAvx2)) {
        GTEST_SKIP() << "no AVX2 on this machine";
    }
    expectEveryStateFinds<torv::parser::Avx2Blocks>("avx2");
}

TEST(StopFinder, SixtyFourBytesAtATime) {
    if (!machineHas(SimdLevel::kAvx512)) {
        GTEST_SKIP() << "no AVX-512 on this machine";
    }
    expectEveryStateFinds<torv::parser::Avx512Blocks>("avx512");
}
#endif

} // namespace
