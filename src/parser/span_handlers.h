// The span handlers of a parser without extension. The record has no room for a second handler
// set, so the parser keeps the caller's set and context in a small record of its own, held in its
// userContext field, and its seven handlers are forwarders to the span handlers: every scanner,
// hook and driver that calls the handlers delivers the same events to the span handlers, with the
// length of each string counted. The scan for span handlers (span_scan.h) calls them without
// the forwarders wherever it can, with the lengths it knows.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

struct SpanRecord {
    TorvSpanHandlerSet handlers; // the caller's, all null when none
    void *userContext;           // the caller's
};

// The parser's span record when its handlers are the forwarders to one, else null.
SpanRecord *spanRecordOf(const TorvParserRecord &parser);

// Whether the five event handlers are the forwarders; the record may still be missing.
bool forwardsEventsToSpans(const TorvHandlerSet &handlers);

// Releases the span record of a parser that has one, and leaves it without handlers.
void releaseSpanRecord(TorvParserRecord *parser);

} // namespace torv::parser
