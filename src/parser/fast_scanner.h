// The scanner for parsers that use the shipped tables with no state-change hook watching: it
// follows the compile-time scan plan and skips the bytes that change nothing in bulk.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// Whether the fast scanner would make the same hook calls as the interpreter: the record uses the
// shipped tables, the shared rule index is as shipped, the current state is one of the table's
// rows, the state-change hook is the default one (or none), whose calls can be left out, and the
// record carries no text buffer without text in it.
bool scansWithShippedTables(const TorvParserRecord &parser);

// Scans count bytes (at least one) like interpretRules. Needs scansWithShippedTables; when a hook
// changes the record so that it no longer holds, the interpreter scans the rest of the chunk.
void scanWithShippedTables(TorvParserRecord *parser, const char *chunk, uint32_t count);

} // namespace torv::parser
