// Generated trees × generated selectors: the library must agree with the brute-force matcher on
// every element, for matching one element and for selecting below the document and below an
// element. Trees are small and names and values few, so that selectors match often.
#include "brute_force.h"
#include "document_order.h"
#include "generator.h"
#include "node_lists.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <torv/select.h>
#include <vector>

namespace {

using brute::SelectorList;
using selector_test::elementsBelow;
using selector_test::listed;
using selector_test::markupOf;

// Choices from a seeded generator.
struct RandomSource {
    explicit RandomSource(unsigned seed) : random(seed) {}
    uint32_t below(uint32_t bound) {
        return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
    }
    std::mt19937 random;
};

using Generator = selector_test::Generator<RandomSource>;

// Checks `rounds` generated selectors against each tree the seeds give.
void checkTrees(unsigned firstSeed, unsigned seeds, int rounds,
                const std::function<DomNodeRecord *(Generator &)> &makeTree) {
    int failures = 0;
    for (unsigned seed = firstSeed; seed < firstSeed + seeds && failures < 5; ++seed) {
        RandomSource source(seed);
        Generator generator(source);
        DomNodeRecord *document = makeTree(generator);
        const std::vector<DomNodeRecord *> elements = elementsBelow(document);
        // Matching one element covers those of templates' contents too, which selections from
        // outside them leave out; a selection may start at such contents.
        std::vector<DomNodeRecord *> everyElement;
        std::vector<DomNodeRecord *> contents;
        torv_test::walkInDocumentOrder(document, [&](const DomNodeRecord *node) {
            auto *found = const_cast<DomNodeRecord *>(node);
            if (node->nodeType == DOM_NODE_TYPE_ELEMENT) {
                everyElement.push_back(found);
            } else if (node->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT) {
                contents.push_back(found);
            }
        });
        for (int round = 0; round < rounds && failures < 5; ++round) {
            const SelectorList selector = generator.list(2, false, false);
            const std::string text = brute::textOf(selector);
            DomSelectorErrorRecord error;
            DomSelectorRecord *compiled = domSelectorNew(text.c_str(), DOM_SELECTOR_HTML, &error);
            if (compiled == nullptr) {
                ADD_FAILURE() << text << ": " << error.message;
                ++failures;
                continue;
            }
            const auto report = [&](const char *what, DomNodeRecord *node) {
                ADD_FAILURE() << what << "\n  selector: " << text
                              << "\n  tree:     " << markupOf(document)
                              << "\n  node:     " << (node != nullptr ? markupOf(node) : "");
                ++failures;
            };
            for (DomNodeRecord *element : everyElement) {
                if ((domSelectorMatches(compiled, element) == 1) !=
                    brute::matches(selector, element, nullptr)) {
                    report("domSelectorMatches differs", element);
                    break;
                }
            }
            std::vector<const DomNodeRecord *> starts = {
                document, elements[generator.below(static_cast<int>(elements.size()))]};
            if (!contents.empty()) {
                starts.push_back(contents[generator.below(static_cast<int>(contents.size()))]);
            }
            for (const DomNodeRecord *start : starts) {
                std::vector<DomNodeRecord *> expected;
                for (DomNodeRecord *element : elementsBelow(const_cast<DomNodeRecord *>(start))) {
                    if (brute::matches(selector, element, start)) {
                        expected.push_back(element);
                    }
                }
                DomNodeListRecord *all =
                    domNodeSelectAll(const_cast<DomNodeRecord *>(start), compiled);
                ASSERT_NE(all, nullptr);
                if (listed(all) != expected) {
                    report("domNodeSelectAll differs below", const_cast<DomNodeRecord *>(start));
                }
                DomNodeRecord *first =
                    domNodeSelectFirst(const_cast<DomNodeRecord *>(start), compiled);
                if (first != (expected.empty() ? nullptr : expected.front())) {
                    report("domNodeSelectFirst differs below", const_cast<DomNodeRecord *>(start));
                }
                domNodeListDestroy(all);
            }
            domSelectorDestroy(compiled);
        }
        domDocumentDestroy(document);
    }
}

TEST(SelectorProperty, AgreesWithTheBruteForceMatcherOnGeneratedTreesAndSelectors) {
    checkTrees(1, 400, 25,
               [](Generator &generator) { return generator.tree(1 + generator.below(24)); });
}

// Trees as the HTML standard's parser builds them: SVG names compared as written, :root the html
// element, templates' contents searched only from inside.
TEST(SelectorProperty, AgreesOnStandardTrees) {
    checkTrees(3001, 400, 25, [](Generator &generator) {
        return generator.standardTree(1 + generator.below(24));
    });
}

// Walks longer than the matcher tries on its own before it turns to what it remembers.
TEST(SelectorProperty, AgreesOnDeepAndWideTrees) {
    checkTrees(1001, 40, 12, [](Generator &generator) {
        return generator.tree(40 + generator.below(40), Generator::Shape::deep);
    });
    checkTrees(2001, 40, 12, [](Generator &generator) {
        return generator.tree(40 + generator.below(40), Generator::Shape::wide);
    });
}

} // namespace
