// State rows of a parser's own. The shared torvStateTable holds the index of the shipped rules
// and is never written after load, so that every parser, on any thread, reads the shipped
// grammar from it. A parser that indexes a rule table of its own while it uses the shared table
// gets rows of its own instead: a builder keeps them in its hidden state, a parser without
// extension in its extension field, which then holds the same address as its state table.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// Indexes the parser's rule table for a parser whose state table is the shared one. When the
// index is the shared one, nothing changes; otherwise the parser's own rows (made now, or kept
// from an earlier indexing) receive it and become its state table, and the current state moves
// to its row among them. When no rows can be had (memory is short, or a parser without
// extension already uses its extension field), nothing changes.
void indexIntoOwnStateRows(TorvParserRecord *parser);

// Releases the parser's own rows, if it has any; a record that scans with them goes back to the
// shared table, in the same state.
void releaseOwnStateRows(TorvParserRecord *parser);

} // namespace torv::parser
