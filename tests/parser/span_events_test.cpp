// The span handlers get the same events, in the same order and with the same bytes, as the
// handlers of a TorvHandlerSet get for the same input, however it is cut into chunks and whatever
// scanner runs; and a string that lies within one chunk is a view into the caller's bytes.
#include "chunks.h"
#include "corpus.h"
#include "event_recorder.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using torv_test::feedChunks;
using torv_test::markupLikeInputs;
using torv_test::randomCuts;
using torv_test::visibleBytes;

// Which handlers are set: each bit one event, in the order of the handler sets.
enum HandlerMask : unsigned {
    kInitialize = 1,
    kDeinitialize = 2,
    kElementBegin = 4,
    kElementEnd = 8,
    kAttribute = 16,
    kText = 32,
    kComment = 64,
    kAll = 127,
};

// The events of both kinds of handler written the same way, one line each.
struct Log {
    std::string lines;
    // The chunk being scanned, for the check that strings within it point into it.
    const char *chunk = nullptr;
    size_t chunkSize = 0;
    bool outsideChunk = false; // a non-empty string pointed elsewhere
    bool nullString = false;

    void add(const char *kind, std::string_view first = {}, std::string_view second = {},
             int strings = 0) {
        lines += kind;
        if (strings > 0) {
            lines += "(\"" + visibleBytes(first) + "\"";
            if (strings > 1) {
                lines += ", \"" + visibleBytes(second) + "\"";
            }
            lines += ")";
        }
        lines += '\n';
    }
    void note(const char *text, size_t length) {
        if (text == nullptr) {
            nullString = true;
            return;
        }
        // The text after the last tag arrives when the input ends, after the last chunk.
        if (chunk != nullptr && length > 0 && (text < chunk || text + length > chunk + chunkSize)) {
            outsideChunk = true;
        }
    }
};

Log &logOf(void *context) {
    return *static_cast<Log *>(context);
}

namespace plain {

void initialize(TorvParserRecord *, void *context) {
    logOf(context).add("initialize");
}
void deinitialize(TorvParserRecord *, void *context) {
    logOf(context).add("deinitialize");
}
void elementBegin(TorvParserRecord *, void *context, const char *name) {
    logOf(context).add("elementBegin", name, {}, 1);
}
void elementEnd(TorvParserRecord *, void *context, const char *name) {
    logOf(context).add("elementEnd", name, {}, 1);
}
void attribute(TorvParserRecord *, void *context, const char *name, const char *value) {
    logOf(context).add("attributeNew", name, value, 2);
}
void text(TorvParserRecord *, void *context, const char *text) {
    logOf(context).add("textNew", text, {}, 1);
}
void comment(TorvParserRecord *, void *context, const char *text) {
    logOf(context).add("commentNew", text, {}, 1);
}

TorvHandlerSet handlers(unsigned mask) {
    return {
        (mask & kInitialize) != 0 ? initialize : nullptr,
        (mask & kDeinitialize) != 0 ? deinitialize : nullptr,
        (mask & kElementBegin) != 0 ? elementBegin : nullptr,
        (mask & kElementEnd) != 0 ? elementEnd : nullptr,
        (mask & kAttribute) != 0 ? attribute : nullptr,
        (mask & kText) != 0 ? text : nullptr,
        (mask & kComment) != 0 ? comment : nullptr,
    };
}

} // namespace plain

namespace spans {

std::string_view viewOf(Log &log, const char *text, size_t length) {
    log.note(text, length);
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

void initialize(TorvParserRecord *, void *context) {
    logOf(context).add("initialize");
}
void deinitialize(TorvParserRecord *, void *context) {
    logOf(context).add("deinitialize");
}
void elementBegin(TorvParserRecord *, void *context, const char *name, size_t length) {
    Log &log = logOf(context);
    log.add("elementBegin", viewOf(log, name, length), {}, 1);
}
void elementEnd(TorvParserRecord *, void *context, const char *name, size_t length) {
    Log &log = logOf(context);
    log.add("elementEnd", viewOf(log, name, length), {}, 1);
}
void attribute(TorvParserRecord *, void *context, const char *name, size_t nameLength,
               const char *value, size_t valueLength) {
    Log &log = logOf(context);
    log.add("attributeNew", viewOf(log, name, nameLength), viewOf(log, value, valueLength), 2);
}
void text(TorvParserRecord *, void *context, const char *text, size_t length) {
    Log &log = logOf(context);
    log.add("textNew", viewOf(log, text, length), {}, 1);
}
// A comment's closing dashes are dropped after its text, so the text is assembled in the parser.
void comment(TorvParserRecord *, void *context, const char *text, size_t length) {
    Log &log = logOf(context);
    log.add("commentNew", text != nullptr ? std::string_view(text, length) : std::string_view(), {},
            1);
    log.nullString = log.nullString || text == nullptr;
}

TorvSpanHandlerSet handlers(unsigned mask) {
    return {
        (mask & kInitialize) != 0 ? initialize : nullptr,
        (mask & kDeinitialize) != 0 ? deinitialize : nullptr,
        (mask & kElementBegin) != 0 ? elementBegin : nullptr,
        (mask & kElementEnd) != 0 ? elementEnd : nullptr,
        (mask & kAttribute) != 0 ? attribute : nullptr,
        (mask & kText) != 0 ? text : nullptr,
        (mask & kComment) != 0 ? comment : nullptr,
    };
}

} // namespace spans

// How the parser is set up around its handlers: as installed, or with a hook that keeps the
// scanners for the shipped tables out.
enum class Around { AsInstalled, StateChangeHook, DivertHook };

void watchNothing(TorvParserRecord *, uint32_t, uint32_t) {}
void divertToDispatcher(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                        uint32_t newFlags, char *text, uint32_t length) {
    _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
}

void applySetup(TorvParserRecord *parser, Around setup) {
    if (setup == Around::StateChangeHook) {
        parser->onStateChange = watchNothing;
    } else if (setup == Around::DivertHook) {
        parser->onDivert = divertToDispatcher;
    }
}

// A chunk-fed parse framed as the drivers frame theirs.
template <typename Initialize>
void parseInChunks(TorvParserRecord *parser, Log &log, const std::string &input,
                   const std::vector<size_t> &cuts, Initialize initialize, Around setup) {
    initialize(parser);
    applySetup(parser, setup);
    if (parser->handlers.initialize != nullptr) {
        parser->handlers.initialize(parser, parser->userContext);
    }
    size_t start = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(input.size());
    for (const size_t end : ends) {
        log.chunk = input.data() + start;
        log.chunkSize = end - start;
        _torvParseChunk(parser, input.data() + start, static_cast<uint32_t>(end - start));
        start = end;
    }
    log.chunk = nullptr;
    log.chunkSize = 0;
    torvParserFinish(parser);
    if (parser->handlers.deinitialize != nullptr) {
        parser->handlers.deinitialize(parser, parser->userContext);
    }
    torvParserDestroy(parser, 0);
}

Log plainEvents(const std::string &input, const std::vector<size_t> &cuts, unsigned mask) {
    Log log;
    TorvParserRecord parser;
    const TorvHandlerSet set = plain::handlers(mask);
    parseInChunks(
        &parser, log, input, cuts,
        [&](TorvParserRecord *p) { torvParserInitialize(p, TORV_EXTENSION_NONE, &set, &log); },
        Around::AsInstalled);
    return log;
}

Log spanEvents(const std::string &input, const std::vector<size_t> &cuts, unsigned mask,
               Around setup = Around::AsInstalled) {
    Log log;
    TorvParserRecord parser;
    const TorvSpanHandlerSet set = spans::handlers(mask);
    parseInChunks(
        &parser, log, input, cuts,
        [&](TorvParserRecord *p) { EXPECT_EQ(torvParserInitializeWithSpans(p, &set, &log), 1); },
        setup);
    EXPECT_FALSE(log.nullString) << visibleBytes(input);
    return log;
}

const unsigned kMasks[] = {
    kAll, kAll & ~kAttribute, kAll & ~kElementBegin, kText | kComment, kElementEnd,
};

void expectSameEvents(const std::string &input, const std::vector<size_t> &cuts,
                      const std::string &shown) {
    for (const unsigned mask : kMasks) {
        const std::string expected = plainEvents(input, {}, mask).lines;
        ASSERT_EQ(spanEvents(input, cuts, mask).lines, expected)
            << shown << ", handlers 0x" << std::hex << mask << std::dec << ", " << cuts.size() + 1
            << " chunks";
    }
}

void expectSameForAllCuts(const std::string &input, std::mt19937 &random) {
    const std::string shown = visibleBytes(input);
    expectSameEvents(input, {}, shown);
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < input.size(); ++cut) {
        expectSameEvents(input, {cut}, shown);
        everyByte.push_back(cut);
    }
    expectSameEvents(input, everyByte, shown);
    for (int round = 0; round < 4; ++round) {
        expectSameEvents(input, randomCuts(random, input.size(), 6), shown);
    }
}

const std::vector<std::string> kEdgeCaseInputs = {
    R"(<a href="x">t</a>)",
    "<br/>",
    "<a />",
    "<a/b c/>",
    "<a/b/>",
    "<input checked/>",
    "<input checked />",
    "<a b/=c><p>",
    "<a b/=c><>",
    "<a b/=c><!--x-->",
    "<a/><b/=c><!-- y -->",
    "</a >",
    "</>",
    "<>",
    "<//>",
    "<a b>",
    "<a b=c>",
    "<a b = c>",
    "<a b=>",
    "<a b= >",
    R"(<a b=x"y">)",
    "<a b='x>y' c=\"d'e\">",
    "<!-- x -->",
    "<!-- a-b -->",
    "<!--a--->",
    "<!-->x-->",
    "<?xml version='1.0'?>",
    "<!DOCTYPE html>",
    "text<",
    "<a>tail",
    "no tag at all",
    "< a>",
    "<a\vb>",
    "\x80<\x81 \x82=\x83>",
    // Zero bytes cut the strings of the other handler set, and the decisions made on them.
    "a\0b<"s,
    "<a\0/b/>"s,
    "<a b\0/>"s,
    "<a b=\"\0x\">"s,
    "<!--\0-->"s,
    "<\0>"s,
    "<a\0 b>x</\0a>"s,
};

TEST(SpanEvents, EdgeCases) {
    std::mt19937 random(1);
    for (const std::string &input : kEdgeCaseInputs) {
        expectSameForAllCuts(input, random);
    }
}

TEST(SpanEvents, GeneratedMarkup) {
    std::mt19937 random(20240611);
    for (const std::string &input : markupLikeInputs(random, 250)) {
        expectSameForAllCuts(input, random);
    }
}

// Quoted attributes in runs, which the scan takes four rows at a time, broken off at every kind
// of byte that ends such a run.
TEST(SpanEvents, AttributeRuns) {
    std::mt19937 random(9);
    for (const std::string &input : {
             R"(<a b="1" c='2' d="3">x</a>)"s,
             R"(<a  b="1"	c='2'/>)"s,
             R"(<a b="1" c=2 d="3">)"s,
             R"(<a b="1" c d="3">)"s,
             R"(<a b="1" c="2)"s,
             R"(<a b="1"c="2">)"s,
             R"(<a b="1" c= "2">)"s,
             R"(<a b="" c=''>)"s,
             R"(<a b="1" / c="2">)"s,
         }) {
        expectSameForAllCuts(input, random);
    }
}

// The same events whichever scanner delivers them: hooks that keep the scanners for the shipped
// tables out leave the forwarders to deliver them.
TEST(SpanEvents, AnyScanner) {
    std::mt19937 random(4);
    for (const std::string &input : markupLikeInputs(random, 60)) {
        const std::string expected = plainEvents(input, {}, kAll).lines;
        const std::vector<size_t> cuts = randomCuts(random, input.size(), 5);
        for (const Around setup : {Around::StateChangeHook, Around::DivertHook}) {
            EXPECT_EQ(spanEvents(input, cuts, kAll, setup).lines, expected) << visibleBytes(input);
        }
    }
}

// Within one chunk every name, value and text is a view into the chunk, names shortened at a "/"
// included. The parser's copies are the text after the last tag, which the end of the input
// delivers after the last chunk, and strings from which the grammar drops bytes.
TEST(SpanEvents, StringsPointIntoOneChunk) {
    for (const std::string &input : {
             R"(<a href="x" b='y' c=z d>t</a>)"s,
             "<br/><input checked/><p class=x/>"s,
             "<a/b c/>text<!-- x --></a >"s,
             "<?xml version='1.0'?><!DOCTYPE html>\n<x:y z:w='v'>&amp;</x:y>"s,
             "< a  b = c >"s,
         }) {
        EXPECT_FALSE(spanEvents(input, {}, kAll).outsideChunk) << visibleBytes(input);
    }
}

TEST(SpanEvents, CorpusFiles) {
    const std::vector<std::string> files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
    }
    std::mt19937 random(8);
    for (const std::string &file : files) {
        const std::string bytes = torv_test::readFile(file);
        const std::string expected = plainEvents(bytes, {}, kAll).lines;
        for (const std::vector<size_t> &cuts :
             {std::vector<size_t>{}, randomCuts(random, bytes.size(), 4096),
              randomCuts(random, bytes.size(), 40)}) {
            const Log log = spanEvents(bytes, cuts, kAll);
            EXPECT_TRUE(log.lines == expected) << file << ", " << cuts.size() + 1 << " chunks";
            if (cuts.empty()) {
                EXPECT_FALSE(log.outsideChunk) << file;
            }
        }
    }
}

// The drivers frame a parse with the span record's initialize and deinitialize, and deliver the
// text after the last tag to it, with the caller's context.
TEST(SpanEvents, Drivers) {
    const std::string input = "<a b='c'>x</a>tail";
    const std::string expected = plainEvents(input, {}, kAll).lines;
    Log log;
    TorvParserRecord parser;
    const TorvSpanHandlerSet set = spans::handlers(kAll);
    ASSERT_EQ(torvParserInitializeWithSpans(&parser, &set, &log), 1);
    torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
    EXPECT_EQ(log.lines, expected);

    char path[] = "/tmp/torv_span_events_XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    FILE *file = fdopen(descriptor, "w");
    ASSERT_NE(file, nullptr);
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
    log.lines.clear();
    EXPECT_EQ(torvParserParseFile(&parser, path), 1);
    std::remove(path);
    EXPECT_EQ(log.lines, expected);
    torvParserDestroy(&parser, 0);
}

void countText(TorvParserRecord *, void *context, const char *, size_t) {
    ++*static_cast<int *>(context);
}

TEST(SpanEvents, Installing) {
    TorvParserRecord parser;
    TorvSpanHandlerSet set{};
    set.textNew = countText;
    int texts = 0;

    // Not on a parser with a builder: nothing changes.
    ASSERT_EQ(torvParserInitialize(&parser, TORV_EXTENSION_XML, nullptr, nullptr), 1);
    const TorvHandlerSet builders = parser.handlers;
    EXPECT_EQ(torvParserSetSpanHandlers(&parser, &set, &texts), 0);
    EXPECT_EQ(std::memcmp(&parser.handlers, &builders, sizeof builders), 0);
    EXPECT_EQ(parser.userContext, nullptr);
    torvParserDestroy(&parser, 0);

    // In place of the specified handlers, again and again on one record, and with none.
    const TorvHandlerSet plainSet = plain::handlers(kAll);
    Log log;
    ASSERT_EQ(torvParserInitialize(&parser, TORV_EXTENSION_NONE, &plainSet, &log), 1);
    EXPECT_EQ(torvParserSetSpanHandlers(&parser, &set, &texts), 1);
    torvParserParseString(&parser, "a<b>c<d>", 8);
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(log.lines, "");
    const void *record = parser.userContext;
    EXPECT_EQ(torvParserSetSpanHandlers(&parser, &set, &texts), 1);
    EXPECT_EQ(parser.userContext, record);
    torvParserParseString(&parser, "<x>", 3);
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(torvParserSetSpanHandlers(&parser, nullptr, nullptr), 1);
    torvParserParseString(&parser, "a<b>c<d>", 8);
    EXPECT_EQ(texts, 3);
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(parser.userContext, nullptr);

    // A record from torvParserNew, released with its span record.
    TorvParserRecord *made = torvParserNew();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(torvParserInitializeWithSpans(made, &set, &texts), 1);
    torvParserParseString(made, "a<b>", 4);
    EXPECT_EQ(texts, 4);
    torvParserDestroy(made, 1);
}

} // namespace
