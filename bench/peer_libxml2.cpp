// libxml2: SAX and tree, for XML and for HTML with recovery, and its two serializers.
#include "contender.h"

#include <climits>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace torvbench {

namespace {

// Recovery builds a result from malformed HTML too; the other two flags suppress the messages
// about it.
constexpr int kHtmlOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

// Variadic so that it fits both the SAX message callbacks and the generic error function set in
// addLibxml2Contenders.
void silent(void *, const char *, ...) {}
void onStartNs(void *, const xmlChar *, const xmlChar *, const xmlChar *, int, const xmlChar **,
               int, int, const xmlChar **) {}
void onEndNs(void *, const xmlChar *, const xmlChar *, const xmlChar *) {}
void onStart(void *, const xmlChar *, const xmlChar **) {}
void onEnd(void *, const xmlChar *) {}
void onText(void *, const xmlChar *, int) {}
void onComment(void *, const xmlChar *) {}

// Handlers that do nothing. The XML parser gets the namespace-aware element callbacks, which
// it calls instead of the plain ones once the handler says it is a SAX2 one.
xmlSAXHandler emptyHandler(InputKind kind) {
    xmlSAXHandler handler;
    // Callbacks that are not set below must be null, which libxml2 takes as not wanted.
    std::memset(&handler, 0, sizeof handler);
    if (kind == InputKind::Xml) {
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = onStartNs;
        handler.endElementNs = onEndNs;
    } else {
        handler.startElement = onStart;
        handler.endElement = onEnd;
    }
    handler.characters = onText;
    // Blank text may arrive through this callback instead of characters, so both get the same
    // handler.
    handler.ignorableWhitespace = onText;
    handler.comment = onComment;
    handler.warning = silent;
    handler.error = silent;
    handler.fatalError = silent;
    return handler;
}

// libxml2 takes lengths as int. The cast holds the value because registerAll rejects inputs above
// INT_MAX before any of these functions runs.
int sizeOf(const Input &input) {
    return static_cast<int>(input.bytes.size());
}

bool xmlEvents(const Input &input) {
    xmlSAXHandler handler = emptyHandler(InputKind::Xml);
    // The result is 0 for a well-formed document, and any other value counts as a rejection. The
    // handler lives on the stack, which suffices because parsing ends before the call returns.
    return xmlSAXUserParseMemory(&handler, nullptr, input.bytes.data(), sizeOf(input)) == 0;
}

// A push context takes the SAX handler and the recovery options together; the whole input goes in
// as one chunk.
bool htmlEvents(const Input &input) {
    htmlSAXHandler handler = emptyHandler(InputKind::Html);
    htmlParserCtxtPtr context =
        htmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
    if (context == nullptr) {
        return false;
    }
    htmlCtxtUseOptions(context, kHtmlOptions);
    // The last argument ends the document. The result is not used: it reports errors that recovery
    // has already dealt with, and ordinary HTML files often have some. A context that cannot be
    // created is the one rejection here.
    htmlParseChunk(context, input.bytes.data(), sizeOf(input), 1);
    htmlFreeParserCtxt(context);
    return true;
}

void *xmlTree(const Input &input) {
    // No options means no recovery: a document that is not well-formed gives null, which tryOnce
    // takes as a rejection.
    return xmlReadMemory(input.bytes.data(), sizeOf(input), nullptr, nullptr, 0);
}

void *htmlTree(const Input &input) {
    return htmlReadMemory(input.bytes.data(), sizeOf(input), nullptr, nullptr, kHtmlOptions);
}

// Serves both kinds, since libxml2 represents an HTML document with the same document type.
void destroy(void *tree) {
    xmlFreeDoc(static_cast<xmlDocPtr>(tree));
}

// libxml2 allocates the string and the caller frees it, so its release is part of the time, as
// Task::Write asks. If nothing is written the length stays 0, and tryOnce rejects the input.
size_t xmlWrite(void *tree) {
    xmlChar *markup = nullptr;
    int length = 0;
    xmlDocDumpMemory(static_cast<xmlDocPtr>(tree), &markup, &length);
    xmlFree(markup);
    return static_cast<size_t>(length);
}

// Works like xmlWrite but through the HTML serializer, which follows HTML's rules, such as leaving
// out the end tags of void elements.
size_t htmlWrite(void *tree) {
    xmlChar *markup = nullptr;
    int length = 0;
    htmlDocDumpMemory(static_cast<xmlDocPtr>(tree), &markup, &length);
    xmlFree(markup);
    return static_cast<size_t>(length);
}

} // namespace

void addLibxml2Contenders(Contenders &contenders) {
    xmlInitParser();
    // This setting is not tied to a single parse. It silences the messages that xmlTree would
    // otherwise print to stderr for a malformed document, as it passes no options of its own.
    xmlSetGenericErrorFunc(nullptr, silent);
    contenders.push_back({.library = "libxml2",
                          .task = Task::Events,
                          .kind = InputKind::Xml,
                          .parseEvents = xmlEvents});
    contenders.push_back({.library = "libxml2",
                          .task = Task::Events,
                          .kind = InputKind::Html,
                          .parseEvents = htmlEvents});
    addTreeContenders(contenders, "libxml2", InputKind::Xml, xmlTree, destroy, xmlWrite);
    addTreeContenders(contenders, "libxml2", InputKind::Html, htmlTree, destroy, htmlWrite);
}

} // namespace torvbench
