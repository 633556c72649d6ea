// Matching against an independent matcher: the input chooses a tree (generated, or parsed from
// markup by the HTML builder) and a selector built part by part, whose text the library
// compiles. Selecting below the document and below an element, the first match, and matching
// each element on its own must agree with the brute-force matcher of the tests, which follows
// the definitions word for word.
//
// The brute-force matcher's time is exponential in a chain's length and polynomial in the tree,
// so it works within a budget of steps for the whole input; an input that would take more is
// left unchecked from there on, and only the library's own time can make a run time out.
//
// Input: one byte choosing the tree (odd: the markup that follows, up to a NUL byte; even: a
// generated one, its shape from the next six bits) and, by its top bit, a long chain of "~" and
// "+" for the selector; then the choices of the generators.
#include "brute_force.h"
#include "fuzz_support.h"
#include "generator.h"
#include "node_lists.h"

#include <cstdlib>
#include <string>
#include <torv/parser.h>
#include <torv/select.h>
#include <vector>

namespace {

using selector_test::elementsBelow;
using selector_test::markupOf;
using torv_fuzz::ByteReader;

constexpr size_t kLongestMarkup = 512;
// About a second of the brute-force matcher in the fuzz build, far below the 10 s after which
// the fuzz runs count an input as timed out.
constexpr uint64_t kOracleSteps = 20000000;

[[noreturn]] void differs(const char *what, const std::string &text, DomNodeRecord *document,
                          DomNodeRecord *node) {
    std::fprintf(stderr, "%s\n  selector: %s\n  tree:     %s\n  node:     %s\n", what, text.c_str(),
                 markupOf(document).c_str(), markupOf(node).c_str());
    std::abort();
}

std::vector<DomNodeRecord *> listed(DomNodeListRecord *list) {
    FUZZ_CHECK(list != nullptr);
    std::vector<DomNodeRecord *> nodes = selector_test::listed(list);
    domNodeListDestroy(list);
    return nodes;
}

// Selecting below start agrees with the brute-force matcher, unless the budget ran out.
void checkBelow(DomNodeRecord *document, DomNodeRecord *start, const DomSelectorRecord *selector,
                const brute::SelectorList &model, const std::string &text, brute::Budget &budget) {
    std::vector<DomNodeRecord *> expected;
    for (DomNodeRecord *element : elementsBelow(start)) {
        if (brute::matches(model, element, start, budget)) {
            expected.push_back(element);
        }
    }
    if (budget.exhausted()) {
        return;
    }
    if (listed(domNodeSelectAll(start, selector)) != expected) {
        differs("selecting below differs", text, document, start);
    }
    FUZZ_CHECK(domNodeSelectFirst(start, selector) == (expected.empty() ? nullptr : expected[0]));
    // From its second selection on, a parsed document is searched through its element index.
    if (listed(domNodeSelectAll(start, selector)) != expected) {
        differs("selecting below again differs", text, document, start);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteReader reader(data, size);
    TorvParserRecord parser;
    DomNodeRecord *generated = nullptr;
    DomNodeRecord *document;
    selector_test::Generator<ByteReader> generator(reader);
    bool shaped = false;
    const uint8_t choice = reader.byte();
    const bool parsed = (choice & 1) != 0;
    if (parsed) {
        const std::string markup(reader.piece(kLongestMarkup, '\0'));
        FUZZ_CHECK(torvParserInitialize(&parser, TORV_EXTENSION_HTML, nullptr, nullptr) == 1);
        torvParserParseString(&parser, markup.data(), static_cast<uint32_t>(markup.size()));
        document = torvExtensionHtmlGetDocument(&parser);
    } else {
        // Deep and wide trees make walks longer than the matcher tries before it remembers.
        using Shape = selector_test::Generator<ByteReader>::Shape;
        const Shape shape = static_cast<Shape>(((choice & 0x7F) >> 1) % 3);
        shaped = shape != Shape::any;
        generated = shaped ? generator.tree(33 + generator.below(24), shape)
                           : generator.tree(1 + generator.below(30));
        document = generated;
    }
    const std::vector<DomNodeRecord *> elements = elementsBelow(document);
    // On the larger trees, less nesting and no :has() (made as if inside one) keep the
    // brute-force matcher quick more often.
    const bool longChain = (choice & 0x80) != 0;
    const brute::SelectorList model = longChain ? generator.siblingChain(5 + generator.below(12))
                                                : generator.list(shaped ? 1 : 2, false, shaped);
    const std::string text = brute::textOf(model);
    DomSelectorErrorRecord error;
    DomSelectorRecord *selector = domSelectorNew(text.c_str(), DOM_SELECTOR_HTML, &error);
    if (selector == nullptr) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), error.message);
        std::abort();
    }
    brute::Budget budget(kOracleSteps);
    for (DomNodeRecord *element : elements) {
        const bool expected = brute::matches(model, element, nullptr, budget);
        if (budget.exhausted()) {
            break;
        }
        if ((domSelectorMatches(selector, element) == 1) != expected) {
            differs("matching one element differs", text, document, element);
        }
    }
    if (!budget.exhausted()) {
        checkBelow(document, document, selector, model, text, budget);
    }
    if (!budget.exhausted() && !elements.empty()) {
        checkBelow(document, elements[generator.below(static_cast<int>(elements.size()))], selector,
                   model, text, budget);
    }
    domSelectorDestroy(selector);
    if (parsed) {
        torvParserDestroy(&parser, 0);
    } else {
        domDocumentDestroy(generated);
    }
    return 0;
}
