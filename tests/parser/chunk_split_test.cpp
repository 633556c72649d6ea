// However the input is cut into chunks, the hooks see the same calls as for one chunk; and the
// fast scanner, used with the shipped tables, makes the same calls as the rule interpreter and
// leaves the record the same after every chunk.
#include "chunks.h"
#include "corpus.h"
#include "event_recorder.h"
#include "scan_comparison.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using torv_test::DivertHook;
using torv_test::EventRecorder;
using torv_test::feedChunks;
using torv_test::markupLikeInputs;
using torv_test::randomCuts;
using torv_test::Scanner;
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

// Both divert hooks: recorded, which shows the text and flags of each transition, and the
// dispatcher itself, which the fast scanner calls without going through the hook pointer.
void expectFastAsInterpreter(const std::string &input, const std::vector<size_t> &cuts,
                             const std::string &shown) {
    for (const DivertHook divert : {DivertHook::Recorded, DivertHook::Dispatcher}) {
        ASSERT_EQ(torv_test::scanLines(input, cuts, Scanner::Fast, divert),
                  torv_test::scanLines(input, cuts, Scanner::Interpreter, divert))
            << shown << (divert == DivertHook::Recorded ? ", hooks" : ", handlers") << ", "
            << cuts.size() + 1 << " chunks";
    }
}

void expectSameForAllCuts(const std::string &input, std::mt19937 &random) {
    const Events whole = linesOf(input, {});
    const std::string shown = torv_test::visibleBytes(input);
    expectFastAsInterpreter(input, {}, shown);
    for (size_t cut = 1; cut < input.size(); ++cut) {
        ASSERT_EQ(linesOf(input, {cut}), whole) << shown << " cut at " << cut;
        expectFastAsInterpreter(input, {cut}, shown);
    }
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < input.size(); ++cut) {
        everyByte.push_back(cut);
    }
    ASSERT_EQ(linesOf(input, everyByte), whole) << shown << " byte by byte";
    expectFastAsInterpreter(input, everyByte, shown);
    for (int round = 0; round < 8; ++round) {
        const std::vector<size_t> cuts = randomCuts(random, input.size(), 6);
        ASSERT_EQ(linesOf(input, cuts), whole) << shown;
        expectFastAsInterpreter(input, cuts, shown);
    }
}

// Every byte value in every state: after each byte comes a run of markup that leads to the next
// state, so the value is met in content, a tag name before and after its start, an attribute
// list, an unquoted value, both quoted values and a comment, next to the bytes that matter there.
std::vector<std::string> everyByteInEveryState() {
    std::vector<std::string> inputs;
    for (int value = 0; value < 256; ++value) {
        const std::string b(1, static_cast<char>(value));
        inputs.push_back(b + "<" + b + "a" + b + "/" + b + " " + b + "c" + b + "=" + b + "d" + b +
                         " e='" + b + "\"" + b + "' f=\"" + b + "'" + b + "\"" + b + ">" + b +
                         "<!" + b + "-" + b + "-" + b + "-" + b + "--" + b + "--->" + b + "</" + b +
                         "a" + b + ">" + b + "<");
    }
    return inputs;
}

// Random bytes of any value, markup bytes more often than others, in long stretches: runs that
// the fast scanner skips in bulk, with stop bytes at every distance from a sixteen-byte block.
std::vector<std::string> randomByteRuns(std::mt19937 &random, int count) {
    static const char kMarkupBytes[] = "<>/!-=\"' \t\n\r";
    std::vector<std::string> inputs;
    for (int n = 0; n < count; ++n) {
        std::string input;
        const size_t length = random() % 200;
        for (size_t at = 0; at < length; ++at) {
            const uint32_t pick = random() % 100;
            if (pick < 20) {
                input += kMarkupBytes[random() % (sizeof kMarkupBytes - 1)];
            } else if (pick < 40) {
                input += static_cast<char>(random() % 256);
            } else {
                input += static_cast<char>('a' + pick % 26);
            }
        }
        inputs.push_back(input);
    }
    return inputs;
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

// Whole, byte by byte and cut at random, for the many inputs that only the fast scanner's
// comparison needs.
void expectFastAsInterpreterInPieces(const std::string &input, std::mt19937 &random) {
    const std::string shown = torv_test::visibleBytes(input);
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < input.size(); ++cut) {
        everyByte.push_back(cut);
    }
    expectFastAsInterpreter(input, {}, shown);
    expectFastAsInterpreter(input, everyByte, shown);
    for (int round = 0; round < 4; ++round) {
        expectFastAsInterpreter(input, randomCuts(random, input.size(), 20), shown);
    }
}

TEST(ChunkSplit, EveryByteValueInEveryState) {
    std::mt19937 random(3);
    for (const std::string &input : everyByteInEveryState()) {
        expectFastAsInterpreterInPieces(input, random);
    }
}

TEST(ChunkSplit, RandomByteRuns) {
    std::mt19937 random(11);
    for (const std::string &input : randomByteRuns(random, 300)) {
        expectFastAsInterpreterInPieces(input, random);
    }
}

TEST(ChunkSplit, CorpusFiles) {
    const std::vector<std::string> files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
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

TEST(ChunkSplit, CorpusFilesFastAsInterpreter) {
    const std::vector<std::string> files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
    }
    std::mt19937 random(5);
    for (const std::string &file : files) {
        const std::string bytes = torv_test::readFile(file);
        for (const std::vector<size_t> &cuts :
             {std::vector<size_t>{}, randomCuts(random, bytes.size(), 300)}) {
            for (const DivertHook divert : {DivertHook::Recorded, DivertHook::Dispatcher}) {
                EXPECT_EQ(torv_test::scanDigest(bytes, cuts, Scanner::Fast, divert),
                          torv_test::scanDigest(bytes, cuts, Scanner::Interpreter, divert))
                    << file << ", " << cuts.size() + 1 << " chunks";
            }
        }
    }
}

} // namespace
