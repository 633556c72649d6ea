// The exported tables: the shipped rule rows and the state table with the rule index derived
// from them at compile time.
#include "state_tables.h"

#include "rule_index.h"
#include "shipped_rules.h"

using namespace torv::parser;

extern "C" {

constexpr TorvRuleRow torvStateTableRules[25] = {
    kShippedRules[0],  kShippedRules[1],  kShippedRules[2],  kShippedRules[3],  kShippedRules[4],
    kShippedRules[5],  kShippedRules[6],  kShippedRules[7],  kShippedRules[8],  kShippedRules[9],
    kShippedRules[10], kShippedRules[11], kShippedRules[12], kShippedRules[13], kShippedRules[14],
    kShippedRules[15], kShippedRules[16], kShippedRules[17], kShippedRules[18], kShippedRules[19],
    kShippedRules[20], kShippedRules[21], kShippedRules[22], kShippedRules[23], kShippedRules[24],
};

} // extern "C"

static_assert(sizeof torvStateTableRules == sizeof kShippedRules);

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

} // namespace torv::parser
