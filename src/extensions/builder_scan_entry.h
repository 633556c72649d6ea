// The scanner's way into the scan that builds as it reads (builder_scan.h).
#pragma once

#include <cstdint>
#include <torv/parser.h>

namespace torv::builder {

// Scans the chunk (at least one byte) with the builder's work made straight from its bytes, when
// the parser's tables, hooks and handlers are exactly those of the XML or HTML builder and the
// input makes strings as they are; tells whether it did. Otherwise the record is untouched and
// the caller scans the chunk as usual.
bool scanBuilding(TorvParserRecord *parser, const char *chunk, uint32_t count);

} // namespace torv::builder
