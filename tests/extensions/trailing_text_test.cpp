// The text after the last tag: at the end of the input the content still collected is one more
// text, delivered before deinitialize, and it lands in the tree where the current node is. Input
// that ends inside a tag, a value or a comment leaves nothing more. The same holds for one
// string, a file, and chunks cut anywhere and ended with torvParserFinish, on both scanners.
#include "builder_fixture.h"
#include "event_recorder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;
using torv_test::BuilderParser;
using torv_test::EventRecorder;
using Lines = std::vector<std::string>;

struct TrailingCase {
    std::string input;
    Lines events; // between initialize and deinitialize, of a parser without extension
    const char *xml;
    const char *html;
};

const TrailingCase kCases[] = {
    {"Hello <b>world</b>!",
     {R"(textNew("Hello "))", R"(elementBegin("b"))", R"(textNew("world"))", R"(elementEnd("b"))",
      R"(textNew("!"))"},
     "['Hello ', b['world'], '!']",
     "['Hello ', b['world'], '!']"},
    {"hello\n", {R"(textNew("hello\n"))"}, "['hello\n']", "['hello\n']"},
    {"<p>a<p>b",
     {R"(textNew(""))", R"(elementBegin("p"))", R"(textNew("a"))", R"(elementBegin("p"))",
      R"(textNew("b"))"},
     "['', p['a', p['b']]]",
     "['', p{autoclose}['a'], p{autoclose}['b']]"},
    {"<p class=x>a",
     {R"(textNew(""))", R"(elementBegin("p"))", R"(attributeNew("class", "x"))", R"(textNew("a"))"},
     "['', p(class=x)['a']]",
     "['', p{autoclose}(class=x), 'a']"},
    {"<a>\r\n",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("\r\n"))"},
     "['', a['\r\n']]",
     "['', a['\r\n']]"},
    // After a comment the content state goes on.
    {"<a>x<!--c-->y",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("x"))", R"(commentNew("c"))",
      R"(textNew("y"))"},
     "['', a['x', comment(c), 'y']]",
     "['', a['x', comment(c), 'y']]"},
    // A text holding a zero byte reaches the handlers cut at it, as every text does.
    {"<a>x\0y"s,
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("x"))"},
     "['', a['x']]",
     "['', a['x']]"},
    // Input that ends with a tag or a comment gets no extra event.
    {"<a>x</a>",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("x"))", R"(elementEnd("a"))"},
     "['', a['x']]",
     "['', a['x']]"},
    {"<a>x<!--c-->",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("x"))", R"(commentNew("c"))"},
     "['', a['x', comment(c)]]",
     "['', a['x', comment(c)]]"},
    {"", {}, "[]", "[]"},
    // What the input leaves inside a tag, a value or a comment is dropped.
    {"<a>x<b c",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("x"))", R"(elementBegin("b"))"},
     "['', a['x', b]]",
     "['', a['x', b]]"},
    {"<a b=\"x", {R"(textNew(""))", R"(elementBegin("a"))"}, "['', a]", "['', a]"},
    {"<a><!-- x",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew(""))"},
     "['', a['']]",
     "['', a['']]"},
    {"text<", {R"(textNew("text"))"}, "['text']", "['text']"},
};

// A file that lives as long as the test.
class TempFile {
  public:
    explicit TempFile(const std::string &bytes)
        : path_(testing::TempDir() + "torv_trailing_" + std::to_string(getpid())) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// Every cut that makes two chunks (an empty one at either end included), and one byte at a time.
std::vector<std::vector<size_t>> everySplit(size_t length) {
    std::vector<std::vector<size_t>> splits;
    std::vector<size_t> everyByte;
    for (size_t at = 0; at <= length; ++at) {
        splits.push_back({at});
        if (at > 0 && at < length) {
            everyByte.push_back(at);
        }
    }
    splits.push_back(everyByte);
    return splits;
}

std::string describe(const std::vector<size_t> &cuts) {
    std::string out = "cut at";
    for (size_t cut : cuts) {
        out += " " + std::to_string(cut);
    }
    return out;
}

Lines framed(const Lines &events) {
    Lines lines{"initialize"};
    lines.insert(lines.end(), events.begin(), events.end());
    lines.push_back("deinitialize");
    return lines;
}

enum class Source { String, File };

Lines eventsOf(const std::string &input, Source source) {
    EventRecorder recorder;
    recorder.initialize();
    if (source == Source::String) {
        torvParserParseString(recorder.parser(), input.data(), static_cast<uint32_t>(input.size()));
    } else {
        const TempFile file(input);
        EXPECT_EQ(torvParserParseFile(recorder.parser(), file.path().c_str()), 1);
    }
    EXPECT_EQ(recorder.parser()->textBuffer, nullptr);
    return recorder.lines();
}

Lines eventsOfChunks(const std::string &input, const std::vector<size_t> &cuts, bool interpreted) {
    EventRecorder recorder;
    recorder.initialize();
    TorvParserRecord *parser = recorder.parser();
    if (interpreted) {
        parser->onStateChange = [](TorvParserRecord *, uint32_t, uint32_t) {};
    }
    parser->handlers.initialize(parser, parser->userContext);
    size_t start = 0;
    for (size_t end : cuts) {
        _torvParseChunk(parser, input.data() + start, static_cast<uint32_t>(end - start));
        start = end;
    }
    _torvParseChunk(parser, input.data() + start, static_cast<uint32_t>(input.size() - start));
    torvParserFinish(parser);
    EXPECT_EQ(parser->textBuffer, nullptr);
    EXPECT_EQ(parser->lastElementName, nullptr);
    parser->handlers.deinitialize(parser, parser->userContext);
    return recorder.lines();
}

TEST(TrailingText, EventsInOneStringAndFromAFile) {
    for (const TrailingCase &c : kCases) {
        EXPECT_EQ(eventsOf(c.input, Source::String), framed(c.events)) << c.input;
        EXPECT_EQ(eventsOf(c.input, Source::File), framed(c.events)) << c.input;
    }
}

TEST(TrailingText, EventsOfChunksEndedWithFinishAtEverySplit) {
    for (const TrailingCase &c : kCases) {
        for (const auto &cuts : everySplit(c.input.size())) {
            for (const bool interpreted : {false, true}) {
                EXPECT_EQ(eventsOfChunks(c.input, cuts, interpreted), framed(c.events))
                    << c.input << ", " << describe(cuts) << (interpreted ? ", interpreted" : "");
            }
        }
    }
}

TEST(TrailingText, TreesInOneStringAndFromAFile) {
    for (const TrailingCase &c : kCases) {
        const TempFile file(c.input);
        for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
            const char *expected = type == TORV_EXTENSION_XML ? c.xml : c.html;
            BuilderParser fromString(type);
            EXPECT_EQ(fromString.tree(c.input), expected) << c.input;
            BuilderParser fromFile(type);
            EXPECT_EQ(torv_test::treeNotation(fromFile.parseFile(file.path())), expected)
                << c.input;
        }
    }
}

TEST(TrailingText, TreesOfChunksEndedWithFinishAtEverySplit) {
    for (const TrailingCase &c : kCases) {
        for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
            const char *expected = type == TORV_EXTENSION_XML ? c.xml : c.html;
            for (const auto &cuts : everySplit(c.input.size())) {
                for (const bool interpreted : {false, true}) {
                    BuilderParser parser(type);
                    if (interpreted) {
                        parser.useRuleInterpreter();
                    }
                    EXPECT_EQ(torv_test::treeNotation(parser.parseInChunks(c.input, cuts)),
                              expected)
                        << c.input << ", " << describe(cuts)
                        << (interpreted ? ", interpreted" : "");
                }
            }
        }
    }
}

// Finishing twice, or without any input, delivers nothing; the state the input ended in stays.
TEST(TrailingText, FinishDeliversOnceAndKeepsTheState) {
    EventRecorder recorder;
    recorder.initialize();
    TorvParserRecord *parser = recorder.parser();
    torvParserFinish(parser);
    EXPECT_TRUE(recorder.lines().empty());
    _torvParseChunk(parser, "<a>tail", 7);
    torvParserFinish(parser);
    torvParserFinish(parser);
    EXPECT_EQ(recorder.lines(),
              (Lines{R"(textNew(""))", R"(elementBegin("a"))", R"(textNew("tail"))"}));
    EXPECT_EQ(parser->currentState, &parser->stateTable[TORV_STATE_CONTENT]);
    EXPECT_EQ(parser->flags, TORV_FLAG_CONTENT);
    // A parser whose first "<" delivers no text (its flags never held TORV_FLAG_CONTENT) gets no
    // text at the end either.
    parser->flags = 0;
    _torvParseChunk(parser, "x", 1);
    torvParserFinish(parser);
    EXPECT_EQ(recorder.lines().size(), 3u);
}

} // namespace
