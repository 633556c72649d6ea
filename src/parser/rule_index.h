// The rule index: for each state, where its rows begin in the rule table and how many there are.
// Worked out in constant expressions for the shipped table and at run time for a caller's.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

constexpr void writeGroup(TorvStateRow *states, uint32_t stateCount, int32_t state,
                          const TorvRuleRow *first, uint32_t count) {
    // A caller's rule rows may name states the state table does not have.
    if (state < 0 || static_cast<uint32_t>(state) >= stateCount) {
        return;
    }
    states[state].firstRule = first;
    states[state].ruleCount = count;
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

inline constexpr uint32_t kIndexStateCount = 6; // rows of torvStateTable

struct StateIndex {
    TorvStateRow rows[kIndexStateCount];
};

constexpr StateIndex indexOf(const TorvRuleRow *rules, uint32_t ruleCount) {
    StateIndex index{};
    for (uint32_t state = 0; state < kIndexStateCount; ++state) {
        index.rows[state] = TorvStateRow{static_cast<int32_t>(state), nullptr, 0};
    }
    groupRules(rules, ruleCount, index.rows, kIndexStateCount);
    return index;
}

} // namespace torv::parser
