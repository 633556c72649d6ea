// Installing span handlers, and the forwarders that deliver the parser's events to them.
#include "span_handlers.h"

#include <cstdlib>
#include <cstring>

namespace torv::parser {
namespace {

// The cast is unchecked, so it holds only for a context that torvParserSetSpanHandlers stored;
// spanRecordOf therefore compares the handlers before it calls this.
SpanRecord *recordOf(void *context) {
    return static_cast<SpanRecord *>(context);
}

// Does nothing when the record is missing or the caller left this handler null, since the
// forwarder is installed in both cases. The handler gets the caller's own context, not the span
// record.
void forwardInitialize(TorvParserRecord *parser, void *context) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.initialize != nullptr) {
        spans->handlers.initialize(parser, spans->userContext);
    }
}

void forwardDeinitialize(TorvParserRecord *parser, void *context) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.deinitialize != nullptr) {
        spans->handlers.deinitialize(parser, spans->userContext);
    }
}

// The length is counted up to the terminating zero byte, so a name "item" arrives with length 4.
// The count is skipped when no handler wants it.
void forwardElementBegin(TorvParserRecord *parser, void *context, const char *name) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.elementBegin != nullptr) {
        spans->handlers.elementBegin(parser, spans->userContext, name, std::strlen(name));
    }
}

void forwardElementEnd(TorvParserRecord *parser, void *context, const char *name) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.elementEnd != nullptr) {
        spans->handlers.elementEnd(parser, spans->userContext, name, std::strlen(name));
    }
}

// Name and value are counted separately, and both must be non-null, zero-terminated strings; an
// empty value arrives with length 0.
void forwardAttributeNew(TorvParserRecord *parser, void *context, const char *name,
                         const char *value) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.attributeNew != nullptr) {
        spans->handlers.attributeNew(parser, spans->userContext, name, std::strlen(name), value,
                                     std::strlen(value));
    }
}

void forwardTextNew(TorvParserRecord *parser, void *context, const char *text) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.textNew != nullptr) {
        spans->handlers.textNew(parser, spans->userContext, text, std::strlen(text));
    }
}

void forwardCommentNew(TorvParserRecord *parser, void *context, const char *text) {
    const SpanRecord *spans = recordOf(context);
    if (spans != nullptr && spans->handlers.commentNew != nullptr) {
        spans->handlers.commentNew(parser, spans->userContext, text, std::strlen(text));
    }
}

// Every forwarder is installed, also for a span handler that is null: which handlers are the
// forwarders is how the parser knows it has span handlers. The dispatcher's decisions do not
// depend on which handlers exist, only what it saves for them, which no event shows.
constexpr TorvHandlerSet kForwarders = {
    forwardInitialize,   forwardDeinitialize, forwardElementBegin, forwardElementEnd,
    forwardAttributeNew, forwardTextNew,      forwardCommentNew,
};

// With either extension the parser never counts as having a span record, so its userContext is not
// read as one.
bool hasBuilder(const TorvParserRecord &parser) {
    return parser.extensionType == TORV_EXTENSION_XML ||
           parser.extensionType == TORV_EXTENSION_HTML;
}

} // namespace

// The initialize and deinitialize handlers are not compared, so a set that replaces only those two
// still passes here while spanRecordOf rejects it.
bool forwardsEventsToSpans(const TorvHandlerSet &handlers) {
    return handlers.elementBegin == kForwarders.elementBegin &&
           handlers.elementEnd == kForwarders.elementEnd &&
           handlers.attributeNew == kForwarders.attributeNew &&
           handlers.textNew == kForwarders.textNew && handlers.commentNew == kForwarders.commentNew;
}

// All seven handlers must match before userContext is taken for a span record. The result is also
// null when they match but userContext is null.
SpanRecord *spanRecordOf(const TorvParserRecord &parser) {
    if (hasBuilder(parser) || !forwardsEventsToSpans(parser.handlers) ||
        parser.handlers.initialize != kForwarders.initialize ||
        parser.handlers.deinitialize != kForwarders.deinitialize) {
        return nullptr;
    }
    return recordOf(parser.userContext);
}

void releaseSpanRecord(TorvParserRecord *parser) {
    SpanRecord *spans = spanRecordOf(*parser);
    if (spans == nullptr) {
        return;
    }
    std::free(spans);
    // With the pointer and the handlers cleared, a second call finds no forwarders and returns
    // early instead of freeing the record twice.
    parser->userContext = nullptr;
    std::memset(&parser->handlers, 0, sizeof parser->handlers);
}

} // namespace torv::parser

extern "C" {

// Returns 1 once the handlers are installed, or 0, with the parser unchanged, when it has an XML
// or HTML extension or the allocation fails.
int32_t torvParserSetSpanHandlers(TorvParserRecord *parser, const TorvSpanHandlerSet *handlers,
                                  void *userContext) {
    using namespace torv::parser;
    if (hasBuilder(*parser)) {
        return 0;
    }
    SpanRecord *spans = spanRecordOf(*parser);
    // A repeated call overwrites the record already held, so only the first one allocates.
    if (spans == nullptr) {
        spans = static_cast<SpanRecord *>(std::malloc(sizeof(SpanRecord)));
        if (spans == nullptr) {
            return 0;
        }
    }
    // The set is copied, so the caller's need not outlive the call. A null set becomes one with
    // all handlers null: the forwarders run but deliver nothing.
    spans->handlers = handlers != nullptr ? *handlers : TorvSpanHandlerSet{};
    spans->userContext = userContext;
    // Handlers and context change together, and only once a record exists, because a forwarder
    // would read any other context as a SpanRecord.
    parser->handlers = kForwarders;
    parser->userContext = spans;
    return 1;
}

int32_t torvParserInitializeWithSpans(TorvParserRecord *parser, const TorvSpanHandlerSet *handlers,
                                      void *userContext) {
    // Initializing comes first because the installation reads the record's extension type and
    // handlers.
    torvParserInitialize(parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    return torvParserSetSpanHandlers(parser, handlers, userContext);
}

} // extern "C"
