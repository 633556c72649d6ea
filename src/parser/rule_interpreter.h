// The generic rule interpreter: scans with whatever tables the record holds.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// Scans count bytes (at least one) with the record's own state and rule tables, one rule per
// byte, calling the hooks as each rule says. It is the reference for every other scanner: a
// faster one must make the same hook calls with the same arguments and leave the record in the
// same state at each of them.
void interpretRules(TorvParserRecord *parser, const char *chunk, uint32_t count);

} // namespace torv::parser
