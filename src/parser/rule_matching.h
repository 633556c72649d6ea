// Whether a rule row applies to a byte under a set of flags. Shared by the interpreter, which
// asks at every byte, and the scan plan, which asks once per byte value when the library is
// compiled, so that both read a row the same way.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

constexpr bool isBlank(uint8_t byte) {
    return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ';
}

constexpr bool matchesByte(const TorvRuleRow &rule, uint8_t byte) {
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

constexpr bool flagsAllow(const TorvRuleRow &rule, uint32_t flags) {
    const bool required = rule.requireAny == 0 || (flags & rule.requireAny) != 0;
    const bool forbidden = rule.forbidAny != 0 && (flags & rule.forbidAny) != 0;
    return required && !forbidden;
}

// A transition must lead to a row of the state table; other rules lead nowhere.
constexpr bool targetExists(const TorvRuleRow &rule, uint32_t stateCount) {
    if ((rule.action & TORV_ACTION_TRANSITION) == 0) {
        return true;
    }
    return rule.nextState >= 0 && static_cast<uint32_t>(rule.nextState) < stateCount;
}

constexpr uint32_t flagsAfter(const TorvRuleRow &rule, uint32_t flags) {
    return (flags | rule.setFlags) & ~rule.clearFlags;
}

} // namespace torv::parser
