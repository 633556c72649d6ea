// Steps shared by every scanner: what the hooks see at a transition is the scanner's contract.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// Ends the text collected up to a transition: terminates it, hands it to the divert hook with the
// flags before and after the rule's update (or null and 0 when nothing was collected), then
// releases it. currentState must already be the new state.
void handOverText(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags);

} // namespace torv::parser
