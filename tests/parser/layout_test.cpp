// The public records are an ABI: field order, widths and offsets are fixed.
#include <cstddef>
#include <gtest/gtest.h>
#include <torv/parser.h>
#include <type_traits>

namespace {

// These checks happen at compile time, so a moved field stops the build rather than failing a run.
TEST(ParserLayout, RuleRowIsThirtyTwoBytesWithFixedOffsets) {
    static_assert(sizeof(TorvRuleRow) == 32);
    static_assert(offsetof(TorvRuleRow, state) == 0);
    static_assert(offsetof(TorvRuleRow, match) == 4);
    static_assert(offsetof(TorvRuleRow, character) == 5);
    // match and character take one byte each at 4 and 5, then two bytes of padding align action to
    // 8. Six 4-byte fields from there end at 8 + 24 = 32.
    static_assert(offsetof(TorvRuleRow, action) == 8);
    static_assert(offsetof(TorvRuleRow, nextState) == 12);
    static_assert(offsetof(TorvRuleRow, requireAny) == 16);
    static_assert(offsetof(TorvRuleRow, forbidAny) == 20);
    static_assert(offsetof(TorvRuleRow, setFlags) == 24);
    static_assert(offsetof(TorvRuleRow, clearFlags) == 28);
    // 25 rules of 32 bytes each. Adding a rule changes this number as well as the rule count
    // expected by the lifecycle tests.
    EXPECT_EQ(sizeof(torvStateTableRules), 800u);
}

// is_same_v also pins signedness, which sizes and offsets would not show: turning int32_t into
// uint32_t would leave the layout alone but change how callers read negative values.
TEST(ParserLayout, FieldWidths) {
    static_assert(std::is_same_v<decltype(TorvParserRecord::extensionType), int32_t>);
    static_assert(std::is_same_v<decltype(TorvParserRecord::stateCount), uint32_t>);
    static_assert(std::is_same_v<decltype(TorvParserRecord::ruleCount), uint32_t>);
    static_assert(std::is_same_v<decltype(TorvParserRecord::textLength), uint32_t>);
    static_assert(std::is_same_v<decltype(TorvParserRecord::flags), uint32_t>);
    static_assert(std::is_same_v<decltype(TorvStateRow::state), int32_t>);
    static_assert(std::is_same_v<decltype(TorvStateRow::ruleCount), uint32_t>);
    static_assert(std::is_same_v<decltype(HtmlBuilderRecord::skipNextAttribute), uint8_t>);
    static_assert(std::is_same_v<decltype(HtmlBuilderRecord::options), uint32_t>);
    // Seven function pointers without padding. The size is given in pointers, so it holds for
    // 4-byte and 8-byte ones alike, and it lets the lifecycle tests compare handler sets bytewise.
    static_assert(sizeof(TorvHandlerSet) == 7 * sizeof(void (*)()));
}

// The record mixes pointers with 32-bit fields, so most offsets depend on the pointer size. Only
// the order is fixed here: each check links a field to the next named one, and the chain as a
// whole orders them all.
TEST(ParserLayout, ParserRecordFieldOrder) {
    // The one absolute offset in this record. The lifecycle test of a new record relies on it when
    // it skips the type and expects zero bytes after it.
    static_assert(offsetof(TorvParserRecord, extensionType) == 0);
    static_assert(offsetof(TorvParserRecord, extensionType) < offsetof(TorvParserRecord, handlers));
    static_assert(offsetof(TorvParserRecord, handlers) < offsetof(TorvParserRecord, stateTable));
    static_assert(offsetof(TorvParserRecord, stateTable) < offsetof(TorvParserRecord, stateCount));
    static_assert(offsetof(TorvParserRecord, stateCount) < offsetof(TorvParserRecord, ruleTable));
    static_assert(offsetof(TorvParserRecord, ruleTable) < offsetof(TorvParserRecord, ruleCount));
    static_assert(offsetof(TorvParserRecord, ruleCount) < offsetof(TorvParserRecord, currentState));
    static_assert(offsetof(TorvParserRecord, currentState) <
                  offsetof(TorvParserRecord, lastElementName));
    static_assert(offsetof(TorvParserRecord, lastElementName) <
                  offsetof(TorvParserRecord, lastAttributeName));
    static_assert(offsetof(TorvParserRecord, lastAttributeName) <
                  offsetof(TorvParserRecord, textBuffer));
    static_assert(offsetof(TorvParserRecord, textBuffer) < offsetof(TorvParserRecord, textLength));
    static_assert(offsetof(TorvParserRecord, textLength) < offsetof(TorvParserRecord, flags));
    static_assert(offsetof(TorvParserRecord, flags) < offsetof(TorvParserRecord, extension));
    static_assert(offsetof(TorvParserRecord, extension) < offsetof(TorvParserRecord, userContext));
    static_assert(offsetof(TorvParserRecord, userContext) <
                  offsetof(TorvParserRecord, onStateChange));
    static_assert(offsetof(TorvParserRecord, onStateChange) < offsetof(TorvParserRecord, onDivert));
    static_assert(offsetof(TorvParserRecord, onDivert) < offsetof(TorvParserRecord, setParam));
    static_assert(offsetof(TorvParserRecord, setParam) < offsetof(TorvParserRecord, getParam));
    // Nothing is left to check at run time; reaching this line means the assertions above
    // compiled.
    SUCCEED();
}

} // namespace
