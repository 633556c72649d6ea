// Where a scan of a chunk by the shipped grammar stands, and the steps that every such scan takes
// alike: a row that stays in its state, and the search for the next byte that does something.
// The scanner for the shipped tables and the builders' scan both stand on it.
#pragma once

#include "byte_set.h"
#include "inline_always.h"
#include "rule_matching.h"
#include "shipped_grammar.h"
#include "simd_level.h"
#include "stop_finder.h"
#include "text_block.h"

#include <cstdint>
#include <utility>

namespace torv::parser {

struct ShippedScanCursor {
    const uint8_t *begin = nullptr;
    const uint8_t *end = nullptr;
    const uint8_t *runStart = nullptr; // kept bytes from here on are not yet in the text block
    uint32_t flags = 0;
    SimdLevel level = SimdLevel::kScalar; // the compares the stop searches use
    TextBlock text;

    // A row that stays in the state, at the byte at. at moves past the byte, and past the bytes
    // right after it that the same row drops again: the flags the row leaves make it apply to
    // them the same way, so the pending run is split only once.
    template <typename State, uint32_t Row>
    TORV_INLINE_ALWAYS void stay(const uint8_t *&at) {
        constexpr const TorvRuleRow &kRule = kShippedRules[Row];
        static_assert((kRule.action & TORV_ACTION_TRANSITION) == 0 && kRule.state == State::kState);
        if constexpr ((kRule.action & TORV_ACTION_FLAGS) != 0) {
            flags = flagsAfter(kRule, flags);
        }
        if constexpr ((kRule.action & TORV_ACTION_KEEP) != 0) {
            ++at;
        } else {
            text.append(runStart, at, end);
            do {
                ++at;
            } while (at != end && State::rowFor(*at, flags) == Row);
            runStart = at;
        }
    }

    template <typename State, uint32_t Mode>
    struct StopsOf {
        static constexpr ByteSet kSet = State::stopsIn(Mode);
    };

    template <typename State, uint32_t... Modes>
    TORV_INLINE_ALWAYS const uint8_t *findStopByMode(const uint8_t *at,
                                                     std::integer_sequence<uint32_t, Modes...>) {
        const uint32_t mode = State::stopModeOf(flags);
        const uint8_t *found = end;
        (void)((mode == Modes ? (found = findStop<StopsOf<State, Modes>, State::kStopsAtOnce>(
                                     at, end, begin, level),
                                 true)
                              : false) ||
               ...);
        return found;
    }

    // The next byte at or after at that does something in State under the present flags.
    template <typename State>
    TORV_INLINE_ALWAYS const uint8_t *nextStop(const uint8_t *at) {
        return findStopByMode<State>(at, std::make_integer_sequence<uint32_t, State::kStopModes>{});
    }
};

} // namespace torv::parser
