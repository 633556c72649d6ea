#include "fast_scanner.h"

#include "byte_finder.h"
#include "rule_index.h"
#include "rule_interpreter.h"
#include "scan_plan.h"
#include "shipped_rules.h"
#include "text_collector.h"

namespace torv::parser {
namespace {

static_assert(kShippedStateCount == kPlanStateCount && kIndexStateCount == kPlanStateCount);

constexpr StateIndex kIndex = indexOf(kShippedRules, kShippedRuleCount);
constexpr uint32_t kModeCount = modeCountOf(kIndex.rows);
constexpr ScanPlan<kModeCount> kPlan =
    makeScanPlan<kModeCount>(kShippedRules, kShippedRuleCount, kIndex.rows);

constexpr uint32_t kNoState = UINT32_MAX;

// The number of the shipped state row, or kNoState for any other pointer.
uint32_t shippedStateOf(const TorvStateRow *row) {
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(row) - reinterpret_cast<uintptr_t>(torvStateTable);
    const uintptr_t state = offset / sizeof(TorvStateRow);
    if (offset % sizeof(TorvStateRow) != 0 || state >= kPlanStateCount) {
        return kNoState;
    }
    return static_cast<uint32_t>(state);
}

// Whether the shared row of a state still holds the index the plan was made from.
bool rowAsShipped(uint32_t state) {
    const TorvStateRow &shipped = kIndex.rows[state];
    const TorvRuleRow *first = shipped.firstRule != nullptr
                                   ? torvStateTableRules + (shipped.firstRule - kShippedRules)
                                   : nullptr;
    const TorvStateRow &row = torvStateTable[state];
    return row.firstRule == first && row.ruleCount == shipped.ruleCount;
}

// What the interpreter reads of the record besides the current state and the flags.
bool scansLikeShippedTables(const TorvParserRecord &parser) {
    const bool unwatched =
        parser.onStateChange == nullptr || parser.onStateChange == _torvOnStateChange;
    return unwatched && parser.stateTable == torvStateTable && parser.stateCount == kPlanStateCount;
}

// The state to go on in after a hook changed the record, or kNoState.
uint32_t stateToGoOnIn(const TorvParserRecord &parser) {
    if (!scansLikeShippedTables(parser)) {
        return kNoState;
    }
    const uint32_t state = shippedStateOf(parser.currentState);
    return state != kNoState && rowAsShipped(state) ? state : kNoState;
}

// The next byte at or after at whose step does something, or end.
const uint8_t *nextStep(const ModePlan &mode, const uint8_t *at, const uint8_t *end) {
    switch (mode.stopByteCount) {
        case 1:
            return findAnyOf<1>(at, end, mode.stopPatterns);
        case 2:
            return findAnyOf<2>(at, end, mode.stopPatterns);
        case 3:
            return findAnyOf<3>(at, end, mode.stopPatterns);
        case 4:
            return findAnyOf<4>(at, end, mode.stopPatterns);
        case 5:
            return findAnyOf<5>(at, end, mode.stopPatterns);
        case 6:
            return findAnyOf<6>(at, end, mode.stopPatterns);
        case 7:
            return findAnyOf<7>(at, end, mode.stopPatterns);
        case 8:
            return findAnyOf<8>(at, end, mode.stopPatterns);
        default:
            while (at < end && mode.step[*at] == kNothingToDo) {
                ++at;
            }
            return at;
    }
}

// Moves the record into state Next by the rule row and hands the collected text over. Returns the
// mode to go on in, or kNoState when the hook changed the record so that the plan no longer
// holds. Of the shared rows only the one the scanner now reads matters until the next transition.
template <int32_t Next>
uint32_t transitTo(TorvParserRecord *parser, TextCollector &text, const ModePlan &leaving,
                   uint32_t row, uint32_t oldFlags, uint32_t newFlags) {
    TorvStateRow *entered = &torvStateTable[Next];
    parser->flags = newFlags;
    parser->currentState = entered;
    text.handOver(Next, oldFlags);
    const bool asLeft =
        parser->currentState == entered && scansLikeShippedTables(*parser) && rowAsShipped(Next);
    if (asLeft && parser->flags == newFlags && (newFlags & kPlan.openBits[row]) == 0) {
        return leaving.entered[row];
    }
    const uint32_t now = asLeft ? static_cast<uint32_t>(Next) : stateToGoOnIn(*parser);
    return now != kNoState ? modeOf(kPlan.states[now], parser->flags) : kNoState;
}

uint32_t transit(TorvParserRecord *parser, TextCollector &text, const ModePlan &leaving,
                 uint32_t row, uint32_t oldFlags, uint32_t newFlags) {
    static_assert(kPlanStateCount == 6, "one case per state");
    switch (kShippedRules[row].nextState) {
        case 0:
            return transitTo<0>(parser, text, leaving, row, oldFlags, newFlags);
        case 1:
            return transitTo<1>(parser, text, leaving, row, oldFlags, newFlags);
        case 2:
            return transitTo<2>(parser, text, leaving, row, oldFlags, newFlags);
        case 3:
            return transitTo<3>(parser, text, leaving, row, oldFlags, newFlags);
        case 4:
            return transitTo<4>(parser, text, leaving, row, oldFlags, newFlags);
        default:
            return transitTo<5>(parser, text, leaving, row, oldFlags, newFlags);
    }
}

} // namespace

bool scansWithShippedTables(const TorvParserRecord &parser) {
    if (!scansLikeShippedTables(parser) || parser.ruleTable != torvStateTableRules ||
        parser.ruleCount != kShippedRuleCount || shippedStateOf(parser.currentState) == kNoState) {
        return false;
    }
    for (uint32_t state = 0; state < kPlanStateCount; ++state) {
        if (!rowAsShipped(state)) {
            return false;
        }
    }
    return true;
}

void scanWithShippedTables(TorvParserRecord *parser, const char *chunk, uint32_t count) {
    TextCollector text(parser);
    const uint8_t *at = reinterpret_cast<const uint8_t *>(chunk);
    const uint8_t *const end = at + count;
    const uint8_t *runStart = at;   // kept bytes from here on are not yet collected
    uint32_t flags = parser->flags; // up to date at the last transition; the mode tells the rest
    uint32_t mode = modeOf(kPlan.states[shippedStateOf(parser->currentState)], flags);
    while (at != end) {
        const ModePlan &modePlan = kPlan.modes[mode];
        uint16_t step = modePlan.step[*at];
        if (step == kNothingToDo) {
            at = nextStep(modePlan, at + 1, end);
            if (at == end) {
                break;
            }
            step = modePlan.step[*at];
        }
        if (kindOf(step) != kTransition) {
            if (kindOf(step) == kStayDropping) {
                text.append(runStart, at);
                runStart = at + 1;
            }
            ++at;
            mode = numberOf(step);
            continue;
        }
        const uint32_t row = numberOf(step);
        const TorvRuleRow &rule = kShippedRules[row];
        const uint32_t oldFlags = flagsIn(modePlan, flags);
        flags = (rule.action & TORV_ACTION_FLAGS) != 0 ? flagsAfter(rule, oldFlags) : oldFlags;
        text.append(runStart, at);
        runStart = ++at;
        mode = transit(parser, text, modePlan, row, oldFlags, flags);
        if (mode == kNoState) {
            text.stopAfterTransition();
            if (at != end) {
                interpretRules(parser, reinterpret_cast<const char *>(at),
                               static_cast<uint32_t>(end - at));
            }
            return;
        }
        flags = parser->flags;
    }
    parser->flags = flagsIn(kPlan.modes[mode], flags);
    text.append(runStart, end);
    text.finish();
}

} // namespace torv::parser
