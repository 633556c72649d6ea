// The HTML standard's tree construction on any input, as a document or as a fragment in one of
// the contexts that switch the tokenizer or the insertion mode, scripting off or on: the tree
// keeps its invariants (links, every node flagged, valid namespaces, no child in a void element,
// template contents only under templates) and nothing leaks or crashes.
//
// Input: a parameter byte (bit 0 scripting; bits 1-4 a context, 0 for a document), then markup.
#include "fuzz_support.h"
#include "standard_tree_checks.h"

#include <torv/html5.h>

namespace {

constexpr torv_fuzz::Html5Context kContexts[] = {
    {"body", DOM_NAMESPACE_HTML},      {"td", DOM_NAMESPACE_HTML},
    {"tr", DOM_NAMESPACE_HTML},        {"table", DOM_NAMESPACE_HTML},
    {"select", DOM_NAMESPACE_HTML},    {"template", DOM_NAMESPACE_HTML},
    {"title", DOM_NAMESPACE_HTML},     {"script", DOM_NAMESPACE_HTML},
    {"html", DOM_NAMESPACE_HTML},      {"colgroup", DOM_NAMESPACE_HTML},
    {"svg", DOM_NAMESPACE_SVG},        {"foreignObject", DOM_NAMESPACE_SVG},
    {"math", DOM_NAMESPACE_MATHML},    {"annotation-xml", DOM_NAMESPACE_MATHML},
    {"plaintext", DOM_NAMESPACE_HTML},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t parameters = data[0];
    const uint32_t options = (parameters & 1) != 0 ? TORV_HTML5_SCRIPTING : 0;
    const torv_fuzz::Html5Context *context = torv_fuzz::html5ContextOf(parameters, kContexts);
    TorvHtml5Parser *parser = context == nullptr
                                  ? torvHtml5ParserNew(options)
                                  : torvHtml5ParserNewFragment(context->name, context->ns, options);
    FUZZ_CHECK(parser != nullptr);
    FUZZ_CHECK(torvHtml5ParserParseString(parser, reinterpret_cast<const char *>(data + 1),
                                          size - 1) == 1);
    const std::string problem = torv_test::standardTreeProblem(torvHtml5ParserGetDocument(parser));
    if (!problem.empty()) {
        std::fprintf(stderr, "broken invariant: %s\n", problem.c_str());
        std::abort();
    }
    torvHtml5ParserDestroy(parser);
    return 0;
}
