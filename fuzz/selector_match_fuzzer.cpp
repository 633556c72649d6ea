// Matching against an independent matcher: the input chooses a tree (generated, or parsed from
// markup by the HTML builder) and a selector built part by part, whose text the library
// compiles. Selecting below the document and below an element, the first match, and matching
// each element on its own must agree with the brute-force matcher of the tests, which follows
// the definitions word for word.
//
// Input: one byte choosing the tree (odd: the markup that follows, up to a NUL byte; even: a
// generated one, its shape from the next bits), then the choices of the generators.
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

void checkBelow(DomNodeRecord *document, DomNodeRecord *start, const DomSelectorRecord *selector,
                const brute::SelectorList &model, const std::string &text) {
    std::vector<DomNodeRecord *> expected;
    for (DomNodeRecord *element : elementsBelow(start)) {
        if (brute::matches(model, element, start)) {
            expected.push_back(element);
        }
    }
    if (listed(domNodeSelectAll(start, selector)) != expected) {
        differs("selecting below differs", text, document, start);
    }
    FUZZ_CHECK(domNodeSelectFirst(start, selector) == (expected.empty() ? nullptr : expected[0]));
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
        const Shape shape = static_cast<Shape>((choice >> 1) % 3);
        shaped = shape != Shape::any;
        generated = shaped ? generator.tree(33 + generator.below(24), shape)
                           : generator.tree(1 + generator.below(30));
        document = generated;
    }
    const std::vector<DomNodeRecord *> elements = elementsBelow(document);
    // On the larger trees, less nesting and no :has() (made as if inside one) keep the
    // brute-force matcher quick.
    const brute::SelectorList model = generator.list(shaped ? 1 : 2, false, shaped);
    const std::string text = brute::textOf(model);
    DomSelectorErrorRecord error;
    DomSelectorRecord *selector = domSelectorNew(text.c_str(), DOM_SELECTOR_HTML, &error);
    if (selector == nullptr) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), error.message);
        std::abort();
    }
    for (DomNodeRecord *element : elements) {
        if ((domSelectorMatches(selector, element) == 1) !=
            brute::matches(model, element, nullptr)) {
            differs("matching one element differs", text, document, element);
        }
    }
    checkBelow(document, document, selector, model, text);
    if (!elements.empty()) {
        checkBelow(document, elements[generator.below(static_cast<int>(elements.size()))], selector,
                   model, text);
    }
    domSelectorDestroy(selector);
    if (parsed) {
        torvParserDestroy(&parser, 0);
    } else {
        domDocumentDestroy(generated);
    }
    return 0;
}
