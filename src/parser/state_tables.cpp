// The shipped grammar as data, and the rule index derived from it at compile time.
#include "state_tables.h"

namespace torv::parser {
namespace {

constexpr uint32_t kMarkupEnd = TORV_FLAG_MARKUP | TORV_FLAG_NAME_PENDING | TORV_FLAG_NAME_STARTED |
                                TORV_FLAG_SLASH | TORV_FLAG_BANG | TORV_FLAG_DASH1;
constexpr uint32_t kNameEnd = kMarkupEnd & ~TORV_FLAG_MARKUP;
constexpr uint32_t kAttributeEnd = TORV_FLAG_ATTR_LIST | TORV_FLAG_ATTR_NAME;
constexpr uint32_t kDashes = TORV_FLAG_DASH1 | TORV_FLAG_DASH2;
constexpr uint32_t kQuotes = TORV_FLAG_QUOTED | TORV_FLAG_DOUBLE_QUOTE;
constexpr uint32_t kStep = TORV_ACTION_TRANSITION | TORV_ACTION_FLAGS;
constexpr uint32_t kNoteAndKeep = TORV_ACTION_FLAGS | TORV_ACTION_KEEP;
constexpr uint32_t kNoteAndDrop = TORV_ACTION_FLAGS;
constexpr uint32_t kDrop = 0;

struct RuleFields {
    int32_t state;
    uint8_t match;
    char character;
    uint32_t action;
    int32_t nextState;
    uint32_t requireAny;
    uint32_t forbidAny;
    uint32_t setFlags;
    uint32_t clearFlags;
};

constexpr TorvRuleRow row(RuleFields f) {
    return TorvRuleRow{f.state,      f.match,     static_cast<uint8_t>(f.character),
                       {0, 0},       f.action,    f.nextState,
                       f.requireAny, f.forbidAny, f.setFlags,
                       f.clearFlags};
}

constexpr void writeGroup(TorvStateRow *states, uint32_t stateCount, int32_t state,
                          const TorvRuleRow *first, uint32_t count) {
    // A caller's rule rows may name states the state table does not have.
    if (state < 0 || static_cast<uint32_t>(state) >= stateCount) {
        return;
    }
    // Unchanged rows are not written: the shared rows may be read on other threads.
    TorvStateRow &target = states[state];
    if (target.firstRule != first) {
        target.firstRule = first;
    }
    if (target.ruleCount != count) {
        target.ruleCount = count;
    }
}

// The first group is state 0's from row 0 on, so a table that does not begin with state 0 (or
// has no rows) leaves state 0 with no rules; every other state without rows keeps its values.
constexpr void groupRules(const TorvRuleRow *rules, uint32_t ruleCount, TorvStateRow *states,
                          uint32_t stateCount) {
    int32_t groupState = 0;
    uint32_t groupFirst = 0;
    for (uint32_t at = 0; at < ruleCount; ++at) {
        if (rules[at].state != groupState) {
            writeGroup(states, stateCount, groupState, rules + groupFirst, at - groupFirst);
            groupState = rules[at].state;
            groupFirst = at;
        }
    }
    writeGroup(states, stateCount, groupState, rules + groupFirst, ruleCount - groupFirst);
}

constexpr uint32_t kStateCount = 6;

struct StateIndex {
    TorvStateRow rows[kStateCount];
};

constexpr StateIndex indexOf(const TorvRuleRow *rules, uint32_t ruleCount) {
    StateIndex index{};
    for (uint32_t state = 0; state < kStateCount; ++state) {
        index.rows[state] = TorvStateRow{static_cast<int32_t>(state), nullptr, 0};
    }
    groupRules(rules, ruleCount, index.rows, kStateCount);
    return index;
}

} // namespace
} // namespace torv::parser

using namespace torv::parser;

extern "C" {

constexpr TorvRuleRow torvStateTableRules[25] = {
    // Content: only "<" matters.
    row({TORV_STATE_CONTENT, TORV_MATCH_CHAR, '<', kStep, TORV_STATE_TAG_NAME, 0, 0,
         TORV_FLAG_MARKUP | TORV_FLAG_NAME_PENDING, TORV_FLAG_CONTENT}),
    // Tag name.
    row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '/', kNoteAndKeep, 0, 0, TORV_FLAG_SLASH,
         TORV_FLAG_SLASH, 0}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '>', kStep, TORV_STATE_CONTENT, 0, 0,
         TORV_FLAG_CONTENT, kMarkupEnd}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '!', kNoteAndKeep, 0, 0, TORV_FLAG_NAME_STARTED,
         TORV_FLAG_BANG, 0}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '-', kNoteAndKeep, 0, TORV_FLAG_BANG,
         TORV_FLAG_DASH1, TORV_FLAG_DASH1, 0}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '-', kStep, TORV_STATE_COMMENT, TORV_FLAG_DASH1, 0,
         TORV_FLAG_COMMENT, kNameEnd}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_BLANK, 0, kStep, TORV_STATE_ATTRIBUTES,
         TORV_FLAG_NAME_STARTED, 0, TORV_FLAG_ATTR_LIST, kNameEnd}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_BLANK, 0, kDrop, 0, 0, TORV_FLAG_NAME_STARTED, 0, 0}),
    row({TORV_STATE_TAG_NAME, TORV_MATCH_NOT_BLANK, 0, kNoteAndKeep, 0, 0, TORV_FLAG_NAME_STARTED,
         TORV_FLAG_NAME_STARTED, 0}),
    // Attribute list.
    row({TORV_STATE_ATTRIBUTES, TORV_MATCH_CHAR, '/', kNoteAndKeep, 0, 0, TORV_FLAG_SLASH,
         TORV_FLAG_SLASH, 0}),
    row({TORV_STATE_ATTRIBUTES, TORV_MATCH_CHAR, '>', kStep, TORV_STATE_CONTENT, 0, 0,
         TORV_FLAG_CONTENT, TORV_FLAG_MARKUP | TORV_FLAG_SLASH | kAttributeEnd}),
    row({TORV_STATE_ATTRIBUTES, TORV_MATCH_CHAR, '=', kStep, TORV_STATE_VALUE, 0, 0,
         TORV_FLAG_ATTR_VALUE, kAttributeEnd}),
    row({TORV_STATE_ATTRIBUTES, TORV_MATCH_BLANK, 0, kDrop, 0, 0, TORV_FLAG_ATTR_NAME, 0, 0}),
    row({TORV_STATE_ATTRIBUTES, TORV_MATCH_BLANK, 0, kStep, TORV_STATE_ATTRIBUTES,
         TORV_FLAG_ATTR_NAME, 0, TORV_FLAG_ATTR_LIST, TORV_FLAG_ATTR_NAME}),
    row({TORV_STATE_ATTRIBUTES, TORV_MATCH_NOT_BLANK, 0, kNoteAndKeep, 0, 0, TORV_FLAG_ATTR_NAME,
         TORV_FLAG_ATTR_NAME, 0}),
    // Unquoted value.
    row({TORV_STATE_VALUE, TORV_MATCH_CHAR, '>', kStep, TORV_STATE_CONTENT, 0, 0, TORV_FLAG_CONTENT,
         TORV_FLAG_MARKUP | TORV_FLAG_ATTR_VALUE}),
    row({TORV_STATE_VALUE, TORV_MATCH_BLANK, 0, kStep, TORV_STATE_ATTRIBUTES, 0, 0,
         TORV_FLAG_ATTR_LIST, TORV_FLAG_ATTR_VALUE}),
    row({TORV_STATE_VALUE, TORV_MATCH_CHAR, '"', kStep, TORV_STATE_QUOTED, 0, 0, kQuotes,
         TORV_FLAG_ATTR_VALUE}),
    row({TORV_STATE_VALUE, TORV_MATCH_CHAR, '\'', kStep, TORV_STATE_QUOTED, 0, 0, TORV_FLAG_QUOTED,
         TORV_FLAG_ATTR_VALUE}),
    // Quoted value.
    row({TORV_STATE_QUOTED, TORV_MATCH_CHAR, '"', kStep, TORV_STATE_ATTRIBUTES,
         TORV_FLAG_DOUBLE_QUOTE, 0, TORV_FLAG_ATTR_LIST, kQuotes}),
    row({TORV_STATE_QUOTED, TORV_MATCH_CHAR, '\'', kStep, TORV_STATE_ATTRIBUTES, 0,
         TORV_FLAG_DOUBLE_QUOTE, TORV_FLAG_ATTR_LIST, TORV_FLAG_QUOTED}),
    // Comment.
    row({TORV_STATE_COMMENT, TORV_MATCH_CHAR, '>', kStep, TORV_STATE_CONTENT, kDashes, 0,
         TORV_FLAG_CONTENT, TORV_FLAG_COMMENT | kDashes}),
    row({TORV_STATE_COMMENT, TORV_MATCH_NOT_CHAR, '-', kNoteAndKeep, 0, 0, 0, 0, kDashes}),
    row({TORV_STATE_COMMENT, TORV_MATCH_CHAR, '-', kNoteAndDrop, 0, 0, TORV_FLAG_DASH1,
         TORV_FLAG_DASH1, 0}),
    row({TORV_STATE_COMMENT, TORV_MATCH_CHAR, '-', kNoteAndDrop, 0, 0, TORV_FLAG_DASH2,
         TORV_FLAG_DASH2, 0}),
};

} // extern "C"

namespace torv::parser {
namespace {

constexpr StateIndex kShippedIndex = indexOf(torvStateTableRules, 25);

} // namespace
} // namespace torv::parser

extern "C" {

// Filled by constant initialisation, so the index is in place before any code can run.
constinit TorvStateRow torvStateTable[6] = {kShippedIndex.rows[0], kShippedIndex.rows[1],
                                            kShippedIndex.rows[2], kShippedIndex.rows[3],
                                            kShippedIndex.rows[4], kShippedIndex.rows[5]};

} // extern "C"

namespace torv::parser {

void indexRulesByState(const TorvRuleRow *rules, uint32_t ruleCount, TorvStateRow *states,
                       uint32_t stateCount) {
    if (states == nullptr || (rules == nullptr && ruleCount > 0)) {
        return;
    }
    groupRules(rules, ruleCount, states, stateCount);
}

void restoreSharedRuleIndex() {
    for (uint32_t state = 0; state < kStateCount; ++state) {
        const TorvStateRow &shipped = kShippedIndex.rows[state];
        writeGroup(torvStateTable, kStateCount, static_cast<int32_t>(state), shipped.firstRule,
                   shipped.ruleCount);
    }
}

} // namespace torv::parser
