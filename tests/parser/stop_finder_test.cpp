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

template <typename Stops, bool ProbeFirst>
void expectFindsAsOneByOne(const std::vector<std::vector<uint8_t>> &all, SimdLevel level) {
    for (const std::vector<uint8_t> &bytes : all) {
        auto *chunk = new uint8_t[bytes.size() + 1]; // not null for an empty chunk
        std::copy(bytes.begin(), bytes.end(), chunk);
        const uint8_t *end = chunk + bytes.size();
        for (const uint8_t *at = chunk; at <= end; ++at) {
            const uint8_t *found = torv::parser::findStop<Stops, ProbeFirst>(at, end, chunk, level);
            ASSERT_EQ(found - chunk, firstIn(Stops::kSet, at, end) - chunk)
                << "level " << static_cast<int>(level) << ", chunk of " << bytes.size() << " from "
                << at - chunk;
        }
        delete[] chunk;
    }
}

void expectEveryStateFinds(SimdLevel level) {
    const std::vector<std::vector<uint8_t>> all = chunks();
    expectFindsAsOneByOne<StopsOf<grammar::Content, 0>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 1>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 2>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 3>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 4>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::TagName, 5>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Attributes, 1>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Attributes, 2>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Value, 0>, true>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Quoted, 0>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Quoted, 1>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Comment, 0>, false>(all, level);
    expectFindsAsOneByOne<StopsOf<grammar::Comment, 2>, false>(all, level);
}

bool machineHas(SimdLevel level) {
    return torv::parser::widestSimdLevel() >= level;
}

TEST(StopFinder, OneByteAtATime) {
    expectEveryStateFinds(SimdLevel::kScalar);
}

TEST(StopFinder, SixteenBytesAtATime) {
    expectEveryStateFinds(SimdLevel::kSse2);
}

TEST(StopFinder, ThirtyTwoBytesAtATimeForLongRuns) {
    if (!machineHas(SimdLevel::kAvx2)) {
        GTEST_SKIP() << "no AVX2 on this machine";
    }
    expectEveryStateFinds(SimdLevel::kAvx2);
}

TEST(StopFinder, SixtyFourBytesAtATimeForLongRuns) {
    if (!machineHas(SimdLevel::kAvx512)) {
        GTEST_SKIP() << "no AVX-512 on this machine";
    }
    expectEveryStateFinds(SimdLevel::kAvx512);
}

#if TORV_X86_TARGETS
// The wide searches on their own, at every start and end around their blocks.
TEST(StopFinder, WideSearchesForOneByte) {
    using Search = const uint8_t *(*)(const uint8_t *, const uint8_t *, uint8_t);
    const std::pair<SimdLevel, Search> searches[] = {
        {SimdLevel::kAvx2, torv::parser::findByteAvx2},
        {SimdLevel::kAvx512, torv::parser::findByteAvx512}};
    std::mt19937 random(23);
    for (const auto &[level, search] : searches) {
        if (!machineHas(level)) {
            continue;
        }
        for (size_t length = 0; length < 300; ++length) {
            std::vector<uint8_t> bytes(length);
            for (uint8_t &byte : bytes) {
                byte = random() % 40 == 0 ? '<' : static_cast<uint8_t>(random());
                byte = byte == '<' && random() % 2 == 0 ? 'x' : byte;
            }
            auto *chunk = new uint8_t[length + 1];
            std::copy(bytes.begin(), bytes.end(), chunk);
            for (size_t start = 0; start <= length; ++start) {
                const uint8_t *found = search(chunk + start, chunk + length, '<');
                ASSERT_EQ(found - chunk,
                          firstIn(ByteSet{}.with('<'), chunk + start, chunk + length) - chunk)
                    << "level " << static_cast<int>(level) << ", " << length << " from " << start;
            }
            delete[] chunk;
        }
    }
}
#endif

} // namespace
