// Events mode: every handler and both hooks record their calls. The same input scanned as one
// chunk, as random chunks, and as random chunks through a caller's copy of the rule tables (which
// the scanner must treat like any foreign table) gives the same calls and leaves the same state;
// so does a scan with one or both hooks left at their defaults, as far as the rest can see, and
// one whose parser indexes the copied rules into state rows of its own. Each scan is framed as a
// caller feeding chunks frames it (initialize, the chunks, torvParserFinish, deinitialize), and
// its handler calls are those of one torvParserParseString. The span handlers, whole or in
// chunks, get the same events with the same bytes.
//
// Input: a byte choosing the largest chunk (1 to 128 bytes), a byte seeding the cuts, markup.
#include "fuzz_support.h"

#include <cstring>
#include <random>
#include <string>
#include <torv/parser.h>

namespace {

using torv_fuzz::ByteReader;

// Every call in order, the calls but for the state-change hook's, and the handler calls alone;
// arguments are length-prefixed, so any bytes they hold cannot be mistaken for the log's own
// structure.
struct Log {
    std::string calls;
    std::string callsButStateChanges;
    std::string handlerCalls;

    static void append(std::string &line, const char *kind,
                       std::initializer_list<std::string_view> arguments) {
        line += kind;
        for (std::string_view argument : arguments) {
            line += ' ';
            line += std::to_string(argument.size());
            line += ':';
            line += argument;
        }
        line += '\n';
    }

    static std::string entry(const char *kind, std::initializer_list<std::string_view> arguments) {
        std::string line;
        append(line, kind, arguments);
        return line;
    }

    void addStateChange(std::initializer_list<std::string_view> arguments) {
        append(calls, "state", arguments);
    }

    void addDivert(std::initializer_list<std::string_view> arguments) {
        const size_t start = calls.size();
        append(calls, "divert", arguments);
        callsButStateChanges.append(calls, start);
    }

    void add(const char *kind, std::initializer_list<std::string_view> arguments) {
        const size_t start = calls.size();
        append(calls, kind, arguments);
        callsButStateChanges.append(calls, start);
        handlerCalls.append(calls, start);
    }
};

Log &logOf(void *context) {
    return *static_cast<Log *>(context);
}

std::string_view checkedString(const char *text) {
    FUZZ_CHECK(text != nullptr);
    return text;
}

void onInitialize(TorvParserRecord *, void *context) {
    logOf(context).add("initialize", {});
}
void onDeinitialize(TorvParserRecord *, void *context) {
    logOf(context).add("deinitialize", {});
}
void onElementBegin(TorvParserRecord *, void *context, const char *name) {
    logOf(context).add("begin", {checkedString(name)});
}
void onElementEnd(TorvParserRecord *, void *context, const char *name) {
    logOf(context).add("end", {checkedString(name)});
}
void onAttributeNew(TorvParserRecord *, void *context, const char *name, const char *value) {
    logOf(context).add("attribute", {checkedString(name), checkedString(value)});
}
void onTextNew(TorvParserRecord *, void *context, const char *text) {
    logOf(context).add("text", {checkedString(text)});
}
void onCommentNew(TorvParserRecord *, void *context, const char *text) {
    logOf(context).add("comment", {checkedString(text)});
}

constexpr TorvHandlerSet kRecordingHandlers = {
    onInitialize,   onDeinitialize, onElementBegin, onElementEnd,
    onAttributeNew, onTextNew,      onCommentNew,
};

// The span handlers log as the others do: the same events with the same bytes.
std::string_view checkedSpan(const char *text, size_t length) {
    FUZZ_CHECK(text != nullptr);
    return std::string_view(text, length);
}

void onSpanElementBegin(TorvParserRecord *, void *context, const char *name, size_t length) {
    logOf(context).add("begin", {checkedSpan(name, length)});
}
void onSpanElementEnd(TorvParserRecord *, void *context, const char *name, size_t length) {
    logOf(context).add("end", {checkedSpan(name, length)});
}
void onSpanAttributeNew(TorvParserRecord *, void *context, const char *name, size_t nameLength,
                        const char *value, size_t valueLength) {
    logOf(context).add("attribute",
                       {checkedSpan(name, nameLength), checkedSpan(value, valueLength)});
}
void onSpanTextNew(TorvParserRecord *, void *context, const char *text, size_t length) {
    logOf(context).add("text", {checkedSpan(text, length)});
}
void onSpanCommentNew(TorvParserRecord *, void *context, const char *text, size_t length) {
    logOf(context).add("comment", {checkedSpan(text, length)});
}

constexpr TorvSpanHandlerSet kRecordingSpanHandlers = {
    onInitialize,       onDeinitialize, onSpanElementBegin, onSpanElementEnd,
    onSpanAttributeNew, onSpanTextNew,  onSpanCommentNew,
};

std::string number(uint64_t value) {
    return std::to_string(value);
}

void recordStateChange(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags) {
    FUZZ_CHECK(parser->flags == newFlags);
    logOf(parser->userContext).addStateChange({number(oldFlags), number(newFlags)});
}

// The text is terminated after exactly length bytes, and null only when nothing was collected.
void recordDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags, uint32_t newFlags,
                  char *text, uint32_t length) {
    FUZZ_CHECK(parser->currentState == parser->stateTable + nextState);
    FUZZ_CHECK(parser->flags == newFlags);
    FUZZ_CHECK(text != nullptr || length == 0);
    FUZZ_CHECK(text == nullptr || text[length] == '\0');
    const std::string_view bytes = text != nullptr ? std::string_view(text, length) : "(null)";
    logOf(parser->userContext)
        .addDivert(
            {number(static_cast<uint32_t>(nextState)), number(oldFlags), number(newFlags), bytes});
    _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
}

void chainToDispatcher(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                       uint32_t newFlags, char *text, uint32_t length) {
    _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
}

// What a scan leaves in the record, with the state as a number so that copied tables compare.
std::string recordState(const TorvParserRecord &parser) {
    std::string state = number(static_cast<uint64_t>(parser.currentState - parser.stateTable));
    state += '|' + number(parser.flags) + '|' + number(parser.textLength) + '|';
    if (parser.textBuffer != nullptr) {
        state.append(parser.textBuffer, parser.textLength);
    }
    state += '|' + std::string(parser.lastElementName ? parser.lastElementName : "(null)");
    state += '|' + std::string(parser.lastAttributeName ? parser.lastAttributeName : "(null)");
    return state;
}

// A caller's own tables with the shipped rows, indexed into the caller's state rows.
struct CopiedTables {
    TorvRuleRow rules[25];
    TorvStateRow states[6];
    TorvStateRow shipped[6];

    CopiedTables() {
        std::memcpy(rules, torvStateTableRules, sizeof rules);
        std::memcpy(states, torvStateTable, sizeof states);
        std::memcpy(shipped, torvStateTable, sizeof shipped);
    }

    // With ownRows the parser keeps the shared state table, so indexing the copied rules gives
    // it rows of its own; the shared rows must stay as shipped.
    void install(TorvParserRecord *parser, bool ownRows) {
        parser->ruleTable = rules;
        if (!ownRows) {
            parser->stateTable = states;
            parser->currentState = &states[TORV_STATE_CONTENT];
        }
        _torvParserInitializeStateTableRules(parser);
        FUZZ_CHECK(std::memcmp(torvStateTable, shipped, sizeof shipped) == 0);
        FUZZ_CHECK(!ownRows || parser->stateTable != torvStateTable);
    }
};

struct Scan {
    Log log;
    std::string finalState;
};

// Which hooks record; the others stay the defaults, which the scanner may skip where calling them
// would change nothing.
enum class Hooks { both, divertOnly, none };

// Which handler set records: the specified one, or the span handlers.
enum class Handlers { plain, spans };

// Scans the markup in chunks cut by the generator (none when maxChunk is 0) between the two
// framing handlers, ending the input with torvParserFinish.
Scan scan(std::string_view markup, size_t maxChunk, unsigned seed, CopiedTables *tables,
          Hooks hooks = Hooks::both, bool ownRows = false, Handlers handlers = Handlers::plain) {
    Scan result;
    TorvParserRecord parser;
    if (handlers == Handlers::spans) {
        FUZZ_CHECK(torvParserInitializeWithSpans(&parser, &kRecordingSpanHandlers, &result.log) ==
                   1);
    } else {
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kRecordingHandlers, &result.log);
    }
    if (tables != nullptr) {
        tables->install(&parser, ownRows);
    }
    if (handlers == Handlers::spans) {
        // The span handlers' parser holds its own record in userContext, where the recording
        // hooks would look for the log: a hook that only chains keeps the fast scans out.
        parser.onDivert = hooks == Hooks::none ? _torvOnDivert : chainToDispatcher;
    } else {
        if (hooks == Hooks::both) {
            parser.onStateChange = recordStateChange;
        }
        if (hooks != Hooks::none) {
            parser.onDivert = recordDivert;
        }
    }
    parser.handlers.initialize(&parser, parser.userContext);
    std::minstd_rand random(seed);
    size_t at = 0;
    while (at < markup.size()) {
        const size_t left = markup.size() - at;
        size_t count = maxChunk == 0 ? left : random() % (maxChunk + 1); // 0: an empty chunk
        count = count < left ? count : left;
        FUZZ_CHECK(_torvParseChunk(&parser, markup.data() + at, static_cast<uint32_t>(count)) == 1);
        at += count;
    }
    result.finalState = recordState(parser);
    torvParserFinish(&parser);
    parser.handlers.deinitialize(&parser, parser.userContext);
    FUZZ_CHECK(parser.textBuffer == nullptr && parser.textLength == 0);
    FUZZ_CHECK(parser.lastElementName == nullptr && parser.lastAttributeName == nullptr);
    torvParserDestroy(&parser, 0);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteReader reader(data, size);
    const size_t maxChunk = size_t{1} << (reader.byte() % 8);
    const unsigned seed = reader.byte();
    const std::string_view markup = reader.rest();

    const Scan whole = scan(markup, 0, seed, nullptr);
    const Scan split = scan(markup, maxChunk, seed, nullptr);
    FUZZ_CHECK(whole.log.calls == split.log.calls);
    FUZZ_CHECK(whole.finalState == split.finalState);

    CopiedTables tables;
    const Scan foreign = scan(markup, maxChunk, seed + 1, &tables);
    FUZZ_CHECK(whole.log.calls == foreign.log.calls);
    FUZZ_CHECK(whole.finalState == foreign.finalState);
    const Scan own = scan(markup, maxChunk, seed + 3, &tables, Hooks::both, true);
    FUZZ_CHECK(whole.log.calls == own.log.calls);
    FUZZ_CHECK(whole.finalState == own.finalState);

    // With default hooks the shipped tables may take the scanner's short cuts; what the recording
    // hooks and handlers see must not change.
    for (const Hooks hooks : {Hooks::divertOnly, Hooks::none}) {
        for (const size_t chunk : {size_t{0}, maxChunk}) {
            const Scan fast = scan(markup, chunk, seed + 2, nullptr, hooks);
            FUZZ_CHECK(hooks == Hooks::none ||
                       fast.log.callsButStateChanges == foreign.log.callsButStateChanges);
            FUZZ_CHECK(fast.log.handlerCalls == foreign.log.handlerCalls);
            FUZZ_CHECK(fast.finalState == foreign.finalState);
        }
    }

    // The span handlers get the same events with the same bytes, whichever scanner runs, and the
    // record carries the same state from chunk to chunk.
    for (const Hooks hooks : {Hooks::none, Hooks::divertOnly}) {
        for (const size_t chunk : {size_t{0}, maxChunk}) {
            const Scan spans =
                scan(markup, chunk, seed + 4, nullptr, hooks, false, Handlers::spans);
            FUZZ_CHECK(spans.log.handlerCalls == whole.log.handlerCalls);
            FUZZ_CHECK(spans.finalState == whole.finalState);
        }
    }

    // The driver makes the same calls as a caller's framing of random chunks, and releases
    // everything.
    Log driven;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kRecordingHandlers, &driven);
    torvParserParseString(&parser, markup.data(), static_cast<uint32_t>(markup.size()));
    FUZZ_CHECK(parser.textBuffer == nullptr && parser.lastElementName == nullptr);
    torvParserDestroy(&parser, 0);
    FUZZ_CHECK(driven.calls == split.log.handlerCalls);
    FUZZ_CHECK(driven.calls.starts_with(Log::entry("initialize", {})) &&
               driven.calls.ends_with(Log::entry("deinitialize", {})));
    return 0;
}
