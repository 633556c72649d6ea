// The scan for span handlers: the scan that builds as it reads, with the span handlers' calls as
// its builder. The grammar, the dispatcher's decisions and the saved names are that scan's; what
// it builds is nothing but calls, each string passed on where it lies.
#include "span_scan.h"

#include "../extensions/builder_scan.h"
#include "shipped_scanner.h"
#include "simd_level.h"
#include "span_handlers.h"

#include <cstring>
#include <string_view>

namespace torv::parser {
namespace {

// An empty run may have no address; the handlers always get one.
TORV_INLINE_ALWAYS const char *addressOf(std::string_view run) {
    return run.data() != nullptr ? run.data() : "";
}

// The events as the span handlers' calls. The handlers are read from the span record at every
// event, as the forwarders read them.
struct SpanCalls {
    TorvParserRecord *parser;
    const SpanRecord *spans;

    static constexpr bool kHasEndOfTagHook = false;

    // The scan keeps the saved element name itself: no copy of it is made here.
    TORV_INLINE_ALWAYS const char *elementBegin(std::string_view name) const {
        if (spans->handlers.elementBegin != nullptr) {
            spans->handlers.elementBegin(parser, spans->userContext, addressOf(name), name.size());
        }
        return nullptr;
    }

    TORV_INLINE_ALWAYS void elementEnd(std::string_view name) const {
        if (spans->handlers.elementEnd != nullptr) {
            spans->handlers.elementEnd(parser, spans->userContext, addressOf(name), name.size());
        }
    }

    TORV_INLINE_ALWAYS void attribute(std::string_view name, std::string_view value) const {
        if (spans->handlers.attributeNew != nullptr) {
            spans->handlers.attributeNew(parser, spans->userContext, addressOf(name), name.size(),
                                         addressOf(value), value.size());
        }
    }

    TORV_INLINE_ALWAYS void text(std::string_view text) const {
        if (spans->handlers.textNew != nullptr) {
            spans->handlers.textNew(parser, spans->userContext, addressOf(text), text.size());
        }
    }

    TORV_INLINE_ALWAYS void comment(std::string_view text) const {
        if (spans->handlers.commentNew != nullptr) {
            spans->handlers.commentNew(parser, spans->userContext, addressOf(text), text.size());
        }
    }

    void commit() const {}
};

bool holdsZeroByte(const char *bytes, size_t count) {
    return count > 0 && std::memchr(bytes, 0, count) != nullptr;
}

// A zero byte cuts what a handler of the other set is given, and the dispatcher's decisions with
// it; input that holds one goes the usual way, through the forwarders.
bool bytesAreStrings(const TorvParserRecord &parser, const char *chunk, uint32_t count) {
    return !holdsZeroByte(chunk, count) &&
           (parser.textBuffer == nullptr || !holdsZeroByte(parser.textBuffer, parser.textLength));
}

builder::scan::SavedName savedNameOf(const char *name) {
    return name != nullptr ? builder::scan::SavedName{name, true, false}
                           : builder::scan::SavedName{};
}

TORV_INLINE_NEVER void scanCalling(TorvParserRecord *parser, const SpanRecord *spans,
                                   const char *chunk, uint32_t count) {
    const auto *begin = reinterpret_cast<const uint8_t *>(chunk);
    builder::scan::BuildingScan<SpanCalls> scan(parser, SpanCalls{parser, spans});
    scan.begin = begin;
    scan.end = begin + count;
    scan.runStart = begin;
    scan.flags = parser->flags;
    scan.state = static_cast<uint32_t>(parser->currentState - torvStateTable);
    scan.level = simdLevel();
    scan.text.adopt(parser->textBuffer, parser->textLength);
    scan.element = savedNameOf(parser->lastElementName);
    scan.attribute = savedNameOf(parser->lastAttributeName);
    scan.run(begin);
    scan.finish();
}

} // namespace

bool scanWithSpans(TorvParserRecord *parser, const char *chunk, uint32_t count) {
    if (!forwardsEventsToSpans(parser->handlers)) {
        return false;
    }
    const SpanRecord *spans = spanRecordOf(*parser);
    if (spans == nullptr || parser->onDivert != _torvOnDivert || !scansAsShipped(*parser) ||
        !bytesAreStrings(*parser, chunk, count)) {
        return false;
    }
    scanCalling(parser, spans, chunk, count);
    return true;
}

} // namespace torv::parser
