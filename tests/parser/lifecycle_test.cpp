// Creating, initialising and destroying parser records, and forwarding extension parameters.
#include "event_recorder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using torv_test::EventRecorder;

// Comparing bytes works because the set consists of function pointers without padding between
// them.
bool sameHandlers(const TorvHandlerSet &a, const TorvHandlerSet &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Holds what initialising gives for the types without a builder. onDivert is left to the callers,
// because the HTML builder installs a hook of its own there.
void expectDefaultTablesAndHooks(const TorvParserRecord &parser) {
    EXPECT_EQ(parser.stateTable, torvStateTable);
    EXPECT_EQ(parser.stateCount, 6u);
    EXPECT_EQ(parser.ruleTable, torvStateTableRules);
    EXPECT_EQ(parser.ruleCount, 25u);
    EXPECT_EQ(parser.currentState, &torvStateTable[TORV_STATE_CONTENT]);
    EXPECT_EQ(parser.onStateChange, _torvOnStateChange);
    EXPECT_EQ(parser.textBuffer, nullptr);
    EXPECT_EQ(parser.textLength, 0u);
}

// Fits only a parser initialised with null handlers, since it expects an empty handler set.
void expectParserWithoutExtension(const TorvParserRecord &parser) {
    EXPECT_EQ(parser.extensionType, TORV_EXTENSION_NONE);
    EXPECT_EQ(parser.extension, nullptr);
    EXPECT_TRUE(sameHandlers(parser.handlers, TorvHandlerSet{}));
    EXPECT_EQ(parser.onDivert, _torvOnDivert);
    EXPECT_EQ(parser.setParam, nullptr);
    EXPECT_EQ(parser.getParam, nullptr);
}

TEST(ParserLifecycle, NewRecordIsEmptyButForItsType) {
    TorvParserRecord *parser = torvParserNew();
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->extensionType, TORV_EXTENSION_NONE);
    const auto *bytes = reinterpret_cast<const unsigned char *>(parser);
    // Starts behind the type, which is the first field, and covers the padding too: the whole
    // allocation has to be zeroed, not just the named fields.
    for (size_t at = sizeof parser->extensionType; at < sizeof *parser; ++at) {
        ASSERT_EQ(bytes[at], 0) << "byte " << at;
    }
    // 1 goes with a record that came from torvParserNew. The tests that keep their record on the
    // stack pass 0, so that its memory is left alone.
    torvParserDestroy(parser, 1);
}

TEST(ParserLifecycle, OtherTypesKeepTheCallersHandlersAndContext) {
    // None of these selects a builder. Unknown and negative types are accepted, stored as given
    // and treated like a parser without extension.
    for (const int32_t type : {2, 7, 254, TORV_EXTENSION_NONE, -1}) {
        TorvParserRecord parser;
        int context = 0;
        const TorvHandlerSet handlers = EventRecorder::recordingHandlers();
        EXPECT_EQ(torvParserInitialize(&parser, type, &handlers, &context), 1);
        EXPECT_EQ(parser.extensionType, type);
        EXPECT_TRUE(sameHandlers(parser.handlers, handlers));
        EXPECT_EQ(parser.userContext, &context);
        EXPECT_EQ(parser.extension, nullptr);
        EXPECT_EQ(parser.setParam, nullptr);
        EXPECT_EQ(parser.getParam, nullptr);
        EXPECT_EQ(parser.onDivert, _torvOnDivert);
        EXPECT_EQ(parser.flags, TORV_FLAG_CONTENT);
        EXPECT_EQ(parser.lastElementName, nullptr);
        EXPECT_EQ(parser.lastAttributeName, nullptr);
        expectDefaultTablesAndHooks(parser);

        // An arbitrary value that must survive: without extension functions both calls return
        // without doing anything, so the slot is neither written nor zeroed.
        intptr_t slot = 1234;
        torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_OPTIONS, 5);
        torvParserExtensionGetParam(&parser, TORV_HTML_PARAM_OPTIONS, &slot);
        EXPECT_EQ(slot, 1234);
        torvParserDestroy(&parser, 0);
    }
}

// What the record held is forgotten, not released: these pointers were never allocated.
TEST(ParserLifecycle, InitializeForgetsWhatTheRecordHeld) {
    char name[] = "a";
    char text[] = "b";
    TorvParserRecord parser;
    // Filling the record with a non-zero byte makes a field that initialising misses stand out,
    // where a zeroed record would hide it.
    std::memset(&parser, 0x5a, sizeof parser);
    parser.lastElementName = name;
    parser.lastAttributeName = name;
    parser.textBuffer = text;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    EXPECT_EQ(parser.lastElementName, nullptr);
    EXPECT_EQ(parser.lastAttributeName, nullptr);
    EXPECT_EQ(parser.userContext, nullptr);
    expectParserWithoutExtension(parser);
    expectDefaultTablesAndHooks(parser);
}

// The builders replace the caller's handlers; a builder that cannot be created leaves a parser
// without extension (forced in the allocation failure suite).
TEST(ParserLifecycle, BuilderTypesInstallTheBuilder) {
    for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        TorvParserRecord parser;
        int context = 0;
        const TorvHandlerSet handlers = EventRecorder::recordingHandlers();
        // An assertion that ends the test, because the checks below read through parser.extension.
        ASSERT_EQ(torvParserInitialize(&parser, type, &handlers, &context), 1);
        EXPECT_EQ(parser.extensionType, type);
        ASSERT_NE(parser.extension, nullptr);
        EXPECT_FALSE(sameHandlers(parser.handlers, handlers));
        EXPECT_NE(parser.setParam, nullptr);
        EXPECT_NE(parser.getParam, nullptr);
        // The XML builder leaves the caller's context and the default divert hook in place. The
        // HTML builder takes userContext for itself, puts its own hook in onDivert and keeps the
        // previous one in nextDivert.
        if (type == TORV_EXTENSION_XML) {
            EXPECT_EQ(parser.userContext, &context);
            EXPECT_EQ(parser.onDivert, _torvOnDivert);
        } else {
            EXPECT_EQ(parser.userContext, parser.extension);
            EXPECT_EQ(parser.onDivert, torvExtensionOnDivert);
            EXPECT_EQ(static_cast<HtmlBuilderRecord *>(parser.extension)->nextDivert,
                      _torvOnDivert);
        }
        torvParserDestroy(&parser, 0);
    }
}

TEST(ParserLifecycle, DestroyingAKeptHtmlParserClearsItsContext) {
    TorvParserRecord parser;
    int context = 0;
    torvParserInitialize(&parser, TORV_EXTENSION_HTML, nullptr, &context);
    torvParserDestroy(&parser, 0);
    // For this type userContext pointed at the builder, so keeping it would leave a dangling
    // pointer in a record that lives on. The caller's context is not put back either.
    EXPECT_EQ(parser.userContext, nullptr);
}

TEST(ParserLifecycle, WithoutHandlersTheScannerStillRunsItsHooks) {
    EventRecorder recorder;
    // Initialised directly with null handlers, so the lines seen below can come from the two hooks
    // alone.
    torvParserInitialize(recorder.parser(), TORV_EXTENSION_NONE, nullptr, nullptr);
    recorder.recordHooks();
    const std::string input = "<a b=c>t</a>";
    EXPECT_EQ(
        torvParserParseString(recorder.parser(), input.data(), static_cast<uint32_t>(input.size())),
        1);
    ASSERT_FALSE(recorder.lines().empty());
    for (const std::string &line : recorder.lines()) {
        EXPECT_TRUE(line.starts_with("stateChange(") || line.starts_with("divert(")) << line;
    }
    // The "t" is handed over when the "<" of the end tag arrives: next state 1, old flags 0x1, new
    // flags 0x6, then the text and its length of 1.
    EXPECT_NE(std::find(recorder.lines().begin(), recorder.lines().end(),
                        R"(divert(1, 0x1, 0x6, "t", 1))"),
              recorder.lines().end());
}

TEST(ParserLifecycle, DefaultStateChangeHookChangesNothing) {
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    TorvParserRecord before;
    // Copied as bytes, padding included, so that the memcmp after the call compares like with
    // like.
    std::memcpy(&before, &parser, sizeof parser);
    _torvOnStateChange(&parser, 0xffffffffu, 0);
    EXPECT_EQ(std::memcmp(&before, &parser, sizeof parser), 0);
}

TEST(ParserLifecycle, TableStepSetsItsTenFieldsOnly) {
    TorvParserRecord parser;
    // With this pattern in each byte, the final memcmp proves both halves: the ten fields have
    // their values, and the others, such as flags, handlers and userContext, were not touched.
    std::memset(&parser, 0x5a, sizeof parser);
    TorvParserRecord expected;
    std::memcpy(&expected, &parser, sizeof parser);
    expected.stateTable = torvStateTable;
    expected.stateCount = 6;
    expected.ruleTable = torvStateTableRules;
    expected.ruleCount = 25;
    expected.currentState = &torvStateTable[0];
    expected.onStateChange = _torvOnStateChange;
    expected.onDivert = _torvOnDivert;
    expected.extension = nullptr;
    expected.textBuffer = nullptr;
    expected.textLength = 0;
    _torvParserInitializeStateTable(&parser);
    EXPECT_EQ(std::memcmp(&expected, &parser, sizeof parser), 0);
}

// Flags stay 0, so the first "<" delivers no text; from then on it parses as usual.
TEST(ParserLifecycle, StepFunctionsPrepareAParserWithoutFlags) {
    EventRecorder recorder;
    TorvParserRecord *parser = recorder.parser();
    _torvParserInitializeStateTable(parser);
    // Must follow the table step, because it reads the rule and state tables that step has put
    // into the record.
    _torvParserInitializeStateTableRules(parser);
    EXPECT_EQ(parser->flags, 0u);
    // The two steps set neither handlers nor context, so both are filled in by hand before the
    // first chunk.
    parser->handlers = EventRecorder::recordingHandlers();
    parser->userContext = &recorder;
    const std::string input = "<a>b<c>";
    // Feeding a chunk directly, without one of the drivers, is why the expected lines have no
    // "initialize" or "deinitialize" around them.
    _torvParseChunk(parser, input.data(), static_cast<uint32_t>(input.size()));
    EXPECT_EQ(recorder.lines(), (std::vector<std::string>{R"(elementBegin("a"))", R"(textNew("b"))",
                                                          R"(elementBegin("c"))"}));
}

// Arguments of the latest parameter call. The set function leaves slot null and the get function
// leaves value 0, so the record also shows which of them ran.
struct ParamCall {
    TorvParserRecord *parser = nullptr;
    void *extension = nullptr;
    int32_t param = 0;
    intptr_t value = 0;
    intptr_t *slot = nullptr;
};

// Global because the lambdas stored in the record are plain function pointers and cannot capture a
// local.
ParamCall lastParamCall;

TEST(ParserLifecycle, ParametersGoToTheExtensionFunctions) {
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    int extension = 0;
    // Only the address matters: the forwarding functions must hand it on unchanged, whatever it
    // points to.
    parser.extension = &extension;
    parser.setParam = [](TorvParserRecord *p, void *e, int32_t param, intptr_t value) {
        lastParamCall = {p, e, param, value, nullptr};
    };
    parser.getParam = [](TorvParserRecord *p, void *e, int32_t param, intptr_t *slot) {
        lastParamCall = {p, e, param, 0, slot};
        *slot = 99;
    };
    torvParserExtensionSetParam(&parser, 2, 77);
    EXPECT_EQ(lastParamCall.parser, &parser);
    EXPECT_EQ(lastParamCall.extension, &extension);
    EXPECT_EQ(lastParamCall.param, 2);
    EXPECT_EQ(lastParamCall.value, 77);
    intptr_t slot = 0;
    torvParserExtensionGetParam(&parser, 1, &slot);
    EXPECT_EQ(lastParamCall.param, 1);
    EXPECT_EQ(lastParamCall.slot, &slot);
    EXPECT_EQ(slot, 99);
}

// The rule index step on a caller's tables: groups by state, later runs win, out-of-range states
// are skipped, and states without rows keep their values, except state 0, whose group starts the
// table and so gets no rules when the table starts with another state.
TEST(ParserLifecycle, RuleIndexStepOnCallersTables) {
    // Larger than any rule count in the cases, so a row still holding it was not written.
    constexpr uint32_t kUnset = 0xdead;
    // first is an index into the case's rules and is compared as a pointer; for a row that keeps
    // its values it is not used.
    struct Group {
        uint32_t first;
        uint32_t count; // kUnset: the row keeps its values
    };
    // Example: rule states 1, 0, 1 form three runs. State 1 first gets rule 0, state 0 gets rule
    // 1, then the last run moves state 1 to rule 2 with a count of 1, so rule 0 is no longer
    // reached. With 0, 9, -1, 1 and two states, the middle two are skipped and state 1 starts at
    // rule 3. With 2, 2 state 0 gets a count of 0 while state 1 is not written at all.
    const struct {
        std::vector<int32_t> ruleStates;
        uint32_t stateCount;
        // Needs one entry per state, since the check below indexes it up to stateCount.
        std::vector<Group> expected;
    } cases[] = {
        {{0, 0, 1, 1, 1, 3}, 4, {{0, 2}, {2, 3}, {0, kUnset}, {5, 1}}},
        {{1, 0, 1}, 2, {{1, 1}, {2, 1}}},
        {{2, 2}, 3, {{0, 0}, {0, kUnset}, {0, 2}}},
        {{0, 9, -1, 1}, 2, {{0, 1}, {3, 1}}},
        {{9, 1}, 2, {{0, 0}, {1, 1}}},
        {{}, 2, {{0, 0}, {0, kUnset}}},
    };
    for (const auto &c : cases) {
        std::vector<TorvRuleRow> rules(c.ruleStates.size());
        for (size_t at = 0; at < rules.size(); ++at) {
            rules[at] = TorvRuleRow{};
            rules[at].state = c.ruleStates[at];
        }
        std::vector<TorvStateRow> states(c.stateCount);
        for (uint32_t state = 0; state < c.stateCount; ++state) {
            // A null firstRule together with kUnset marks the row as untouched before the step
            // runs.
            states[state] = TorvStateRow{static_cast<int32_t>(state), nullptr, kUnset};
        }
        TorvParserRecord parser;
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
        // Initialising has pointed the record at the shipped tables. All four fields are replaced
        // before the step, which would otherwise write to the global state table.
        parser.ruleTable = rules.data();
        parser.ruleCount = static_cast<uint32_t>(rules.size());
        parser.stateTable = states.data();
        parser.stateCount = c.stateCount;
        _torvParserInitializeStateTableRules(&parser);
        for (uint32_t state = 0; state < c.stateCount; ++state) {
            const Group &group = c.expected[state];
            EXPECT_EQ(states[state].ruleCount, group.count) << "state " << state;
            if (group.count != kUnset) {
                // Also checked when the count is 0: state 0 without rules must still point at the
                // start of the table.
                EXPECT_EQ(states[state].firstRule, rules.data() + group.first) << "state " << state;
            } else {
                EXPECT_EQ(states[state].firstRule, nullptr) << "state " << state;
            }
        }
    }
}

} // namespace
