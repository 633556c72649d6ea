// Feeding input to the scanner in pieces, for the tests that split it.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <torv/parser.h>
#include <vector>

namespace torv_test {

// Scans the bytes with _torvParseChunk, cut at the given ascending positions.
inline void feedChunks(TorvParserRecord *parser, std::string_view bytes,
                       const std::vector<size_t> &cuts) {
    size_t start = 0;
    for (size_t cut : cuts) {
        _torvParseChunk(parser, bytes.data() + start, static_cast<uint32_t>(cut - start));
        start = cut;
    }
    _torvParseChunk(parser, bytes.data() + start, static_cast<uint32_t>(bytes.size() - start));
}

// Ascending cut positions inside (0, length) with chunks of 1 to maxChunk bytes; empty chunks
// (a cut repeated) are part of the mix.
inline std::vector<size_t> randomCuts(std::mt19937 &random, size_t length, size_t maxChunk) {
    std::vector<size_t> cuts;
    size_t at = 0;
    while (true) {
        const size_t step = random() % (maxChunk + 1); // 0 gives an empty chunk
        if (at + step >= length) {
            return cuts;
        }
        at += step;
        cuts.push_back(at);
    }
}

} // namespace torv_test
