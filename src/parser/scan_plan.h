// What the fast scanner knows about a rule table, worked out from its rows when the library is
// compiled. A state's rules look only at a few flag bits; each combination of those bits is a
// mode, and a mode answers for every byte value which rule applies. Bytes whose rule would only
// keep them and leave the flags as they are change nothing the hooks can see (while no
// state-change hook watches), so the scanner skips runs of them in bulk and stops only at the
// few bytes that matter.
#pragma once

#include "rule_matching.h"

#include <torv/parser.h>

namespace torv::parser {

inline constexpr uint32_t kPlanStateCount = 6;    // rows of the state table a plan is made for
inline constexpr uint32_t kMaxPlanRules = 32;     // rule rows a plan can number
inline constexpr uint32_t kMaxKeyBits = 5;        // flag bits one state's rules may look at
inline constexpr uint32_t kMaxFinderBytes = 8;    // stop bytes searched for directly
inline constexpr uint8_t kLowByteCeiling = 0x20;  // blanks and control bytes: one compare finds all
inline constexpr uint32_t kMaxBytesBesideLow = 4; // stop bytes compared beside the low ones

// What a byte does in a mode. A step is its kind in the high byte and a number in the low one:
// for the two kinds that stay in the state the mode they lead to, whose number also tells the
// flags; for a transition the rule row to apply.
enum StepKind : uint16_t {
    kNothingToDo = 0,  // the byte only joins the text
    kStay = 1,         // the byte joins the text and the flags change
    kStayDropping = 2, // the byte is dropped (the flags may change)
    kTransition = 3,   // the rule row moves to another state
};

constexpr uint16_t stepOf(StepKind kind, uint32_t number) {
    return static_cast<uint16_t>((kind << 8) | number);
}
constexpr StepKind kindOf(uint16_t step) {
    return static_cast<StepKind>(step >> 8);
}
constexpr uint32_t numberOf(uint16_t step) {
    return step & 0xffu;
}

struct StatePlan {
    uint32_t keyMask;             // flag bits the state's rules test or, staying, change
    uint8_t keyBitCount;          // bits in keyMask
    uint8_t keyBits[kMaxKeyBits]; // their positions, lowest first
    uint16_t firstMode;           // mode of the state with none of them set
};

// How the next byte with a step is found in a mode: compared with each of a few stop bytes; or
// with the stop bytes above kLowByteCeiling and, all at once, with every byte at or below it,
// which finds the blanks among the stop bytes and, now and then, a control byte without a step
// that the step table then tells apart; or, with many stop bytes, looked up byte by byte.
enum FinderKind : uint8_t {
    kFindByTable,
    kFindStopBytes,
    kFindStopAndLowBytes,
};

struct ModePlan {
    // The stop bytes compared one by one, each repeated sixteen times for a vector compare.
    alignas(16) uint8_t stopPatterns[kMaxFinderBytes][16];
    uint16_t step[256]; // what each byte value does
    // The mode a transition by each rule row enters when none of the row's open bits is set.
    uint8_t entered[kMaxPlanRules];
    uint32_t keyMask;  // the state's key bits,
    uint32_t keyFlags; // and their values in this mode
    FinderKind finder;
    uint8_t stopByteCount; // bytes in stopPatterns
};

// The mode of a state under the given flags.
constexpr uint32_t modeOf(const StatePlan &state, uint32_t flags) {
    uint32_t combination = 0;
    for (uint32_t bit = 0; bit < state.keyBitCount; ++bit) {
        combination |= ((flags >> state.keyBits[bit]) & 1u) << bit;
    }
    return state.firstMode + combination;
}

// The flags as they stand in a mode: rules that stay in a state change only its key bits, so the
// mode tells them and the others are as the last transition left them.
constexpr uint32_t flagsIn(const ModePlan &mode, uint32_t flagsAtEntry) {
    return (flagsAtEntry & ~mode.keyMask) | mode.keyFlags;
}

namespace plan_making {

// Not constant: reaching it while a plan is made at compile time stops the compilation.
inline void tableIsBeyondAScanPlan() {}

// A rule that stays in its state is a no-op for a byte only if its flag update changes nothing;
// to know that, the bits it sets and clears belong to the mode too.
constexpr uint32_t keyMaskOf(const TorvStateRow &state) {
    uint32_t mask = 0;
    for (uint32_t at = 0; at < state.ruleCount; ++at) {
        const TorvRuleRow &rule = state.firstRule[at];
        mask |= rule.requireAny | rule.forbidAny;
        if ((rule.action & TORV_ACTION_TRANSITION) == 0) {
            mask |= rule.setFlags | rule.clearFlags;
        }
    }
    return mask;
}

constexpr uint32_t bitCount(uint32_t mask) {
    uint32_t count = 0;
    for (; mask != 0; mask &= mask - 1) {
        ++count;
    }
    return count;
}

constexpr uint32_t keyMaskOfRows(const TorvStateRow &state) {
    return state.firstRule != nullptr ? keyMaskOf(state) : 0;
}

constexpr StatePlan statePlanOf(const TorvStateRow &state, uint32_t firstMode) {
    StatePlan plan{};
    plan.keyMask = keyMaskOfRows(state);
    if (bitCount(plan.keyMask) > kMaxKeyBits) {
        tableIsBeyondAScanPlan();
    }
    for (uint8_t bit = 0; bit < 32; ++bit) {
        if ((plan.keyMask >> bit) & 1u) {
            plan.keyBits[plan.keyBitCount++] = bit;
        }
    }
    plan.firstMode = static_cast<uint16_t>(firstMode);
    return plan;
}

constexpr uint32_t flagsOfCombination(const StatePlan &state, uint32_t combination) {
    uint32_t flags = 0;
    for (uint32_t bit = 0; bit < state.keyBitCount; ++bit) {
        flags |= ((combination >> bit) & 1u) << state.keyBits[bit];
    }
    return flags;
}

// The first applicable row, as the interpreter chooses it; null when none applies.
constexpr const TorvRuleRow *ruleFor(const TorvStateRow &state, uint8_t byte, uint32_t flags) {
    for (uint32_t at = 0; state.firstRule != nullptr && at < state.ruleCount; ++at) {
        const TorvRuleRow &rule = state.firstRule[at];
        if (matchesByte(rule, byte) && flagsAllow(rule, flags) &&
            targetExists(rule, kPlanStateCount)) {
            return &rule;
        }
    }
    return nullptr;
}

constexpr bool changesNothing(const TorvRuleRow &rule, uint32_t flags) {
    if ((rule.action & TORV_ACTION_TRANSITION) != 0 || (rule.action & TORV_ACTION_KEEP) == 0) {
        return false;
    }
    return (rule.action & TORV_ACTION_FLAGS) == 0 || flagsAfter(rule, flags) == flags;
}

constexpr uint16_t stepFor(const TorvRuleRow *rules, const TorvRuleRow &rule,
                           const StatePlan &state, uint32_t flags) {
    if ((rule.action & TORV_ACTION_TRANSITION) != 0) {
        return stepOf(kTransition, static_cast<uint32_t>(&rule - rules));
    }
    const uint32_t staysWith =
        (rule.action & TORV_ACTION_FLAGS) != 0 ? flagsAfter(rule, flags) & state.keyMask : flags;
    const StepKind kind = (rule.action & TORV_ACTION_KEEP) != 0 ? kStay : kStayDropping;
    return stepOf(kind, modeOf(state, staysWith));
}

// Bits of the target's key mask that the transition leaves as they were and that the state it
// leaves does not track.
constexpr uint32_t openBitsOf(const TorvRuleRow &rule, const StatePlan *statePlans) {
    if ((rule.action & TORV_ACTION_TRANSITION) == 0 || !targetExists(rule, kPlanStateCount) ||
        rule.state < 0 || static_cast<uint32_t>(rule.state) >= kPlanStateCount) {
        return 0;
    }
    const uint32_t decided =
        (rule.action & TORV_ACTION_FLAGS) != 0 ? rule.setFlags | rule.clearFlags : 0;
    return statePlans[rule.nextState].keyMask & ~decided & ~statePlans[rule.state].keyMask;
}

constexpr void addStopPattern(ModePlan &mode, uint32_t byte) {
    for (uint8_t &copy : mode.stopPatterns[mode.stopByteCount]) {
        copy = static_cast<uint8_t>(byte);
    }
    ++mode.stopByteCount;
}

constexpr void fillFinder(ModePlan &mode) {
    uint32_t low = 0;
    uint32_t high = 0;
    for (uint32_t byte = 0; byte < 256; ++byte) {
        if (mode.step[byte] != kNothingToDo) {
            ++(byte <= kLowByteCeiling ? low : high);
        }
    }
    const bool lowTogether = low >= 2 && high <= kMaxBytesBesideLow;
    if (!lowTogether && (low + high == 0 || low + high > kMaxFinderBytes)) {
        mode.finder = kFindByTable;
        return;
    }
    mode.finder = lowTogether ? kFindStopAndLowBytes : kFindStopBytes;
    for (uint32_t byte = lowTogether ? kLowByteCeiling + 1 : 0; byte < 256; ++byte) {
        if (mode.step[byte] != kNothingToDo) {
            addStopPattern(mode, byte);
        }
    }
}

constexpr ModePlan modePlanOf(const TorvRuleRow *rules, const TorvStateRow &state,
                              const StatePlan *statePlans, uint32_t stateNumber,
                              uint32_t combination) {
    ModePlan mode{};
    const StatePlan &statePlan = statePlans[stateNumber];
    const uint32_t flags = flagsOfCombination(statePlan, combination);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        const TorvRuleRow *rule = ruleFor(state, static_cast<uint8_t>(byte), flags);
        if (rule != nullptr && !changesNothing(*rule, flags)) {
            mode.step[byte] = stepFor(rules, *rule, statePlan, flags);
        }
    }
    for (uint32_t at = 0; state.firstRule != nullptr && at < state.ruleCount; ++at) {
        const TorvRuleRow &rule = state.firstRule[at];
        if ((rule.action & TORV_ACTION_TRANSITION) != 0 && targetExists(rule, kPlanStateCount)) {
            const uint32_t after =
                (rule.action & TORV_ACTION_FLAGS) != 0 ? flagsAfter(rule, flags) : flags;
            mode.entered[&rule - rules] =
                static_cast<uint8_t>(modeOf(statePlans[rule.nextState], after));
        }
    }
    mode.keyMask = statePlan.keyMask;
    mode.keyFlags = flags;
    fillFinder(mode);
    return mode;
}

} // namespace plan_making

// Modes needed for a rule index of kPlanStateCount states.
constexpr uint32_t modeCountOf(const TorvStateRow *index) {
    uint32_t count = 0;
    for (uint32_t state = 0; state < kPlanStateCount; ++state) {
        count += 1u << plan_making::bitCount(plan_making::keyMaskOfRows(index[state]));
    }
    return count;
}

template <uint32_t ModeCount>
struct ScanPlan {
    StatePlan states[kPlanStateCount];
    ModePlan modes[ModeCount]; // states[s].firstMode + combination of its key bits
    // Per rule row, the key bits of its target state that neither the row nor the state it
    // leaves decide: only when they are clear is the entered mode known beforehand.
    uint32_t openBits[kMaxPlanRules];
};

// The plan for a rule table and its index (ModeCount from modeCountOf). Made in a constant
// expression, it fails to compile when the table is beyond what a plan can hold: too many rows,
// or a state whose rules watch too many flag bits.
template <uint32_t ModeCount>
constexpr ScanPlan<ModeCount> makeScanPlan(const TorvRuleRow *rules, uint32_t ruleCount,
                                           const TorvStateRow *index) {
    static_assert(ModeCount <= 256, "a mode number must fit in a byte");
    if (ruleCount > kMaxPlanRules || modeCountOf(index) != ModeCount) {
        plan_making::tableIsBeyondAScanPlan();
    }
    ScanPlan<ModeCount> plan{};
    uint32_t firstMode = 0;
    for (uint32_t state = 0; state < kPlanStateCount; ++state) {
        plan.states[state] = plan_making::statePlanOf(index[state], firstMode);
        firstMode += 1u << plan.states[state].keyBitCount;
    }
    for (uint32_t state = 0; state < kPlanStateCount; ++state) {
        const uint32_t modes = 1u << plan.states[state].keyBitCount;
        for (uint32_t combination = 0; combination < modes; ++combination) {
            plan.modes[plan.states[state].firstMode + combination] =
                plan_making::modePlanOf(rules, index[state], plan.states, state, combination);
        }
    }
    for (uint32_t row = 0; row < ruleCount; ++row) {
        plan.openBits[row] = plan_making::openBitsOf(rules[row], plan.states);
    }
    return plan;
}

} // namespace torv::parser
