#include "fast_scanner.h"

#include "byte_finder.h"
#include "rule_index.h"
#include "rule_interpreter.h"
#include "scan_plan.h"
#include "shipped_rules.h"
#include "text_collector.h"

#include <utility>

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
TORV_INLINE_ALWAYS bool rowAsShipped(uint32_t state) {
    const TorvStateRow &shipped = kIndex.rows[state];
    const TorvRuleRow *first = shipped.firstRule != nullptr
                                   ? torvStateTableRules + (shipped.firstRule - kShippedRules)
                                   : nullptr;
    const TorvStateRow &row = torvStateTable[state];
    return row.firstRule == first && row.ruleCount == shipped.ruleCount;
}

// What the interpreter reads of the record besides the current state and the flags.
TORV_INLINE_ALWAYS bool scansLikeShippedTables(const TorvParserRecord &parser) {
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

template <int Count, bool WithLow>
TORV_INLINE_ALWAYS const uint8_t *findStopOf(const ModePlan &mode, const uint8_t *at,
                                             const uint8_t *end) {
    return findStop<Count, WithLow, kLowByteCeiling>(at, end, mode.stopPatterns);
}

// The next byte at or after at whose step does something, or end. A low byte found with the
// stop bytes may have no step; the search then goes on after it.
TORV_INLINE_ALWAYS const uint8_t *nextStep(const ModePlan &mode, const uint8_t *at,
                                           const uint8_t *end) {
    if (mode.finder == kFindStopBytes) {
        switch (mode.stopByteCount) {
            case 1:
                return findStopOf<1, false>(mode, at, end);
            case 2:
                return findStopOf<2, false>(mode, at, end);
            case 3:
                return findStopOf<3, false>(mode, at, end);
            case 4:
                return findStopOf<4, false>(mode, at, end);
            case 5:
                return findStopOf<5, false>(mode, at, end);
            case 6:
                return findStopOf<6, false>(mode, at, end);
            case 7:
                return findStopOf<7, false>(mode, at, end);
            default:
                return findStopOf<8, false>(mode, at, end);
        }
    }
    if (mode.finder == kFindStopAndLowBytes) {
        for (;; ++at) {
            switch (mode.stopByteCount) {
                case 0:
                    at = findStopOf<0, true>(mode, at, end);
                    break;
                case 1:
                    at = findStopOf<1, true>(mode, at, end);
                    break;
                case 2:
                    at = findStopOf<2, true>(mode, at, end);
                    break;
                case 3:
                    at = findStopOf<3, true>(mode, at, end);
                    break;
                default:
                    at = findStopOf<4, true>(mode, at, end);
                    break;
            }
            if (at == end || mode.step[*at] != kNothingToDo) {
                return at;
            }
        }
    }
    while (at < end && mode.step[*at] == kNothingToDo) {
        ++at;
    }
    return at;
}

// What the scanning loop keeps from one byte to the next; it never leaves the scanning function,
// so its fields can live in registers.
struct Scan {
    TorvParserRecord *parser;
    TextCollector text;
    const uint8_t *at;
    const uint8_t *end;
    const uint8_t *runStart; // kept bytes from here on are not yet collected
    uint32_t flags;          // as the last transition left them; the mode tells the rest
};

// Whether, after the hook of a transition into state Next, the record is as the scanner left it
// but for the text: then the plan goes on as planned. Tested all at once, as it nearly always
// holds.
template <int32_t Next>
TORV_INLINE_ALWAYS bool leftAsPlanned(const TorvParserRecord &parser, uint32_t flags) {
    const unsigned same = static_cast<unsigned>(parser.currentState == &torvStateTable[Next]) &
                          static_cast<unsigned>(parser.flags == flags) &
                          static_cast<unsigned>(rowAsShipped(Next)) &
                          static_cast<unsigned>(scansLikeShippedTables(parser));
    return same != 0;
}

// The transition by rule row Row out of a mode: the record moves into the row's target state
// and the collected text is handed over. Returns the mode to go on in, or kNoState when the hook
// changed the record so that the plan no longer holds. Of the shared rows only the one the
// scanner now reads matters until the next transition.
template <uint32_t Row>
TORV_INLINE_ALWAYS uint32_t transitBy(Scan &scan, const ModePlan &leaving) {
    constexpr const TorvRuleRow &kRule = kShippedRules[Row];
    constexpr int32_t kNext = kRule.nextState;
    const uint32_t oldFlags = flagsIn(leaving, scan.flags);
    const uint32_t newFlags =
        (kRule.action & TORV_ACTION_FLAGS) != 0 ? flagsAfter(kRule, oldFlags) : oldFlags;
    scan.text.append(scan.runStart, scan.at);
    scan.runStart = ++scan.at;
    TorvParserRecord *parser = scan.parser;
    parser->flags = newFlags;
    parser->currentState = &torvStateTable[kNext];
    const bool othersRan = scan.text.handOver(kNext, oldFlags);
    if (!othersRan || leftAsPlanned<kNext>(*parser, newFlags)) {
        scan.flags = newFlags;
        if ((newFlags & kPlan.openBits[Row]) == 0) {
            return leaving.entered[Row];
        }
        return modeOf(kPlan.states[kNext], newFlags);
    }
    const uint32_t state = stateToGoOnIn(*parser);
    scan.flags = parser->flags;
    return state != kNoState ? modeOf(kPlan.states[state], scan.flags) : kNoState;
}

constexpr bool isTransition(uint32_t row) {
    return row < kShippedRuleCount && (kShippedRules[row].action & TORV_ACTION_TRANSITION) != 0 &&
           targetExists(kShippedRules[row], kPlanStateCount);
}

template <uint32_t Row>
TORV_INLINE_ALWAYS bool transitIfRow(uint32_t row, Scan &scan, const ModePlan &leaving,
                                     uint32_t &mode) {
    if constexpr (isTransition(Row)) {
        if (row == Row) {
            mode = transitBy<Row>(scan, leaving);
            return true;
        }
    }
    return false;
}

// The transition by whichever rule row a step names; the rows are tried as one switch.
template <uint32_t... Rows>
TORV_INLINE_ALWAYS uint32_t transitByRow(uint32_t row, Scan &scan, const ModePlan &leaving,
                                         std::integer_sequence<uint32_t, Rows...>) {
    uint32_t mode = kNoState;
    (transitIfRow<Rows>(row, scan, leaving, mode) || ...);
    return mode;
}

} // namespace

bool scansWithShippedTables(const TorvParserRecord &parser) {
    // A buffer without text would be shown as it is; the fast scanner shows text only.
    const bool textOrNone = parser.textBuffer == nullptr || parser.textLength > 0;
    if (!textOrNone || !scansLikeShippedTables(parser) || parser.ruleTable != torvStateTableRules ||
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
    const uint8_t *const begin = reinterpret_cast<const uint8_t *>(chunk);
    Scan scan{parser, TextCollector(parser), begin, begin + count, begin, parser->flags};
    uint32_t mode = modeOf(kPlan.states[shippedStateOf(parser->currentState)], scan.flags);
    while (scan.at != scan.end) {
        const ModePlan &modePlan = kPlan.modes[mode];
        uint16_t step = modePlan.step[*scan.at];
        if (step == kNothingToDo) {
            scan.at = nextStep(modePlan, scan.at + 1, scan.end);
            if (scan.at == scan.end) {
                break;
            }
            step = modePlan.step[*scan.at];
        }
        if (kindOf(step) == kStay) {
            ++scan.at;
            mode = numberOf(step);
            continue;
        }
        if (kindOf(step) == kStayDropping) {
            scan.text.append(scan.runStart, scan.at);
            scan.runStart = ++scan.at;
            mode = numberOf(step);
            continue;
        }
        mode = transitByRow(numberOf(step), scan, modePlan,
                            std::make_integer_sequence<uint32_t, kShippedRuleCount>{});
        if (mode == kNoState) {
            scan.text.stopAfterTransition();
            if (scan.at != scan.end) {
                interpretRules(parser, reinterpret_cast<const char *>(scan.at),
                               static_cast<uint32_t>(scan.end - scan.at));
            }
            return;
        }
    }
    parser->flags = flagsIn(kPlan.modes[mode], scan.flags);
    scan.text.append(scan.runStart, scan.end);
    scan.text.finish();
}

} // namespace torv::parser
