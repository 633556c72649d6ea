/*
 * Times torv through two routes. An events parse runs on a stack record with handlers that do
 * nothing, while a tree build returns a heap parser as an opaque handle that the write and destroy
 * steps cast back. The anonymous functions adapt the shared torv calls to the signatures a
 * contender needs, and the registration at the end pairs them with each input kind. A handle has
 * to be written before it is destroyed, since the parser holds the document.
 */
#include "contender.h"
#include "torv_tasks.h"

#include <cstdlib>

namespace torvbench {

namespace {

void onInitialize(TorvParserRecord *, void *) {}
void onElement(TorvParserRecord *, void *, const char *) {}
void onAttribute(TorvParserRecord *, void *, const char *, const char *) {}

// Slots run initialize, deinitialize, element begin, element end, attribute, text, comment; those
// with the same signature share one function.
const TorvHandlerSet kNoopHandlers = {onInitialize, onInitialize, onElement, onElement,
                                      onAttribute,  onElement,    onElement};

void onSpan(TorvParserRecord *, void *, const char *, size_t) {}
void onAttributeSpans(TorvParserRecord *, void *, const char *, size_t, const char *, size_t) {}

const TorvSpanHandlerSet kNoopSpanHandlers = {onInitialize,     onInitialize, onSpan, onSpan,
                                              onAttributeSpans, onSpan,       onSpan};

uint32_t sizeOf(const Input &input) {
    return static_cast<uint32_t>(input.bytes.size());
}

bool events(const Input &input) {
    torvParseEvents(input.bytes.data(), sizeOf(input));
    return true;
}

// The span handlers' record is made and released with the parser, as a user's program does.
bool eventsWithLengths(const Input &input) {
    TorvParserRecord parser;
    if (torvParserInitializeWithSpans(&parser, &kNoopSpanHandlers, nullptr) == 0) {
        torvParserDestroy(&parser, 0);
        return false;
    }
    torvParserParseString(&parser, input.bytes.data(), sizeOf(input));
    torvParserDestroy(&parser, 0);
    return true;
}

// The handle is the parser itself, or null when the build failed.
void *xmlTree(const Input &input) {
    return torvBuildTree(TORV_EXTENSION_XML, input.bytes.data(), sizeOf(input));
}

void *htmlTree(const Input &input) {
    return torvBuildTree(TORV_EXTENSION_HTML, input.bytes.data(), sizeOf(input));
}

void destroy(void *tree) {
    torvDestroyTree(static_cast<TorvParserRecord *>(tree));
}

size_t write(void *tree) {
    return torvWriteTree(static_cast<TorvParserRecord *>(tree));
}

} // namespace

const TorvHandlerSet *noopHandlers() {
    return &kNoopHandlers;
}

void torvParseEvents(const char *bytes, uint32_t size) {
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kNoopHandlers, nullptr);
    torvParserParseString(&parser, bytes, size);
    // The 0 leaves the record's own memory alone, as it lives on the stack; records from
    // torvParserNew are destroyed with 1.
    torvParserDestroy(&parser, 0);
}

TorvParserRecord *torvBuildTree(int32_t extensionType, const char *bytes, uint32_t size) {
    TorvParserRecord *parser = torvParserNew();
    if (parser == nullptr) {
        return nullptr;
    }
    // Null handlers leave the events to the extension, which builds the tree. A failed start still
    // has to release the record allocated above.
    if (torvParserInitialize(parser, extensionType, nullptr, nullptr) == 0) {
        torvParserDestroy(parser, 1);
        return nullptr;
    }
    torvParserParseString(parser, bytes, size);
    return parser;
}

void torvDestroyTree(TorvParserRecord *parser) {
    torvParserDestroy(parser, 1);
}

namespace {

// The choice rests on the type stored in the record at initialization, so callers need not pass it
// again; every type but HTML takes the XML getter.
DomNodeRecord *documentOf(TorvParserRecord *parser) {
    return parser->extensionType == TORV_EXTENSION_HTML ? torvExtensionHtmlGetDocument(parser)
                                                        : torvExtensionXmlGetDocument(parser);
}

} // namespace

size_t torvWriteTree(TorvParserRecord *parser) {
    // Starts null so that the free below is harmless if no string is handed back. The string
    // belongs to the caller, so its release is part of the measured write.
    char *markup = nullptr;
    int32_t length = domNodeSerializeToString(documentOf(parser), &markup);
    std::free(markup);
    return static_cast<size_t>(length);
}

void torvWriteTreeTo(TorvParserRecord *parser, FILE *stream) {
    domNodeSerializeToFd(documentOf(parser), stream);
}

void addTorvContenders(Contenders &contenders) {
    // The events tasks run the same function for both kinds, as that parse uses no extension; only
    // the tree builder differs.
    for (InputKind kind : {InputKind::Xml, InputKind::Html}) {
        auto build = kind == InputKind::Html ? htmlTree : xmlTree;
        contenders.push_back(
            {.library = "torv", .task = Task::Events, .kind = kind, .parseEvents = events});
        contenders.push_back({.library = "torv",
                              .task = Task::EventsLengths,
                              .kind = kind,
                              .parseEvents = eventsWithLengths});
        addTreeContenders(contenders, "torv", kind, build, destroy, write);
    }
}

} // namespace torvbench
