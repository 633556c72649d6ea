// The scan that builds as it reads, taken while a parser keeps exactly the tables, hooks and
// handlers its builder installed, against the two other ways to the same tree (builder_ways.h).
// However the input is cut, all three make the same tree and leave the parser record, the
// builder's current node and the dispatcher's saved names the same after every chunk.
#include "builder_ways.h"
#include "chunks.h"
#include "corpus.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using namespace std::string_literals;

using torv_test::BuilderSetup;
using torv_test::buildLines;
using torv_test::Way;

const BuilderSetup kSetups[] = {
    {TORV_EXTENSION_XML, 0, false},
    {TORV_EXTENSION_XML, TORV_XML_IGNORE_EMPTY_TEXT, false},
    {TORV_EXTENSION_HTML, 0, false},
    {TORV_EXTENSION_HTML, TORV_HTML_IGNORE_BLANK_TEXT | TORV_HTML_ALLOWED_ONLY, true},
    {TORV_EXTENSION_HTML, TORV_HTML_IGNORE_ELEMENTS | TORV_HTML_IGNORE_COMMENTS, false},
    {TORV_EXTENSION_HTML, TORV_HTML_IGNORE_TEXT, false},
};

void expectAllWaysAlike(const std::string &input, const std::vector<size_t> &cuts) {
    for (const BuilderSetup &setup : kSetups) {
        const std::vector<std::string> fused = buildLines(setup, Way::Fused, input, cuts);
        for (const Way way : {Way::Handlers, Way::Interpreter}) {
            ASSERT_EQ(fused, buildLines(setup, way, input, cuts))
                << torv_test::visibleBytes(input) << ", builder " << setup.type << " options "
                << setup.options << ", " << cuts.size() + 1 << " chunks, way "
                << static_cast<int>(way);
        }
        if (cuts.empty()) {
            ASSERT_EQ(fused.back(), torv_test::wholeTree(setup, input))
                << torv_test::visibleBytes(input) << ", builder " << setup.type << " options "
                << setup.options << ", in place";
        }
    }
}

// Whole, cut at random, and for short inputs cut after every byte.
void expectAlikeInPieces(const std::string &input, std::mt19937 &random) {
    expectAllWaysAlike(input, {});
    if (input.size() <= 400) {
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < input.size(); ++cut) {
            everyByte.push_back(cut);
        }
        expectAllWaysAlike(input, everyByte);
    }
    for (const size_t largest : {size_t{8}, size_t{100}}) {
        expectAllWaysAlike(input, torv_test::randomCuts(random, input.size(), largest));
    }
}

const std::string kEdgeCases[] = {
    "<a href=\"x\">t</a>",
    "<br/>x<br />y<br/ >",
    "<a/b c/>t<a/b/c>u",
    "<input checked/><a href=\"x\">y</a>",
    "<img src=a.png>x<img src=>y<img src=a/b/>",
    "<p>a<p>b<ul><li>x<li>y</ul>",
    "<b><i>x</b>y</i>z</#document><q>",
    "<?xml version='1.0'?><r><?pi a=\"1\"?><s t=u/></r><?pi x=\"1\"?>",
    "<!DOCTYPE html><!-- a-b --><!--->x<!-- a ->b",
    "<a b = c d=e\"f\" g='h\"i' j=\"k'l\" m>t</a >u</ a>",
    "< a>x</>y<>z<!x-y>",
    "<a x=1 X=2 x=\"3\" y>t<a x='" + std::string(1500, 'v') + "' x=4>",
    "<" + std::string(1200, 'n') + " " + std::string(1100, 'a') + "=b>" + std::string(3000, 't') +
        "<!--" + std::string(2000, 'c') + "-->",
    "text without a tag",
    "<a>tail",
    "<a b='x>y'>z",
    "a\0b<c\0d e\0f='g\0h'>i\0j<!--k\0l-->"s,
};

TEST(BuilderScan, EdgeCasesAlikeHoweverCut) {
    std::mt19937 random(41);
    for (const std::string &input : kEdgeCases) {
        expectAlikeInPieces(input, random);
    }
}

// Random strings of the pieces markup is made of.
TEST(BuilderScan, GeneratedMarkupAlike) {
    static const char *const kPieces[] = {
        "<",   ">",  "/",   "!",   "-",   "--",  "=",   "\"",    "'",      " ",    "\t",
        "\n",  "a",  "bc",  "?",   "p",   "li",  "br",  "<!--",  "-->",    "</",   "/>",
        "<a ", "x=", "<p>", "</p", "<b ", "y='", "\"z", "<img ", "</div>", "\x80", "BR",
    };
    constexpr size_t kCount = sizeof kPieces / sizeof kPieces[0];
    std::mt19937 random(20250101);
    for (int n = 0; n < 150; ++n) {
        std::string input;
        const size_t pieces = random() % 60;
        for (size_t p = 0; p < pieces; ++p) {
            input += kPieces[random() % kCount];
        }
        expectAlikeInPieces(input, random);
    }
}

// A digest of the lines, so that a difference in a whole corpus file shows in a few lines.
std::vector<std::string> digestOf(const std::vector<std::string> &lines) {
    std::vector<std::string> digest;
    for (const std::string &line : lines) {
        digest.push_back(std::to_string(line.size()) + " bytes, hash " +
                         std::to_string(std::hash<std::string>{}(line)));
    }
    return digest;
}

// The first part of every corpus file, whole and in chunks of up to 200 bytes.
TEST(BuilderScan, CorpusFilesAlike) {
    const std::vector<std::string> files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus";
    }
    std::mt19937 random(43);
    for (const std::string &file : files) {
        const std::string bytes = torv_test::readFile(file).substr(0, 300000);
        for (const std::vector<size_t> &cuts :
             {std::vector<size_t>{}, torv_test::randomCuts(random, bytes.size(), 200)}) {
            for (const BuilderSetup &setup : {kSetups[0], kSetups[1], kSetups[2]}) {
                const std::vector<std::string> fused =
                    digestOf(buildLines(setup, Way::Fused, bytes, cuts));
                EXPECT_EQ(fused, digestOf(buildLines(setup, Way::Handlers, bytes, cuts)))
                    << file << ", builder " << setup.type << ", " << cuts.size() + 1 << " chunks";
                if (cuts.empty()) {
                    EXPECT_EQ(fused.back(), digestOf({torv_test::wholeTree(setup, bytes)}).back())
                        << file << ", builder " << setup.type << ", in place";
                }
            }
        }
    }
}

} // namespace
