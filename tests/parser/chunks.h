// Feeding input to the scanner in pieces, and the markup-like inputs the splitting tests cut.
#pragma once

#include <cstdint>
#include <random>
#include <string>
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

// Random byte strings made of the pieces markup is made of, so that every state is reached.
inline std::vector<std::string> markupLikeInputs(std::mt19937 &random, int count) {
    static const char *const kPieces[] = {
        "<",  ">", "/",  "!", "-",    "--",  "=",  "\"", "'",   " ",  "\t",   "\n",   "\r",
        "\v", "a", "bc", "?", "<!--", "-->", "</", "/>", "<a ", "x=", "&lt;", "\x80", "\xff",
    };
    constexpr size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];
    std::vector<std::string> inputs;
    for (int n = 0; n < count; ++n) {
        std::string input;
        const size_t pieces = random() % 80;
        for (size_t p = 0; p < pieces; ++p) {
            const size_t pick = random() % (kPieceCount + 1);
            input += pick < kPieceCount ? std::string(kPieces[pick]) : std::string(1, '\0');
        }
        inputs.push_back(input);
    }
    return inputs;
}

} // namespace torv_test
