// The scanner's way into the scan for span handlers.
#pragma once

#include <cstdint>
#include <torv/parser.h>

namespace torv::parser {

// Scans the chunk (at least one byte) with the events going straight to the span handlers, each
// string a run of the chunk (or of the text carried over from earlier chunks) with its length,
// when the parser has span handlers, the shipped tables, the dispatcher as divert hook and no
// state-change hook, and the input makes strings as they are; tells whether it did. Otherwise the
// record is untouched and the caller scans the chunk as usual, the forwarders delivering the
// events.
bool scanWithSpans(TorvParserRecord *parser, const char *chunk, uint32_t count);

} // namespace torv::parser
