// The scanner's hook calls, with their exact arguments, and the record between parses.
#include "chunks.h"
#include "event_recorder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using torv_test::EventRecorder;
using Events = std::vector<std::string>;

// Keeps the order of the lines. The prefix "divert" leaves out the state changes and the handler
// calls, so a case can check just the texts handed over.
Events only(const Events &lines, std::string_view prefix) {
    Events kept;
    for (const std::string &line : lines) {
        if (line.starts_with(prefix)) {
            kept.push_back(line);
        }
    }
    return kept;
}

struct HookCase {
    // Fed in order to one record, so state, flags and unfinished text carry over. There must be at
    // least one, because the failure message reads the front.
    std::vector<std::string> chunks;
    std::string_view prefix; // only lines starting with it are compared; "" keeps all
    Events expected;
};

// New flags are the old ones without the rule's clearFlags, plus its setFlags. In "</a >" the "<"
// gives 0x6, "/" adds 0x10 and "a" adds 0x8, making 0x1e; the blank then clears 0x3001c and sets
// 0x20, which leaves 0x22. For each transition the state-change hook comes first, then the divert
// hook, then the handler. Where no text was collected the hook gets null and 0, while the handler
// gets "".
const HookCase kHookCases[] = {
    {{"<"}, "", {"stateChange(0x1, 0x6)", "divert(1, 0x1, 0x6, null, 0)", R"(textNew(""))"}},
    {{"<a>"},
     "",
     {"stateChange(0x1, 0x6)", "divert(1, 0x1, 0x6, null, 0)", R"(textNew(""))",
      "stateChange(0x6, 0xe)", "stateChange(0xe, 0x1)", R"(divert(0, 0xe, 0x1, "a", 1))",
      R"(elementBegin("a"))"}},
    {{"<ab", "c>"}, "divert", {"divert(1, 0x1, 0x6, null, 0)", R"(divert(0, 0xe, 0x1, "abc", 3))"}},
    {{"hel", "lo<"}, "divert", {R"(divert(1, 0x1, 0x6, "hello", 5))"}},
    {{"<", "a", ">"}, "divert", {"divert(1, 0x1, 0x6, null, 0)", R"(divert(0, 0xe, 0x1, "a", 1))"}},
    {{"", "<", "", "a>", ""},
     "divert",
     {"divert(1, 0x1, 0x6, null, 0)", R"(divert(0, 0xe, 0x1, "a", 1))"}},
    // The hook gets every byte; the handler sees the text up to the first zero byte.
    {{"a\0b<"s},
     "",
     {"stateChange(0x1, 0x6)", R"(divert(1, 0x1, 0x6, "a\0b", 3))", R"(textNew("a"))"}},
    {{"< a>"}, "divert", {"divert(1, 0x1, 0x6, null, 0)", R"(divert(0, 0xe, 0x1, "a", 1))"}},
    {{"</a >"},
     "divert",
     {"divert(1, 0x1, 0x6, null, 0)", R"(divert(2, 0x1e, 0x22, "/a", 2))",
      "divert(0, 0x22, 0x1, null, 0)"}},
    {{R"(<a b="x y">)"},
     "divert",
     {"divert(1, 0x1, 0x6, null, 0)", R"(divert(2, 0xe, 0x22, "a", 1))",
      R"(divert(3, 0x62, 0x402, "b", 1))", "divert(4, 0x402, 0x81002, null, 0)",
      R"(divert(2, 0x81002, 0x22, "x y", 3))", "divert(0, 0x22, 0x1, null, 0)"}},
    {{"<a>tail"}, "divert", {"divert(1, 0x1, 0x6, null, 0)", R"(divert(0, 0xe, 0x1, "a", 1))"}},
    // Row 22 calls the hook for every byte but "-", even when the flags stay; a third "-"
    // matches no rule and joins the text.
    {{"<!--a--->"},
     "",
     {"stateChange(0x1, 0x6)", "divert(1, 0x1, 0x6, null, 0)", R"(textNew(""))",
      "stateChange(0x6, 0x10006)", "stateChange(0x10006, 0x30006)", "stateChange(0x30006, 0x8002)",
      R"(divert(5, 0x30006, 0x8002, "!-", 2))", "stateChange(0x8002, 0x8002)",
      "stateChange(0x8002, 0x28002)", "stateChange(0x28002, 0x68002)", "stateChange(0x68002, 0x3)",
      R"(divert(0, 0x68002, 0x3, "a-", 2))", R"(commentNew("a-"))"}},
};

TEST(Scanner, HookCallsAndTheirArguments) {
    for (const HookCase &c : kHookCases) {
        EventRecorder recorder;
        recorder.initialize();
        recorder.recordHooks();
        for (const std::string &chunk : c.chunks) {
            // An empty chunk must also return 1 and leave the collected text alone, as the case
            // with "" between its chunks shows.
            EXPECT_EQ(_torvParseChunk(recorder.parser(), chunk.data(),
                                      static_cast<uint32_t>(chunk.size())),
                      1);
        }
        EXPECT_EQ(only(recorder.lines(), c.prefix), c.expected)
            << torv_test::visibleBytes(c.chunks.front());
    }
}

TEST(Scanner, InitializedParserStartsInContent) {
    EventRecorder recorder;
    recorder.initialize();
    // Comparing addresses also shows that a parser without rules of its own points into the shared
    // table.
    EXPECT_EQ(recorder.parser()->currentState, &torvStateTable[TORV_STATE_CONTENT]);
    EXPECT_EQ(recorder.parser()->flags, TORV_FLAG_CONTENT);
}

TEST(Scanner, EmptyInputCallsOnlyTheFramingHandlers) {
    EventRecorder recorder;
    recorder.initialize();
    recorder.recordHooks();
    // A null pointer is accepted with length 0, and no empty text is reported between the two
    // framing calls.
    EXPECT_EQ(torvParserParseString(recorder.parser(), nullptr, 0), 1);
    EXPECT_EQ(recorder.lines(), (Events{"initialize", "deinitialize"}));
}

// Where a parse ends, the next one on the same record goes on.
TEST(Scanner, NextParseContinuesWhereThePreviousStopped) {
    // State and flags outlive a parse, but collected text does not: after "<a b='x" the second
    // parse hands over "y", not "xy". The closing ">" of a comment clears 0x68000 and sets 0x1, so
    // 0x68002 becomes 0x3; the 0x2 stays until a later rule clears it.
    const struct {
        const char *first;
        int32_t state;
        uint32_t flags;
        const char *second;
        Events secondDiverts;
    } cases[] = {
        {"text<", TORV_STATE_TAG_NAME, 0x6, "a>", {R"(divert(0, 0xe, 0x1, "a", 1))"}},
        {"<!-- x -->",
         TORV_STATE_CONTENT,
         0x3,
         "<a>",
         {"divert(1, 0x3, 0x6, null, 0)", R"(divert(0, 0xe, 0x1, "a", 1))"}},
        {"<a b='x",
         TORV_STATE_QUOTED,
         0x1002,
         "y'>",
         {R"(divert(2, 0x1002, 0x22, "y", 1))", "divert(0, 0x22, 0x1, null, 0)"}},
        {"<a>", TORV_STATE_CONTENT, 0x1, "", {}},
    };
    for (const auto &c : cases) {
        EventRecorder recorder;
        recorder.initialize();
        TorvParserRecord *parser = recorder.parser();
        torvParserParseString(parser, c.first, static_cast<uint32_t>(std::strlen(c.first)));
        EXPECT_EQ(parser->currentState, &torvStateTable[c.state]) << c.first;
        EXPECT_EQ(parser->flags, c.flags) << c.first;
        // Installed only now, so the hook calls of the first parse are not among the compared
        // lines.
        recorder.recordHooks();
        torvParserParseString(parser, c.second, static_cast<uint32_t>(std::strlen(c.second)));
        EXPECT_EQ(only(recorder.lines(), "divert"), c.secondDiverts) << c.first;
    }
}

// What the framing handlers see of the record's owned strings.
struct OwnedStrings {
    // Filled through the handlers' context pointer, so the object has to outlive the parser's last
    // parse.
    std::vector<std::string> seen;

    // The names are read as C strings, the text by its length, so the text needs no terminator
    // here.
    static std::string describe(const TorvParserRecord *parser) {
        auto text = [](const char *s) { return s != nullptr ? std::string(s) : "null"; };
        return text(parser->lastElementName) + " " + text(parser->lastAttributeName) + " " +
               (parser->textBuffer != nullptr ? std::string(parser->textBuffer, parser->textLength)
                                              : "null");
    }
};

TEST(Scanner, OwnedStringsLiveOnlyDuringAParse) {
    TorvHandlerSet handlers{};
    handlers.initialize = [](TorvParserRecord *parser, void *context) {
        static_cast<OwnedStrings *>(context)->seen.push_back("begin " +
                                                             OwnedStrings::describe(parser));
    };
    // The strings must still be there when this handler runs; they are released after it, which
    // the null checks following each parse confirm.
    handlers.deinitialize = [](TorvParserRecord *parser, void *context) {
        static_cast<OwnedStrings *>(context)->seen.push_back("end " +
                                                             OwnedStrings::describe(parser));
    };
    handlers.attributeNew = [](TorvParserRecord *, void *, const char *, const char *) {};
    OwnedStrings strings;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &handlers, &strings);
    // The input ends inside a tag, so the text collected there is still held at deinitialize.
    const std::string input = "<a b=c>t<x y";
    // The first parse stops inside the tag, so the second starts there: its "<a" is taken as more
    // of an attribute name, up to the blank. The attribute "b" and the tag "x" then follow as
    // before, so both rounds end with "x b y". The "b" comes from the earlier tag, as "y" is still
    // being collected.
    for (int parse = 0; parse < 2; ++parse) {
        torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
        EXPECT_EQ(parser.lastElementName, nullptr);
        EXPECT_EQ(parser.lastAttributeName, nullptr);
        EXPECT_EQ(parser.textBuffer, nullptr);
        EXPECT_EQ(parser.textLength, 0u);
    }
    EXPECT_EQ(strings.seen, (std::vector<std::string>{"begin null null null", "end x b y",
                                                      "begin null null null", "end x b y"}));
}

TEST(Scanner, NullHooksAreSkipped) {
    EventRecorder recorder;
    recorder.initialize();
    TorvParserRecord *parser = recorder.parser();
    // Cleared after initialize, which would otherwise put hooks back. Handlers are reached through
    // the divert hook, so without it no line is recorded.
    parser->onStateChange = nullptr;
    parser->onDivert = nullptr;
    const std::string input = "<a b='c'>d<!--e-->";
    _torvParseChunk(parser, input.data(), static_cast<uint32_t>(input.size()));
    EXPECT_TRUE(recorder.lines().empty());
    // Rules still move the state and flags without hooks, and each transition still drops the
    // collected text, so nothing piles up in the buffer.
    EXPECT_EQ(parser->currentState, &torvStateTable[TORV_STATE_CONTENT]);
    EXPECT_EQ(parser->flags, 0x3u);
    EXPECT_EQ(parser->textBuffer, nullptr);
}

TEST(Scanner, AppendAndResetTheTextBuffer) {
    EventRecorder recorder;
    recorder.initialize();
    TorvParserRecord *parser = recorder.parser();
    const char bytes[] = "hello world";
    // The two numbers are a start and an end that is not included. An empty range (3, 3) or a
    // reversed one (4, 2) adds nothing and allocates no buffer.
    _torvParserAppendBuffer(parser, bytes, 3, 3);
    _torvParserAppendBuffer(parser, bytes, 4, 2);
    EXPECT_EQ(parser->textBuffer, nullptr);
    // Bytes 1 to 3 give "ell" and bytes 5 to 10 give " world"; the "o" at 4 is in neither range.
    _torvParserAppendBuffer(parser, bytes, 1, 4);
    _torvParserAppendBuffer(parser, bytes, 5, 11);
    ASSERT_NE(parser->textBuffer, nullptr);
    EXPECT_EQ(std::string(parser->textBuffer, parser->textLength), "ell world");
    _torvParserResetBuffer(parser);
    EXPECT_EQ(parser->textBuffer, nullptr);
    EXPECT_EQ(parser->textLength, 0u);
    // A second reset on an already empty buffer must do no harm.
    _torvParserResetBuffer(parser);
    EXPECT_EQ(parser->textBuffer, nullptr);
}

} // namespace
