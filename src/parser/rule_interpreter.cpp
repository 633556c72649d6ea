// Applies a rule table byte by byte, exactly as its rows say. The tables may come from a caller,
// so a row that points outside them is never followed.
//
// Two combinations that the shipped table never uses are settled here:
// - TRANSITION with KEEP: the byte still belongs to no text, as with every transition.
// - TRANSITION without FLAGS: the divert hook gets the unchanged flags as both old and new flags.
#include "rule_interpreter.h"

#include "scanner.h"

namespace torv::parser {
namespace {

bool isBlank(uint8_t byte) {
    return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ';
}

bool matchesByte(const TorvRuleRow &rule, uint8_t byte) {
    switch (rule.match) {
        case TORV_MATCH_CHAR:
            return byte == rule.character;
        case TORV_MATCH_BLANK:
            return isBlank(byte);
        case TORV_MATCH_NOT_CHAR:
            return byte != rule.character;
        case TORV_MATCH_NOT_BLANK:
            return !isBlank(byte);
        case TORV_MATCH_ANY:
            return true;
        default:
            return false;
    }
}

bool flagsAllow(const TorvRuleRow &rule, uint32_t flags) {
    const bool required = rule.requireAny == 0 || (flags & rule.requireAny) != 0;
    const bool forbidden = rule.forbidAny != 0 && (flags & rule.forbidAny) != 0;
    return required && !forbidden;
}

// A transition must lead to a row of the record's state table; other rules lead nowhere.
bool targetExists(const TorvParserRecord &parser, const TorvRuleRow &rule) {
    if ((rule.action & TORV_ACTION_TRANSITION) == 0) {
        return true;
    }
    return parser.stateTable != nullptr && rule.nextState >= 0 &&
           static_cast<uint32_t>(rule.nextState) < parser.stateCount;
}

const TorvRuleRow *selectRule(const TorvParserRecord &parser, uint8_t byte) {
    const TorvStateRow *state = parser.currentState;
    if (state == nullptr || state->firstRule == nullptr) {
        return nullptr;
    }
    for (uint32_t at = 0; at < state->ruleCount; ++at) {
        const TorvRuleRow &rule = state->firstRule[at];
        if (matchesByte(rule, byte) && flagsAllow(rule, parser.flags) &&
            targetExists(parser, rule)) {
            return &rule;
        }
    }
    return nullptr;
}

void updateFlags(TorvParserRecord *parser, const TorvRuleRow &rule) {
    const uint32_t oldFlags = parser->flags;
    parser->flags = (oldFlags | rule.setFlags) & ~rule.clearFlags;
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
