// A text too long to collect, in a build of the library whose texts are limited to 40 bytes (the
// real limit is UINT32_MAX - 1). Such a text (content, name, value or comment) is dropped whole
// and arrives as "", never as a part that looks complete; collecting starts again at the next
// transition. The same holds however the input is cut, on both scanners, and for the text after
// the last tag.
#include <gtest/gtest.h>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Has to equal the text limit the library was built with for this test, since the inputs below are
// sized from it to land exactly on the limit, one byte over it and far over it.
constexpr size_t kLimit = 40;

// The context is the Lines object whose address was given at initialization, so that object has to
// stay alive until the last handler call.
Lines &linesOf(void *context) {
    return *static_cast<Lines *>(context);
}

// Each kind of event has its own mark, so a dropped text still shows what it was: "<" for a tag
// name, "''" for content, "!" for a comment. The handlers build strings straight from the
// pointers, so they rely on "" and not null for a dropped text or an attribute without a value.
const TorvHandlerSet kRecording = {
    nullptr,
    nullptr,
    [](TorvParserRecord *, void *c, const char *name) {
        linesOf(c).push_back("<" + std::string(name));
    },
    [](TorvParserRecord *, void *c, const char *name) {
        linesOf(c).push_back("/" + std::string(name));
    },
    [](TorvParserRecord *, void *c, const char *name, const char *value) {
        linesOf(c).push_back(std::string(name) + "=" + value);
    },
    [](TorvParserRecord *, void *c, const char *text) {
        linesOf(c).push_back("'" + std::string(text) + "'");
    },
    [](TorvParserRecord *, void *c, const char *text) {
        linesOf(c).push_back("!" + std::string(text));
    },
};

struct LongTextCase {
    std::string input;
    Lines events;
};

// The limit is inclusive: 40 bytes arrive whole, while the 41 of kTooLong are dropped.
const std::string kFits(kLimit, 'x');
const std::string kTooLong(kLimit + 1, 'x');
// 203 bytes, several times the limit with a remainder, so collecting that started again inside the
// same text would leave a visible rest of it in the events.
const std::string kFarTooLong(5 * kLimit + 3, 'y');

// The leading "''" is the empty content before the first "<". An empty tail after the last tag
// gives no event, but a dropped tail does: "<a>" and 203 bytes end in "''". Only the text that is
// too long is lost, so an attribute whose name is dropped keeps its value, as in "=v".
const LongTextCase kCases[] = {
    {"<a>" + kFits + "<b>", {"''", "<a", "'" + kFits + "'", "<b"}},
    {"<a>" + kTooLong + "<b>z<c>", {"''", "<a", "''", "<b", "'z'", "<c"}},
    {"<a>" + kFarTooLong + "<b>", {"''", "<a", "''", "<b"}},
    {"<" + kFarTooLong + ">z<c>", {"''", "<", "'z'", "<c"}},
    {"<a b=\"" + kFarTooLong + "\" c=d>", {"''", "<a", "b=", "c=d"}},
    {"<a b=" + kFarTooLong + " c>", {"''", "<a", "b=", "c="}},
    {"<a " + kFarTooLong + "=v>", {"''", "<a", "=v"}},
    {"<a " + kFarTooLong + " c>", {"''", "<a", "=", "c="}},
    {"<!--" + kFarTooLong + "-->z<c>", {"''", "!", "'z'", "<c"}},
    // After the last tag.
    {"<a>" + kFits, {"''", "<a", "'" + kFits + "'"}},
    {"<a>" + kFarTooLong, {"''", "<a", "''"}},
    {kFarTooLong, {"''"}},
};

// Every cut that makes two chunks, one byte at a time, and one chunk.
std::vector<std::vector<size_t>> someSplits(size_t length) {
    // Starts with one empty list of cuts, which stands for the uncut input. An input of 46 bytes
    // gives 47 splits: the whole, 45 with a single cut and one byte by byte.
    std::vector<std::vector<size_t>> splits{{}};
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < length; ++at) {
        splits.push_back({at});
        everyByte.push_back(at);
    }
    splits.push_back(everyByte);
    return splits;
}

// Runs one input through a fresh parser and returns its events. With interpreted set, a
// state-change hook that does nothing is installed before the first chunk, so that the whole input
// takes the rule interpreter's path.
Lines eventsOf(const std::string &input, const std::vector<size_t> &cuts, bool interpreted) {
    Lines lines;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kRecording, &lines);
    if (interpreted) {
        parser.onStateChange = [](TorvParserRecord *, uint32_t, uint32_t) {};
    }
    size_t start = 0;
    for (size_t end : cuts) {
        _torvParseChunk(&parser, input.data() + start, static_cast<uint32_t>(end - start));
        start = end;
    }
    _torvParseChunk(&parser, input.data() + start, static_cast<uint32_t>(input.size() - start));
    // Content after the last tag stays pending in the record until this call, so the cases that
    // end in text get their last event here. It also has to clear the length that marks a skipped
    // text, which the two checks below confirm.
    torvParserFinish(&parser);
    EXPECT_EQ(parser.textBuffer, nullptr);
    EXPECT_EQ(parser.textLength, 0u);
    torvParserDestroy(&parser, 0);
    return lines;
}

TEST(LongText, ArrivesAsTheEmptyText) {
    for (const LongTextCase &c : kCases) {
        Lines lines;
        TorvParserRecord parser;
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kRecording, &lines);
        // Parses in a single call with no separate finish, yet the same events are expected,
        // including the one for the text after the last tag.
        torvParserParseString(&parser, c.input.data(), static_cast<uint32_t>(c.input.size()));
        EXPECT_EQ(lines, c.events) << c.input;
        torvParserDestroy(&parser, 0);
    }
}

TEST(LongText, ArrivesAsTheEmptyTextAtEveryCut) {
    for (const LongTextCase &c : kCases) {
        for (const auto &cuts : someSplits(c.input.size())) {
            for (const bool interpreted : {false, true}) {
                EXPECT_EQ(eventsOf(c.input, cuts, interpreted), c.events)
                    << c.input << ", " << cuts.size() << " cuts from "
                    << (cuts.empty() ? 0 : cuts.front()) << (interpreted ? ", interpreted" : "");
            }
        }
    }
}

// Between chunks the record shows the text being skipped: no buffer and the length UINT32_MAX;
// the divert hook then gets no text.
TEST(LongText, TheRecordShowsTheSkippedText) {
    for (const bool interpreted : {false, true}) {
        Lines lines;
        TorvParserRecord parser;
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kRecording, &lines);
        if (interpreted) {
            parser.onStateChange = [](TorvParserRecord *, uint32_t, uint32_t) {};
        }
        // Static because the hook is a plain function pointer and its lambda can capture nothing.
        // Both passes of the loop share it, hence the clear.
        static std::vector<std::string> diverted;
        diverted.clear();
        parser.onDivert = [](TorvParserRecord *p, int32_t next, uint32_t oldFlags,
                             uint32_t newFlags, char *text, uint32_t length) {
            // Keeps a null text apart from an empty but present one, and shows the length that
            // came with it.
            diverted.push_back(text == nullptr ? "null " + std::to_string(length)
                                               : std::string(text, length));
            // The hook takes the place of the library's own dispatcher, so it passes the call on
            // for the handlers to keep running.
            _torvOnDivert(p, next, oldFlags, newFlags, text, length);
        };
        const std::string input = "<a>" + kFarTooLong;
        _torvParseChunk(&parser, input.data(), static_cast<uint32_t>(input.size()));
        EXPECT_EQ(parser.textBuffer, nullptr);
        EXPECT_EQ(parser.textLength, UINT32_MAX);
        // An append while a text is being skipped must not start a new buffer, or the end of the
        // long text would arrive as if it were complete.
        _torvParserAppendBuffer(&parser, "more", 0, 4);
        EXPECT_EQ(parser.textBuffer, nullptr);
        // The two "y" still belong to the skipped text, "<" ends it, and "z" is the first byte
        // collected afterwards.
        _torvParseChunk(&parser, "yy<b>z", 6);
        // The first "null 0" is the empty content before "<a", the second the skipped text: the
        // hook gets length 0, not the UINT32_MAX held in the record.
        EXPECT_EQ(diverted, (std::vector<std::string>{"null 0", "a", "null 0", "b"}));
        EXPECT_EQ(std::string(parser.textBuffer, parser.textLength), "z");
        torvParserFinish(&parser);
        torvParserDestroy(&parser, 0);
    }
}

} // namespace

namespace {

// Takes exactly the given length, so the recorded lines also check the lengths and do not depend
// on a terminating zero.
std::string spanOf(const char *text, size_t length) {
    return std::string(text, length);
}

// Writes the same marks as kRecording, so the expected events of kCases serve for both kinds of
// handler.
const TorvSpanHandlerSet kRecordingSpans = {
    nullptr,
    nullptr,
    [](TorvParserRecord *, void *c, const char *name, size_t length) {
        linesOf(c).push_back("<" + spanOf(name, length));
    },
    [](TorvParserRecord *, void *c, const char *name, size_t length) {
        linesOf(c).push_back("/" + spanOf(name, length));
    },
    [](TorvParserRecord *, void *c, const char *name, size_t nameLength, const char *value,
       size_t valueLength) {
        linesOf(c).push_back(spanOf(name, nameLength) + "=" + spanOf(value, valueLength));
    },
    [](TorvParserRecord *, void *c, const char *text, size_t length) {
        linesOf(c).push_back("'" + spanOf(text, length) + "'");
    },
    [](TorvParserRecord *, void *c, const char *text, size_t length) {
        linesOf(c).push_back("!" + spanOf(text, length));
    },
};

// The span handlers get the same: the scan for them drops a text too long as the others do.
TEST(LongText, ArrivesAsTheEmptyTextToSpanHandlers) {
    for (const LongTextCase &c : kCases) {
        for (const auto &cuts : someSplits(c.input.size())) {
            Lines lines;
            TorvParserRecord parser;
            // Stops the test unless initialization reports 1, because everything after it uses the
            // record.
            ASSERT_EQ(torvParserInitializeWithSpans(&parser, &kRecordingSpans, &lines), 1);
            size_t start = 0;
            for (size_t end : cuts) {
                _torvParseChunk(&parser, c.input.data() + start,
                                static_cast<uint32_t>(end - start));
                start = end;
            }
            _torvParseChunk(&parser, c.input.data() + start,
                            static_cast<uint32_t>(c.input.size() - start));
            // Has to come before the comparison, as it delivers the text still pending after the
            // last tag.
            torvParserFinish(&parser);
            torvParserDestroy(&parser, 0);
            EXPECT_EQ(lines, c.events) << c.input << ", " << cuts.size() << " cuts from "
                                       << (cuts.empty() ? 0 : cuts.front());
        }
    }
}

} // namespace
