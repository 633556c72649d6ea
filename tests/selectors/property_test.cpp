// Generated trees × generated selectors: the library must agree with the brute-force matcher on
// every element, for matching one element and for selecting below the document and below an
// element. Trees are small and names and values few, so that selectors match often.
#include "brute_force.h"
#include "document_order.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <torv/select.h>
#include <vector>

namespace {

using brute::Combinator;
using brute::Complex;
using brute::Compound;
using brute::SelectorList;
using brute::Simple;

class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    template <class T, size_t N>
    const T &pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

    // A document of up to `elements` elements, with texts and comments among them.
    DomNodeRecord *tree(int elements) {
        static const char *const kNames[] = {"a", "b", "c", "B", "d"};
        DomNodeRecord *document = domDocumentNew();
        std::vector<DomNodeRecord *> parents{document};
        for (int i = 0; i < elements; ++i) {
            DomNodeRecord *parent = parents[below(static_cast<int>(parents.size()))];
            addFiller(parent);
            DomNodeRecord *element = domElementNew(pick(kNames));
            addAttributes(element);
            domNodeAppendChild(parent, element);
            parents.push_back(element);
        }
        return document;
    }

    SelectorList list(int depth, bool relative, bool insideHas) {
        SelectorList made;
        made.relative = relative;
        const int count = 1 + (below(4) == 0 ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            made.complexes.push_back(complex(depth, relative, insideHas));
        }
        return made;
    }

  private:
    void addFiller(DomNodeRecord *parent) {
        static const char *const kTexts[] = {"", " ", "t", "\n"};
        switch (below(5)) {
            case 0:
                domNodeAppendChild(parent, domTextNew(pick(kTexts)));
                break;
            case 1:
                domNodeAppendChild(parent, domCommentNew("c"));
                break;
            default:
                break;
        }
    }

    void addAttributes(DomNodeRecord *element) {
        static const char *const kIds[] = {"x", "y", "X"};
        static const char *const kClasses[] = {"p", "p q", " q  p ", "Q", ""};
        static const char *const kLanguages[] = {"en", "EN-us", "fr", ""};
        static const char *const kTitles[] = {"ab", "Ab-c", "", "a b", "b-c"};
        if (below(3) == 0) {
            domElementSetAttribute(element, "id", pick(kIds));
        }
        if (below(2) == 0) {
            domElementSetAttribute(element, "class", pick(kClasses));
        }
        if (below(4) == 0) {
            domElementSetAttribute(element, "lang", pick(kLanguages));
        }
        if (below(3) == 0) {
            domElementSetAttribute(element, below(2) ? "title" : "TITLE", pick(kTitles));
        }
    }

    Complex complex(int depth, bool relative, bool insideHas) {
        static const Combinator kCombinators[] = {Combinator::descendant, Combinator::child,
                                                  Combinator::adjacent, Combinator::sibling};
        Complex made;
        if (relative) {
            made.leading = pick(kCombinators);
        }
        const int compounds = 1 + below(3);
        for (int i = 0; i < compounds; ++i) {
            if (i > 0) {
                made.combinators.push_back(pick(kCombinators));
            }
            made.compounds.push_back(compound(depth, insideHas));
        }
        return made;
    }

    Compound compound(int depth, bool insideHas) {
        static const char *const kNames[] = {"a", "b", "A", "c", "d"};
        Compound made;
        switch (below(3)) {
            case 0: {
                Simple type;
                type.kind = Simple::type;
                type.name = pick(kNames);
                made.simples.push_back(type);
                break;
            }
            case 1:
                made.simples.push_back(Simple{});
                break;
            default:
                break;
        }
        const int extra = below(3);
        for (int i = 0; i < extra; ++i) {
            made.simples.push_back(simple(depth, insideHas));
        }
        if (made.simples.empty()) {
            made.simples.push_back(simple(depth, insideHas));
        }
        return made;
    }

    Simple simple(int depth, bool insideHas) {
        static const char *const kValues[] = {"", "a", "ab", "A", "b-c", "p", "q", "en", "x", "c"};
        static const char kOperators[] = {'=', '~', '|', '^', '$', '*'};
        static const char kFlags[] = {0, 0, 'i', 's'};
        static const char *const kAttributes[] = {"title", "Title", "lang", "class", "id"};
        static const Simple::Kind kPlain[] = {
            Simple::root,       Simple::empty,      Simple::firstChild,  Simple::lastChild,
            Simple::onlyChild,  Simple::firstOfType, Simple::lastOfType, Simple::onlyOfType,
            Simple::scope};
        static const char *const kRanges[] = {"en", "fr", "en-us", "e"};
        Simple made;
        const int choice = below(depth > 0 ? 11 : 7);
        switch (choice) {
            case 0:
                made.kind = Simple::id;
                made.value = below(2) ? "x" : "y";
                break;
            case 1:
                made.kind = Simple::className;
                made.value = below(2) ? "p" : "q";
                break;
            case 2:
                made.kind = Simple::attributeExists;
                made.name = pick(kAttributes);
                break;
            case 3:
                made.kind = Simple::attribute;
                made.name = pick(kAttributes);
                made.op = pick(kOperators);
                made.value = pick(kValues);
                made.flag = pick(kFlags);
                break;
            case 4:
                made.kind = pick(kPlain);
                break;
            case 5:
                made.kind = pick({Simple::nthChild, Simple::nthLastChild, Simple::nthOfType,
                                  Simple::nthLastOfType});
                made.a = below(6) - 2;
                made.b = below(7) - 2;
                break;
            case 6:
                made.kind = Simple::lang;
                made.value = pick(kRanges);
                break;
            case 7:
                made.kind = Simple::nthChild;
                made.a = below(4) - 1;
                made.b = below(4);
                made.list = std::make_shared<SelectorList>(list(depth - 1, false, insideHas));
                break;
            case 8:
            case 9:
                made.kind = pick({Simple::is, Simple::where, Simple::notList});
                made.list = std::make_shared<SelectorList>(list(depth - 1, false, insideHas));
                break;
            default:
                if (insideHas) {
                    made.kind = Simple::notList;
                    made.list = std::make_shared<SelectorList>(list(depth - 1, false, true));
                } else {
                    made.kind = Simple::has;
                    made.list = std::make_shared<SelectorList>(list(depth - 1, true, true));
                }
                break;
        }
        return made;
    }

    template <class T>
    T pick(std::initializer_list<T> items) {
        return items.begin()[below(static_cast<int>(items.size()))];
    }

    std::mt19937 random_;
};

std::string markupOf(DomNodeRecord *node) {
    char *text = nullptr;
    domNodeSerializeToString(node, &text);
    std::string markup = text != nullptr ? text : "";
    std::free(text);
    return markup;
}

std::vector<DomNodeRecord *> elementsBelow(DomNodeRecord *start) {
    std::vector<DomNodeRecord *> found;
    torv_test::walkInDocumentOrder(start, [&](const DomNodeRecord *node) {
        if (node != start && node->nodeType == DOM_NODE_TYPE_ELEMENT) {
            found.push_back(const_cast<DomNodeRecord *>(node));
        }
    });
    return found;
}

std::vector<DomNodeRecord *> listed(DomNodeListRecord *list) {
    std::vector<DomNodeRecord *> nodes;
    for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
        nodes.push_back(item->node);
    }
    return nodes;
}

TEST(SelectorProperty, AgreesWithTheBruteForceMatcherOnGeneratedTreesAndSelectors) {
    int failures = 0;
    for (unsigned seed = 1; seed <= 400 && failures < 5; ++seed) {
        Generator generator(seed);
        DomNodeRecord *document = generator.tree(1 + generator.below(24));
        const std::vector<DomNodeRecord *> elements = elementsBelow(document);
        for (int round = 0; round < 25 && failures < 5; ++round) {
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
            for (DomNodeRecord *element : elements) {
                if ((domSelectorMatches(compiled, element) == 1) !=
                    brute::matches(selector, element, nullptr)) {
                    report("domSelectorMatches differs", element);
                    break;
                }
            }
            const DomNodeRecord *starts[] = {document,
                                             elements[generator.below(
                                                 static_cast<int>(elements.size()))]};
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
                DomNodeRecord *first = domNodeSelectFirst(const_cast<DomNodeRecord *>(start),
                                                          compiled);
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

} // namespace
