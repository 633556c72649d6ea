// The scanner for parsers that use the shipped tables while no state-change hook watches: the
// grammar as code, one loop over the states, each scanning for its own stop bytes, with the
// current state and the flags in locals that reach the record only when a hook or handler is about
// to run and when the chunk ends.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// Whether the scanner for the shipped tables makes the same hook calls as the interpreter: the
// record uses the shipped tables, the shared rule index is as shipped, the current state is one of
// the table's rows, the state-change hook is the default one (or none), whose calls can be left
// out, and the record carries no text buffer without text in it.
bool scansAsShipped(const TorvParserRecord &parser);

// Scans count bytes (at least one) like interpretRules. Needs scansAsShipped; when a hook or
// handler changes the record so that it no longer holds, the interpreter scans the rest of the
// chunk.
void scanAsShipped(TorvParserRecord *parser, const char *chunk, uint32_t count);

} // namespace torv::parser
