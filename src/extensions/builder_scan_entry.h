// The scanner's way into the scan that builds as it reads (builder_scan.h).
#pragma once

#include "../dom/node_arena.h"

#include <cstddef>
#include <cstdint>
#include <torv/parser.h>

namespace torv::builder {

// Scans the chunk (at least one byte) with the builder's work made straight from its bytes, when
// the parser's tables, hooks and handlers are exactly those of the XML or HTML builder and the
// input makes strings as they are; tells whether it did. Otherwise the record is untouched and
// the caller scans the chunk as usual.
bool scanBuilding(TorvParserRecord *parser, const char *chunk, uint32_t count);

// Whether a parse of a whole input in one piece may build in place (scanInPlace): the scan that
// builds as it reads takes the parser and nothing is carried over from a chunk before; with
// bytes, also that they are at least one and at most UINT32_MAX, and hold no zero byte.
bool mayBuildInPlace(const TorvParserRecord &parser);
bool mayBuildInPlace(const TorvParserRecord &parser, const char *bytes, size_t count);

// Scans a whole input that mayBuildInPlace accepted, once the parse has begun (the initialize
// handler ran), with the nodes' strings pointing into it: the builder's document keeps the
// input from then on. False when it cannot (the document keeps one already, or has no memory):
// nothing was scanned and the input is still the caller's.
bool scanInPlace(TorvParserRecord *parser, dom::KeptInput *input);

} // namespace torv::builder
