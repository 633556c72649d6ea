// The rule index of the state table: where each state's rules begin and how many there are.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// Groups the rule rows by state, in table order, and writes each group's first row and size into
// the state row of that number; a state split into two runs keeps the later one. Groups of
// out-of-range states are skipped.
void indexRulesByState(const TorvRuleRow *rules, uint32_t ruleCount, TorvStateRow *states,
                       uint32_t stateCount);

} // namespace torv::parser
