// Three ways from markup to a builder's tree, for the tests that compare them: the scan that
// builds as it reads (taken while a parser keeps exactly the tables, hooks and handlers its
// builder installed), the scanner for the shipped tables calling the builder's handlers (reached
// through handlers of the test's own that forward to them), and the rule interpreter (reached
// through a state-change hook). A fourth, the whole input in one call, builds in place.
#pragma once

#include "event_recorder.h"
#include "tree_notation.h"

#include <string>
#include <torv/parser.h>
#include <vector>

namespace torv_test {

enum class Way { Fused, Handlers, Interpreter };

// Handlers of the test's own that forward to the builder's, so that the parser no longer holds
// exactly the builder's handlers.
template <int32_t Type>
struct Forwarding;

template <>
struct Forwarding<TORV_EXTENSION_XML> {
    static void begin(TorvParserRecord *p, void *c, const char *n) {
        torvExtensionXmlElementBegin(p, c, n);
    }
    static void end(TorvParserRecord *p, void *c, const char *n) {
        torvExtensionXmlElementEnd(p, c, n);
    }
    static void attribute(TorvParserRecord *p, void *c, const char *n, const char *v) {
        torvExtensionXmlAttributeNew(p, c, n, v);
    }
    static void text(TorvParserRecord *p, void *c, const char *t) {
        torvExtensionXmlTextNew(p, c, t);
    }
    static void comment(TorvParserRecord *p, void *c, const char *t) {
        torvExtensionXmlCommentNew(p, c, t);
    }
};

template <>
struct Forwarding<TORV_EXTENSION_HTML> {
    static void begin(TorvParserRecord *p, void *c, const char *n) {
        torvExtensionHtmlElementBegin(p, c, n);
    }
    static void end(TorvParserRecord *p, void *c, const char *n) {
        torvExtensionHtmlElementEnd(p, c, n);
    }
    static void attribute(TorvParserRecord *p, void *c, const char *n, const char *v) {
        torvExtensionHtmlAttributeNew(p, c, n, v);
    }
    static void text(TorvParserRecord *p, void *c, const char *t) {
        torvExtensionHtmlTextNew(p, c, t);
    }
    static void comment(TorvParserRecord *p, void *c, const char *t) {
        torvExtensionHtmlCommentNew(p, c, t);
    }
};

template <int32_t Type>
void forwardHandlers(TorvParserRecord *parser) {
    using F = Forwarding<Type>;
    parser->handlers.elementBegin = F::begin;
    parser->handlers.elementEnd = F::end;
    parser->handlers.attributeNew = F::attribute;
    parser->handlers.textNew = F::text;
    parser->handlers.commentNew = F::comment;
}

inline void watchNothing(TorvParserRecord *, uint32_t, uint32_t) {}

// A builder's configuration: its type, its option bits, and for HTML an allow-list.
struct BuilderSetup {
    int32_t type;
    uint32_t options;
    bool allowList;
};

inline const char *const kAllowed[] = {"b", "P", "a", nullptr};

inline void setUp(TorvParserRecord *parser, const BuilderSetup &setup) {
    torvParserInitialize(parser, setup.type, nullptr, nullptr);
    torvParserExtensionSetParam(
        parser, setup.type == TORV_EXTENSION_XML ? TORV_XML_PARAM_OPTIONS : TORV_HTML_PARAM_OPTIONS,
        setup.options);
    if (setup.allowList) {
        torvParserExtensionSetParam(parser, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                    reinterpret_cast<intptr_t>(kAllowed));
    }
}

inline const DomNodeRecord *documentOf(TorvParserRecord *parser, int32_t type) {
    return type == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(parser)
                                      : torvExtensionHtmlGetDocument(parser);
}

// Where the builder's current node is: its type, name and depth.
inline std::string currentOf(const TorvParserRecord &parser, int32_t type) {
    const DomNodeRecord *current =
        type == TORV_EXTENSION_XML
            ? static_cast<const XmlBuilderRecord *>(parser.extension)->current
            : static_cast<const HtmlBuilderRecord *>(parser.userContext)->current;
    if (current == nullptr) {
        return "none";
    }
    int depth = 0;
    for (const DomNodeRecord *up = current->parentNode; up != nullptr; up = up->parentNode) {
        ++depth;
    }
    return torv_test::nodeNotation(current) + " at depth " + std::to_string(depth);
}

inline std::string textOrNull(const char *text) {
    return text != nullptr ? '"' + torv_test::visibleBytes(text) + '"' : "null";
}

// What the record and the builder carry from one chunk to the next.
inline std::string carried(const TorvParserRecord &parser, int32_t type) {
    std::string state = "state " + std::to_string(parser.currentState - parser.stateTable) +
                        ", flags " + std::to_string(parser.flags) + ", text ";
    state += parser.textBuffer != nullptr
                 ? '"' + torv_test::visibleBytes({parser.textBuffer, parser.textLength}) + '"'
                 : "null";
    state += ", length " + std::to_string(parser.textLength) + ", element " +
             textOrNull(parser.lastElementName) + ", attribute " +
             textOrNull(parser.lastAttributeName) + ", current " + currentOf(parser, type);
    return state;
}

// The input cut into chunks the way says, framed as a parse; every carried state and the tree.
inline std::vector<std::string> buildLines(const BuilderSetup &setup, Way way,
                                           const std::string &input,
                                           const std::vector<size_t> &cuts) {
    TorvParserRecord parser;
    setUp(&parser, setup);
    if (way == Way::Handlers) {
        setup.type == TORV_EXTENSION_XML ? forwardHandlers<TORV_EXTENSION_XML>(&parser)
                                         : forwardHandlers<TORV_EXTENSION_HTML>(&parser);
    } else if (way == Way::Interpreter) {
        parser.onStateChange = watchNothing;
    }
    parser.handlers.initialize(&parser, parser.userContext);
    std::vector<std::string> lines;
    size_t start = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(input.size());
    for (const size_t end : ends) {
        _torvParseChunk(&parser, input.data() + start, static_cast<uint32_t>(end - start));
        start = end;
        lines.push_back(carried(parser, setup.type));
    }
    torvParserFinish(&parser);
    parser.handlers.deinitialize(&parser, parser.userContext);
    lines.push_back(torv_test::treeNotation(documentOf(&parser, setup.type)));
    torvParserDestroy(&parser, 0);
    return lines;
}

// The tree of the whole input parsed in one call, which builds in place when it can.
inline std::string wholeTree(const BuilderSetup &setup, const std::string &input) {
    TorvParserRecord parser;
    setUp(&parser, setup);
    torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
    std::string tree = torv_test::treeNotation(documentOf(&parser, setup.type));
    torvParserDestroy(&parser, 0);
    return tree;
}

} // namespace torv_test
