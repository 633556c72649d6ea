// What the parser does when memory runs out: collected text is dropped, a name that cannot be
// saved is "", a builder that cannot be created leaves a parser without extension. Nothing leaks
// and nothing crashes.
#include "failing_allocator.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using torv_test::FailingAllocator;

// Records into fixed storage, so that recording allocates nothing and the allocations counted
// are the parser's own.
struct FixedLog {
    char text[4096] = {};
    size_t used = 0;

    void add(const char *piece) {
        const size_t length = std::strlen(piece);
        if (used + length < sizeof text) {
            std::memcpy(text + used, piece, length);
            used += length;
        }
    }
    void add(const char *kind, const char *first, const char *second = nullptr) {
        add(used > 0 ? " " : "");
        add(kind);
        add("(");
        add(first != nullptr ? first : "null");
        if (second != nullptr) {
            add("=");
            add(second);
        }
        add(")");
    }
};

FixedLog &logOf(void *context) {
    return *static_cast<FixedLog *>(context);
}

const TorvHandlerSet kLoggingHandlers = {
    nullptr,
    nullptr,
    [](TorvParserRecord *, void *c, const char *name) { logOf(c).add("begin", name); },
    [](TorvParserRecord *, void *c, const char *name) { logOf(c).add("end", name); },
    [](TorvParserRecord *, void *c, const char *name, const char *value) {
        logOf(c).add("attr", name, value);
    },
    [](TorvParserRecord *, void *c, const char *text) { logOf(c).add("text", text); },
    [](TorvParserRecord *, void *c, const char *text) { logOf(c).add("comment", text); },
};

void loggingDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                   uint32_t newFlags, char *text, uint32_t length) {
    logOf(parser->userContext).add("divert", text);
    _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
}

// Scans the chunks, then ends the input, which releases what the record owns.
void parseChunks(TorvParserRecord *parser, const std::vector<std::string> &chunks) {
    for (const std::string &chunk : chunks) {
        _torvParseChunk(parser, chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    torvParserFinish(parser);
}

TEST(ParserAllocationFailure, NewGivesNull) {
    FailingAllocator::failAllocation(1);
    TorvParserRecord *parser = torvParserNew();
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    EXPECT_EQ(parser, nullptr);
}

TEST(ParserAllocationFailure, LostTextAndNames) {
    const struct {
        std::vector<std::string> chunks;
        long failingAllocation;
        const char *log;
    } cases[] = {
        // The text buffer cannot be allocated: the divert hook gets null.
        {{"<abc>"}, 1, "divert(null) text() divert(null) begin()"},
        // Bytes collected after the loss are handed over.
        {{"<ab", "c>"}, 1, "divert(null) text() divert(c) begin(c)"},
        // Growing beyond what the block holds fails: what was collected is released.
        {{"<a", std::string(100, 'b') + ">"}, 2, "divert(null) text() divert(null) begin()"},
        // The element name cannot be saved: the end of "<a />" carries "".
        {{"<a />"}, 2, "divert(null) text() divert(a) begin(a) divert(/) end()"},
        // The attribute name cannot be saved (the text block of "a" is reused for "b"): the value
        // comes with "".
        {{"<a b=c>"}, 3, "divert(null) text() divert(a) begin(a) divert(b) divert(c) attr(=c)"},
    };
    for (const auto &c : cases) {
        FixedLog log;
        TorvParserRecord parser;
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kLoggingHandlers, &log);
        parser.onDivert = loggingDivert;
        const long liveBefore = FailingAllocator::liveBlocks();
        FailingAllocator::failAllocation(c.failingAllocation);
        parseChunks(&parser, c.chunks);
        FailingAllocator::disarm();
        EXPECT_TRUE(FailingAllocator::failureHappened()) << c.chunks.front();
        EXPECT_STREQ(log.text, c.log) << c.chunks.front();
        EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore) << c.chunks.front();
    }
}

TEST(ParserAllocationFailure, EveryAllocationOfAParseMayFail) {
    const std::string input =
        R"(<p class="x" id=y hidden>t<br/><a b/=c><!-- c --></p><input checked/>tail)";
    bool reachedTheEnd = false;
    for (long n = 1; n < 200 && !reachedTheEnd; ++n) {
        FixedLog log;
        TorvParserRecord parser;
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kLoggingHandlers, &log);
        const long liveBefore = FailingAllocator::liveBlocks();
        FailingAllocator::failAllocation(n);
        torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
        FailingAllocator::disarm();
        reachedTheEnd = !FailingAllocator::failureHappened();
        EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore) << "allocation " << n;
    }
    EXPECT_TRUE(reachedTheEnd);
}

// With the shipped tables the pieces of text in one chunk share one reused block, and each name is
// copied into the block of the name it replaces: a parse of many small tags makes a few
// allocations, not one per piece. A state-change hook of the caller's brings in the rule
// interpreter, which allocates a buffer for every piece.
TEST(ParserAllocationFailure, PiecesOfOneChunkShareTheirBlocks) {
    std::string input;
    for (int tag = 0; tag < 100; ++tag) {
        input += "<a b=c>t</a>";
    }
    for (const bool watched : {false, true}) {
        FixedLog log;
        TorvParserRecord parser;
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kLoggingHandlers, &log);
        if (watched) {
            parser.onStateChange = [](TorvParserRecord *, uint32_t, uint32_t) {};
        }
        const long liveBefore = FailingAllocator::liveBlocks();
        FailingAllocator::failAllocation(20);
        torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
        FailingAllocator::disarm();
        EXPECT_EQ(FailingAllocator::failureHappened(), watched);
        EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore);
    }
}

// State rows of its own that cannot be allocated: the parser is left exactly as it was, on the
// shared table and so with the shipped grammar, and the shared rows are not written.
TEST(ParserAllocationFailure, OwnStateRowsThatCannotBeHad) {
    TorvRuleRow rules[25];
    std::memcpy(rules, torvStateTableRules, sizeof rules);
    rules[0].character = '[';
    const TorvStateRow sharedBefore = torvStateTable[TORV_STATE_CONTENT];
    FixedLog log;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kLoggingHandlers, &log);
    parser.ruleTable = rules;
    TorvParserRecord before;
    std::memcpy(&before, &parser, sizeof parser);
    const long liveBefore = FailingAllocator::liveBlocks();
    FailingAllocator::failAllocation(1);
    _torvParserInitializeStateTableRules(&parser);
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    EXPECT_EQ(std::memcmp(&before, &parser, sizeof parser), 0);
    EXPECT_EQ(torvStateTable[TORV_STATE_CONTENT].firstRule, sharedBefore.firstRule);
    torvParserParseString(&parser, "[a>x<b>", 7);
    EXPECT_STREQ(log.text, "text([a>x) begin(b)");
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore);
}

// A builder record that cannot be allocated leaves a parser without extension that parses
// (delivering nothing) and can be destroyed.
TEST(ParserAllocationFailure, BuilderThatCannotBeCreated) {
    for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        TorvParserRecord *parser = torvParserNew();
        ASSERT_NE(parser, nullptr);
        FixedLog log;
        FailingAllocator::failAllocation(1);
        const int32_t result = torvParserInitialize(parser, type, &kLoggingHandlers, &log);
        FailingAllocator::disarm();
        EXPECT_EQ(result, 0) << type;
        EXPECT_EQ(parser->extensionType, TORV_EXTENSION_NONE);
        EXPECT_EQ(parser->extension, nullptr);
        const TorvHandlerSet none{};
        EXPECT_EQ(std::memcmp(&parser->handlers, &none, sizeof none), 0) << type;
        EXPECT_EQ(parser->userContext, type == TORV_EXTENSION_HTML ? nullptr : &log) << type;
        EXPECT_EQ(parser->onDivert, _torvOnDivert);
        EXPECT_EQ(parser->onStateChange, _torvOnStateChange);
        EXPECT_EQ(parser->setParam, nullptr);
        EXPECT_EQ(parser->getParam, nullptr);
        EXPECT_EQ(parser->flags, TORV_FLAG_CONTENT);
        EXPECT_EQ(parser->currentState, &torvStateTable[TORV_STATE_CONTENT]);

        intptr_t slot = 5;
        torvParserExtensionGetParam(parser, TORV_HTML_PARAM_OPTIONS, &slot);
        EXPECT_EQ(slot, 5);
        EXPECT_EQ(torvParserParseString(parser, "<a b=c>t</a>", 12), 1);
        EXPECT_STREQ(log.text, "") << type;
        torvParserDestroy(parser, 1);
    }
}

} // namespace

namespace {

void countSpanText(TorvParserRecord *, void *context, const char *, size_t) {
    ++*static_cast<int *>(context);
}

// The span handlers' record that cannot be had leaves the parser as it was (initialised without
// handlers, when initialising with them); every allocation of a parse through span handlers may
// fail too, in one chunk and in many, and nothing leaks.
TEST(ParserAllocationFailure, SpanHandlers) {
    TorvSpanHandlerSet spans{};
    spans.textNew = countSpanText;
    int texts = 0;
    TorvParserRecord parser;
    const long liveBefore = FailingAllocator::liveBlocks();
    FailingAllocator::failAllocation(1);
    EXPECT_EQ(torvParserInitializeWithSpans(&parser, &spans, &texts), 0);
    FailingAllocator::disarm();
    EXPECT_EQ(parser.handlers.textNew, nullptr);
    EXPECT_EQ(parser.userContext, nullptr);
    torvParserParseString(&parser, "a<b>", 4);
    EXPECT_EQ(texts, 0);
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore);

    const std::string input =
        R"(<p class="x" id=y hidden>t<br/><a b/=c><!-- c --></p><input checked/>tail)";
    for (const uint32_t chunk : {uint32_t{0}, uint32_t{5}}) {
        bool reachedTheEnd = false;
        for (long n = 1; n < 200 && !reachedTheEnd; ++n) {
            const long liveBeforeInit = FailingAllocator::liveBlocks();
            ASSERT_EQ(torvParserInitializeWithSpans(&parser, &spans, &texts), 1);
            const long liveBeforeParse = FailingAllocator::liveBlocks();
            FailingAllocator::failAllocation(n);
            if (chunk == 0) {
                torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
            } else {
                for (uint32_t at = 0; at < input.size(); at += chunk) {
                    const uint32_t left = static_cast<uint32_t>(input.size()) - at;
                    _torvParseChunk(&parser, input.data() + at, left < chunk ? left : chunk);
                }
                torvParserFinish(&parser);
            }
            FailingAllocator::disarm();
            reachedTheEnd = !FailingAllocator::failureHappened();
            EXPECT_EQ(FailingAllocator::liveBlocks(), liveBeforeParse) << "allocation " << n;
            torvParserDestroy(&parser, 0);
            EXPECT_EQ(FailingAllocator::liveBlocks(), liveBeforeInit) << "allocation " << n;
        }
        EXPECT_TRUE(reachedTheEnd);
    }
}

} // namespace
