// The shipped grammar, row by row, and the rule index built from it.
#include <cstring>
#include <gtest/gtest.h>
#include <torv/parser.h>

namespace {

// States, actions and flags are written as plain numbers, so a changed value of a library constant
// fails the test instead of changing both sides.
struct ExpectedRule {
    int32_t state;
    uint8_t match;
    uint8_t character;
    uint32_t action;
    int32_t nextState;
    uint32_t requireAny;
    uint32_t forbidAny;
    uint32_t setFlags;
    uint32_t clearFlags;
};

constexpr uint8_t C = TORV_MATCH_CHAR;
constexpr uint8_t B = TORV_MATCH_BLANK;
constexpr uint8_t NC = TORV_MATCH_NOT_CHAR;
constexpr uint8_t NB = TORV_MATCH_NOT_BLANK;

// Order matters within a state, because the first row that fits takes the byte. In state 1 "!"
// also fits the later not-blank row, yet "<!" gives 0x10006, without that row's 0x8. A row fits if
// the flags hold at least one requireAny bit, or requireAny is 0, and no forbidAny bit. So the
// first "-" after "<!" takes the row that sets 0x20000, and the second takes the next row, to
// state 5. Where the action lacks 0x1, the nextState of 0 is not used.
const ExpectedRule kRules[25] = {
    {0, C, '<', 0x3, 1, 0, 0, 0x6, 0x1},
    {1, C, '/', 0x6, 0, 0, 0x10, 0x10, 0},
    {1, C, '>', 0x3, 0, 0, 0, 0x1, 0x3001e},
    {1, C, '!', 0x6, 0, 0, 0x8, 0x10000, 0},
    {1, C, '-', 0x6, 0, 0x10000, 0x20000, 0x20000, 0},
    {1, C, '-', 0x3, 5, 0x20000, 0, 0x8000, 0x3001c},
    {1, B, 0, 0x3, 2, 0x8, 0, 0x20, 0x3001c},
    {1, B, 0, 0x0, 0, 0, 0x8, 0, 0},
    {1, NB, 0, 0x6, 0, 0, 0x8, 0x8, 0},
    {2, C, '/', 0x6, 0, 0, 0x10, 0x10, 0},
    {2, C, '>', 0x3, 0, 0, 0, 0x1, 0x72},
    {2, C, '=', 0x3, 3, 0, 0, 0x400, 0x60},
    {2, B, 0, 0x0, 0, 0, 0x40, 0, 0},
    {2, B, 0, 0x3, 2, 0x40, 0, 0x20, 0x40},
    {2, NB, 0, 0x6, 0, 0, 0x40, 0x40, 0},
    {3, C, '>', 0x3, 0, 0, 0, 0x1, 0x402},
    {3, B, 0, 0x3, 2, 0, 0, 0x20, 0x400},
    {3, C, '"', 0x3, 4, 0, 0, 0x81000, 0x400},
    {3, C, '\'', 0x3, 4, 0, 0, 0x1000, 0x400},
    {4, C, '"', 0x3, 2, 0x80000, 0, 0x20, 0x81000},
    {4, C, '\'', 0x3, 2, 0, 0x80000, 0x20, 0x1000},
    {5, C, '>', 0x3, 0, 0x60000, 0, 0x1, 0x68000},
    {5, NC, '-', 0x6, 0, 0, 0, 0, 0x60000},
    {5, C, '-', 0x2, 0, 0, 0x20000, 0x20000, 0},
    {5, C, '-', 0x2, 0, 0, 0x40000, 0x40000, 0},
};

struct ExpectedIndex {
    // A row number here; the library's own field is a pointer to that row.
    uint32_t firstRule;
    uint32_t ruleCount;
};

// Each state starts where the one before ends: 1 + 8 = 9, 9 + 6 = 15, up to 21 + 4 = 25, the
// number of rules. Adding a row shifts the start of every later state.
const ExpectedIndex kIndex[6] = {{0, 1}, {1, 8}, {9, 6}, {15, 4}, {19, 2}, {21, 4}};

TEST(StateTables, EveryRuleRowHoldsItsValues) {
    // The row number is in each message because many rows differ in just one field.
    for (int row = 0; row < 25; ++row) {
        const TorvRuleRow &actual = torvStateTableRules[row];
        const ExpectedRule &expected = kRules[row];
        EXPECT_EQ(actual.state, expected.state) << "row " << row;
        EXPECT_EQ(actual.match, expected.match) << "row " << row;
        EXPECT_EQ(actual.character, expected.character) << "row " << row;
        // The reserved bytes have no column in kRules and must be zero in every row.
        EXPECT_EQ(actual.reserved[0], 0) << "row " << row;
        EXPECT_EQ(actual.reserved[1], 0) << "row " << row;
        EXPECT_EQ(actual.action, expected.action) << "row " << row;
        EXPECT_EQ(actual.nextState, expected.nextState) << "row " << row;
        EXPECT_EQ(actual.requireAny, expected.requireAny) << "row " << row;
        EXPECT_EQ(actual.forbidAny, expected.forbidAny) << "row " << row;
        EXPECT_EQ(actual.setFlags, expected.setFlags) << "row " << row;
        EXPECT_EQ(actual.clearFlags, expected.clearFlags) << "row " << row;
    }
}

// Filled when the library is loaded, before any parser exists.
TEST(StateTables, RuleIndexIsInPlaceWithoutAnyInitialisation) {
    for (int state = 0; state < 6; ++state) {
        // A row's position must equal its state number, since states are looked up by position.
        EXPECT_EQ(torvStateTable[state].state, state);
        // Compares addresses, so the index must point into the shared rules themselves, not into
        // an equal copy.
        EXPECT_EQ(torvStateTable[state].firstRule, &torvStateTableRules[kIndex[state].firstRule])
            << "state " << state;
        EXPECT_EQ(torvStateTable[state].ruleCount, kIndex[state].ruleCount) << "state " << state;
    }
}

} // namespace
