// Where a tree builder keeps the state rows of its parser's own, in its hidden state.
#pragma once

#include <torv/parser.h>

namespace torv::builder {

// The slot of the parser's builder that holds the parser's own state rows, or null when the
// parser has no builder. The builder releases what the slot holds when it is destroyed.
TorvStateRow **stateRowsSlotOf(TorvParserRecord *parser);

} // namespace torv::builder
