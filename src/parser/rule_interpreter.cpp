// Applies a rule table byte by byte, exactly as its rows say. The tables may come from a caller,
// so a row that points outside them is never followed.
//
// Two combinations that the shipped table never uses are settled here:
// - TRANSITION with KEEP: the byte still belongs to no text, as with every transition.
// - TRANSITION without FLAGS: the divert hook gets the unchanged flags as both old and new flags.
#include "rule_interpreter.h"

#include "rule_matching.h"
#include "scanner.h"

namespace torv::parser {
namespace {

// Without a state table no transition has a row to lead to.
bool leadsSomewhere(const TorvParserRecord &parser, const TorvRuleRow &rule) {
    const uint32_t states = parser.stateTable != nullptr ? parser.stateCount : 0;
    return targetExists(rule, states);
}

const TorvRuleRow *selectRule(const TorvParserRecord &parser, uint8_t byte) {
    const TorvStateRow *state = parser.currentState;
    if (state == nullptr || state->firstRule == nullptr) {
        return nullptr;
    }
    for (uint32_t at = 0; at < state->ruleCount; ++at) {
        const TorvRuleRow &rule = state->firstRule[at];
        if (matchesByte(rule, byte) && flagsAllow(rule, parser.flags) &&
            leadsSomewhere(parser, rule)) {
            return &rule;
        }
    }
    return nullptr;
}

void updateFlags(TorvParserRecord *parser, const TorvRuleRow &rule) {
    const uint32_t oldFlags = parser->flags;
    parser->flags = flagsAfter(rule, oldFlags);
    if (parser->onStateChange != nullptr) {
        parser->onStateChange(parser, oldFlags, parser->flags);
    }
}

} // namespace

void interpretRules(TorvParserRecord *parser, const char *chunk, uint32_t count) {
    uint32_t runStart = 0; // kept bytes from here on are not yet in the text buffer
    for (uint32_t at = 0; at < count; ++at) {
        const TorvRuleRow *rule = selectRule(*parser, static_cast<uint8_t>(chunk[at]));
        if (rule == nullptr) {
            continue; // an unmatched byte is kept
        }
        const uint32_t oldFlags = parser->flags;
        if ((rule->action & TORV_ACTION_FLAGS) != 0) {
            updateFlags(parser, *rule);
        }
        if ((rule->action & TORV_ACTION_TRANSITION) != 0) {
            parser->currentState = parser->stateTable + rule->nextState;
            _torvParserAppendBuffer(parser, chunk, runStart, at);
            handOverText(parser, rule->nextState, oldFlags);
            runStart = at + 1;
        } else if ((rule->action & TORV_ACTION_KEEP) == 0) {
            _torvParserAppendBuffer(parser, chunk, runStart, at);
            runStart = at + 1;
        }
    }
    _torvParserAppendBuffer(parser, chunk, runStart, count);
}

} // namespace torv::parser
