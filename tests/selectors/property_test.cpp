// Generated trees × generated selectors: the library must agree with the brute-force matcher on
// every element, for matching one element and for selecting below the document and below an
// element. Trees are small and names and values few, so that selectors match often.
#include "brute_force.h"
#include "document_order.h"
#include "generator.h"
#include "node_lists.h"
#include "selector_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <torv/html5.h>
#include <torv/select.h>
#include <vector>

namespace {

using brute::SelectorList;
using selector_test::elementsBelow;
using selector_test::listed;
using selector_test::markupOf;

// Choices from a seeded generator.
struct RandomSource {
    // The seed fixes the whole run of choices, so a tree and its selectors can be made again from
    // the seed alone with the same standard library.
    explicit RandomSource(unsigned seed) : random(seed) {}
    uint32_t below(uint32_t bound) {
        // The distribution includes both ends, hence bound - 1. A bound of 0 would wrap to the
        // largest uint32_t, so callers must pass at least 1.
        return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
    }
    std::mt19937 random;
};

using Generator = selector_test::Generator<RandomSource>;
using TreeMaker = std::function<DomNodeRecord *(Generator &)>;
using TreeRelease = std::function<void(DomNodeRecord *)>;
using SelectorMaker = std::function<SelectorList(Generator &)>;

SelectorList anySelector(Generator &generator) {
    return generator.list(2, false, false);
}

// The brute-force matcher's work for one selector on one tree; a round that needs more (long
// chains over wide trees can) is left unchecked.
constexpr uint64_t kRoundSteps = 50000000;

// What the brute-force matcher expects of one selector on one tree: the answer for each element,
// and the matches below each start. False when it ran out of steps.
struct Expected {
    std::vector<bool> matches;
    std::vector<std::vector<DomNodeRecord *>> below;
};

bool expect(const SelectorList &selector, const std::vector<DomNodeRecord *> &elements,
            const std::vector<DomNodeRecord *> &starts, Expected &expected) {
    brute::Budget budget(kRoundSteps);
    for (DomNodeRecord *element : elements) {
        expected.matches.push_back(brute::matches(selector, element, nullptr, budget));
    }
    for (DomNodeRecord *start : starts) {
        expected.below.emplace_back();
        for (DomNodeRecord *element : elementsBelow(start)) {
            if (brute::matches(selector, element, start, budget)) {
                expected.below.back().push_back(element);
            }
        }
    }
    return !budget.exhausted();
}

// Checks `rounds` generated selectors against each tree the seeds give.
void checkTrees(unsigned firstSeed, unsigned seeds, int rounds, const TreeMaker &makeTree,
                const SelectorMaker &makeSelector = anySelector,
                const TreeRelease &releaseTree = domDocumentDestroy) {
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
            const SelectorList selector = makeSelector(generator);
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
            std::vector<DomNodeRecord *> starts = {
                document, elements[generator.below(static_cast<int>(elements.size()))]};
            if (!contents.empty()) {
                starts.push_back(contents[generator.below(static_cast<int>(contents.size()))]);
            }
            Expected expected;
            if (!expect(selector, everyElement, starts, expected)) {
                domSelectorDestroy(compiled);
                continue;
            }
            for (size_t i = 0; i < everyElement.size(); ++i) {
                if ((domSelectorMatches(compiled, everyElement[i]) == 1) != expected.matches[i]) {
                    report("domSelectorMatches differs", everyElement[i]);
                    break;
                }
            }
            for (size_t i = 0; i < starts.size(); ++i) {
                const std::vector<DomNodeRecord *> &below = expected.below[i];
                DomNodeListRecord *all = domNodeSelectAll(starts[i], compiled);
                ASSERT_NE(all, nullptr);
                if (listed(all) != below) {
                    report("domNodeSelectAll differs below", starts[i]);
                }
                DomNodeRecord *first = domNodeSelectFirst(starts[i], compiled);
                if (first != (below.empty() ? nullptr : below.front())) {
                    report("domNodeSelectFirst differs below", starts[i]);
                }
                domNodeListDestroy(all);
            }
            domSelectorDestroy(compiled);
        }
        releaseTree(document);
    }
}

TEST(SelectorProperty, AgreesWithTheBruteForceMatcherOnGeneratedTreesAndSelectors) {
    // 400 trees of 1 to 24 elements with 25 selectors each make 10,000 selectors, each selected
    // from two starts.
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
    // Trees have 40 to 79 elements. The two shapes use separate seed ranges, 1001 to 1040 and 2001
    // to 2040.
    checkTrees(1001, 40, 12, [](Generator &generator) {
        return generator.tree(40 + generator.below(40), Generator::Shape::deep);
    });
    checkTrees(2001, 40, 12, [](Generator &generator) {
        return generator.tree(40 + generator.below(40), Generator::Shape::wide);
    });
}

// Long chains of "~" and "+" over wide trees: walks over siblings nested many deep, each longer
// than the matcher tries before it turns to what it remembers, and some settled at once when a
// walk below them found nothing.
TEST(SelectorProperty, AgreesOnLongSiblingChains) {
    checkTrees(
        3001, 200, 10,
        [](Generator &generator) {
            return generator.tree(16 + generator.below(24), Generator::Shape::wide);
        },
        [](Generator &generator) { return generator.siblingChain(5 + generator.below(12)); });
}

// The generated trees written out and parsed again: a builder's document, which selections scan
// through an index of its elements from the second one on. Each tree meets many selectors, so
// most of them go through the index.
TEST(SelectorProperty, AgreesOnParsedTreesThroughTheirElementIndex) {
    for (const int32_t extension : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        SCOPED_TRACE(extension);
        std::unique_ptr<selector_test::ParsedDocument> parsed;
        const TreeMaker parse = [&](Generator &generator) {
            DomNodeRecord *made = generator.tree(1 + generator.below(40));
            const std::string markup = markupOf(made);
            domDocumentDestroy(made);
            parsed = std::make_unique<selector_test::ParsedDocument>(markup, extension);
            return parsed->document();
        };
        checkTrees(5001, 200, 25, parse, anySelector, [&](DomNodeRecord *) { parsed.reset(); });
    }
    // The HTML standard's parser rebuilds the markup with its own repairs; its documents are
    // indexed the same way.
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    ASSERT_NE(parser, nullptr);
    const TreeMaker parseStandard = [&](Generator &generator) {
        DomNodeRecord *made = generator.standardTree(1 + generator.below(40));
        const std::string markup = markupOf(made);
        domDocumentDestroy(made);
        torvHtml5ParserParseString(parser, markup.data(), markup.size());
        return torvHtml5ParserGetDocument(parser);
    };
    checkTrees(6001, 200, 25, parseStandard, anySelector, [](DomNodeRecord *) {});
    torvHtml5ParserDestroy(parser);
}

} // namespace
