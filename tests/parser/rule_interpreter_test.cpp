// The scanner with a caller's own tables: combinations the shipped grammar never uses, and rows
// that point outside the tables.
#include "event_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_test::EventRecorder;
using Events = std::vector<std::string>;

// The shipped rows combine these bits only as 0x3, 0x6, 0x2 and 0x0. The tables below also use T
// alone and T | F | K, so they reach paths that the shipped grammar leaves untested.
constexpr uint32_t T = TORV_ACTION_TRANSITION;
constexpr uint32_t F = TORV_ACTION_FLAGS;
constexpr uint32_t K = TORV_ACTION_KEEP;

// Value-initialising the row leaves requireAny, forbidAny and clearFlags at zero, so a rule made
// here applies whatever the flags are and clears none of them.
TorvRuleRow rule(int32_t state, uint8_t match, char character, uint32_t action, int32_t nextState,
                 uint32_t setFlags = 0) {
    TorvRuleRow row{};
    row.state = state;
    row.match = match;
    // Going through uint8_t keeps a byte above 0x7f in the range 128 to 255 where char is signed.
    row.character = static_cast<uint8_t>(character);
    row.action = action;
    row.nextState = nextState;
    row.setFlags = setFlags;
    return row;
}

struct TableCase {
    const char *what;
    // Rows of one state must stand together, because the index keeps just a first row and a count
    // for each state.
    std::vector<TorvRuleRow> rules;
    std::string input;
    Events hookCalls;
};

// Flags start at 0x1, and a byte that no rule matches joins the text. In the third case the first
// "x" rule names state 2 of a two-state table, so it is passed over with its 0x100 and the second
// "x" rule sets 0x200, giving 0x201. The "y" rule names state -1, so "y" is plain text, and "<"
// hands over "ay".
const TableCase kCases[] = {
    {"a transition that keeps its byte still leaves it out of every text",
     {rule(0, TORV_MATCH_CHAR, 'x', T | F | K, 1, 0x100),
      rule(1, TORV_MATCH_CHAR, 'y', T | F | K, 0)},
     "axbyc<",
     {"stateChange(0x1, 0x101)", R"(divert(1, 0x1, 0x101, "a", 1))", "stateChange(0x101, 0x101)",
      R"(divert(0, 0x101, 0x101, "b", 1))"}},
    {"a transition without flag update hands over the unchanged flags twice",
     {rule(0, TORV_MATCH_CHAR, 'x', T, 1, 0x100), rule(1, TORV_MATCH_CHAR, 'y', T, 0)},
     "axby",
     {R"(divert(1, 0x1, 0x1, "a", 1))", R"(divert(0, 0x1, 0x1, "b", 1))"}},
    {"a transition to a state outside the table is ignored",
     {rule(0, TORV_MATCH_CHAR, 'x', T | F, 2, 0x100), rule(0, TORV_MATCH_CHAR, 'x', F, 0, 0x200),
      rule(0, TORV_MATCH_CHAR, 'y', T | F, -1, 0x400), rule(0, TORV_MATCH_CHAR, '<', T, 1)},
     "axy<",
     {"stateChange(0x1, 0x201)", R"(divert(1, 0x201, 0x201, "ay", 2))"}},
    {"match kinds above ANY never match; ANY always does",
     {rule(0, 5, 'a', T | F, 1, 0x100), rule(0, 255, 'a', T | F, 1, 0x100),
      rule(0, TORV_MATCH_ANY, 0, F | K, 0, 0x200), rule(1, TORV_MATCH_ANY, 0, T, 0)},
     "ab",
     {"stateChange(0x1, 0x201)", "stateChange(0x201, 0x201)"}},
    {"a state without rules keeps every byte",
     {rule(1, TORV_MATCH_ANY, 0, T | F, 0, 0x100)},
     "abc",
     {}},
};

TEST(RuleInterpreter, CallersTables) {
    for (const TableCase &c : kCases) {
        EventRecorder recorder;
        // With an empty handler set, the recorded lines can come only from the hooks.
        recorder.initialize(TORV_EXTENSION_NONE, TorvHandlerSet{});
        recorder.recordHooks();
        TorvStateRow states[2] = {{0, nullptr, 0}, {1, nullptr, 0}};
        TorvParserRecord *parser = recorder.parser();
        // All four table fields must be set before the indexing call, which fills firstRule and
        // ruleCount of the rows in states from them.
        parser->ruleTable = c.rules.data();
        parser->ruleCount = static_cast<uint32_t>(c.rules.size());
        parser->stateTable = states;
        parser->stateCount = 2;
        parser->currentState = &states[0];
        _torvParserInitializeStateTableRules(parser);
        // A bare chunk makes no framing calls and does not end the text, so bytes after the last
        // transition, such as "c<" in the first case, leave no line.
        _torvParseChunk(parser, c.input.data(), static_cast<uint32_t>(c.input.size()));
        EXPECT_EQ(recorder.lines(), c.hookCalls) << c.what;
    }
}

TEST(RuleInterpreter, StateWithoutRuleRowsOrWithoutStateKeepsEveryByte) {
    TorvStateRow noRows{0, nullptr, 4}; // a count without rows to count
    // The cast gives both list elements the same type; a plain nullptr would stop the list type
    // from being deduced.
    for (TorvStateRow *state : {&noRows, static_cast<TorvStateRow *>(nullptr)}) {
        EventRecorder recorder;
        recorder.initialize(TORV_EXTENSION_NONE, TorvHandlerSet{});
        recorder.recordHooks();
        recorder.parser()->currentState = state;
        _torvParseChunk(recorder.parser(), "<a>", 3);
        EXPECT_TRUE(recorder.lines().empty());
        // This has to stop the test, since building a std::string from a null buffer is undefined.
        ASSERT_NE(recorder.parser()->textBuffer, nullptr);
        EXPECT_EQ(std::string(recorder.parser()->textBuffer, recorder.parser()->textLength), "<a>");
    }
}

} // namespace
