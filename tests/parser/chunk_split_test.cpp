// However the input is cut into chunks, the hooks see the same calls as for one chunk.
#include "chunks.h"
#include "corpus.h"
#include "event_recorder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using torv_test::EventRecorder;
using torv_test::feedChunks;
using torv_test::randomCuts;
using Events = std::vector<std::string>;

const std::vector<std::string> kEdgeCaseInputs = {
    R"(<a href="x">t</a>)",
    "<br/>",
    "<a />",
    "<!-- x -->",
    "<!-- a-b -->",
    "<!--a--->",
    "<!-->x-->",
    "<!-- a ->b",
    "<a b>",
    "<a b=c>",
    "<a b = c>",
    "<a b/>",
    "<a b=>",
    "<a b= >",
    "<a b='x>y'>",
    "text<",
    "<?xml version='1.0'?>",
    "<!DOCTYPE html>",
    "<a><b>",
    "<>",
    "</>",
    "</a >",
    "<a/b c/>",
    R"(<a b=x"y">)",
    "<a b/=c><p>",
    "<a b/=c><>",
    "< a>",
    "<a\vb>",
    "a\0b<"s,
    "<a>tail",
    "\x80<\x81 \x82=\x83>",
};

// The calls of both hooks, and through the dispatcher of every handler.
Events linesOf(const std::string &input, const std::vector<size_t> &cuts) {
    EventRecorder recorder;
    recorder.initialize();
    recorder.recordHooks();
    feedChunks(recorder.parser(), input, cuts);
    return recorder.lines();
}

struct Digest {
    uint64_t count;
    uint64_t hash;
    bool operator==(const Digest &) const = default;
};

Digest digestOf(const std::string &input, const std::vector<size_t> &cuts) {
    EventRecorder recorder(false);
    recorder.initialize();
    recorder.recordHooks();
    feedChunks(recorder.parser(), input, cuts);
    return {recorder.count(), recorder.hash()};
}

// Random byte strings made of the pieces markup is made of, so that every state is reached.
std::vector<std::string> markupLikeInputs(std::mt19937 &random, int count) {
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

void expectSameForAllCuts(const std::string &input, std::mt19937 &random) {
    const Events whole = linesOf(input, {});
    const std::string shown = torv_test::visibleBytes(input);
    for (size_t cut = 1; cut < input.size(); ++cut) {
        ASSERT_EQ(linesOf(input, {cut}), whole) << shown << " cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < input.size(); ++cut) {
        everyByte.push_back(cut);
    }
    ASSERT_EQ(linesOf(input, everyByte), whole) << shown << " byte by byte";
    for (int round = 0; round < 8; ++round) {
        ASSERT_EQ(linesOf(input, randomCuts(random, input.size(), 6)), whole) << shown;
    }
}

TEST(ChunkSplit, EdgeCaseInputs) {
    std::mt19937 random(1);
    for (const std::string &input : kEdgeCaseInputs) {
        expectSameForAllCuts(input, random);
    }
}

TEST(ChunkSplit, GeneratedMarkup) {
    std::mt19937 random(20240611);
    for (const std::string &input : markupLikeInputs(random, 300)) {
        expectSameForAllCuts(input, random);
    }
}

TEST(ChunkSplit, CorpusFiles) {
    const std::vector<std::string> files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus";
    }
    std::mt19937 random(7);
    for (const std::string &file : files) {
        const std::string bytes = torv_test::readFile(file);
        const Digest whole = digestOf(bytes, {});
        EXPECT_GT(whole.count, 0u) << file;
        EXPECT_EQ(digestOf(bytes, randomCuts(random, bytes.size(), 64)), whole) << file;
        EXPECT_EQ(digestOf(bytes, randomCuts(random, bytes.size(), 20000)), whole) << file;
    }
}

} // namespace
