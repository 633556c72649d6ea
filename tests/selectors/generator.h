// Random documents and random selectors (as brute::SelectorList, which gives their text) for
// the property test and the matching fuzz target: small trees, few names and values, so that
// selectors match often; every generated selector is valid.
#pragma once

#include "brute_force.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace selector_test {

using brute::Combinator;
using brute::Complex;
using brute::Compound;
using brute::SelectorList;
using brute::Simple;

// Source gives choices: source.below(n) is a number in [0, n).
template <class Source>
class Generator {
  public:
    // Only a reference to the source is kept, so the source must outlive the generator. Every
    // choice is drawn from it, so within one build a source that repeats its numbers repeats the
    // same trees and selectors.
    explicit Generator(Source &source) : source_(source) {}

    // The bound must be at least 1: zero leaves no number to give, and a negative one would turn
    // into a huge unsigned bound.
    int below(int bound) { return static_cast<int>(source_.below(static_cast<uint32_t>(bound))); }
    // Each entry is as likely as the source makes its index, so an entry listed twice is drawn
    // twice as often; several tables below set their odds that way.
    template <class T, size_t N>
    const T &pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

    enum class Shape { any, deep, wide };

    // A document of `elements` elements, with texts and comments among them: each element goes
    // under a random one (any), mostly under the last one (deep), or mostly under the first one
    // (wide), so that walks over ancestors or siblings can be long.
    DomNodeRecord *tree(int elements, Shape shape = Shape::any) {
        static const char *const kNames[] = {"a", "b", "c", "B", "d"};
        DomNodeRecord *document = domDocumentNew();
        // Index 0 is the document, index 1 the first element and the last index the newest
        // element; the choice of parent below relies on this order.
        std::vector<DomNodeRecord *> parents{document};
        for (int i = 0; i < elements; ++i) {
            // With Shape::any the test stops early and draws no number here. Otherwise seven draws
            // in eight follow the shape and the eighth takes a random parent, so that long chains
            // still get some side branches.
            const bool followShape = shape != Shape::any && below(8) != 0;
            // With the document and two elements in the list, deep takes index 2, the newest
            // element, and wide takes index 1, the first element. Before there is an element, both
            // take index 0, the document.
            const size_t chosen = !followShape           ? below(static_cast<int>(parents.size()))
                                  : shape == Shape::deep ? parents.size() - 1
                                  : parents.size() > 1   ? 1
                                                         : 0;
            DomNodeRecord *parent = parents[chosen];
            // The filler goes in just before the element, so it always has an element after it
            // under the same parent. A leaf therefore holds no text or comment at all.
            addFiller(parent);
            DomNodeRecord *element = domElementNew(pick(kNames));
            addAttributes(element);
            domNodeAppendChild(parent, element);
            parents.push_back(element);
        }
        return document;
    }

    // A document laid out as the HTML standard's parser lays one out, every node flagged: a
    // DOCTYPE now and then, the html element, and below it HTML elements, SVG elements (names in
    // mixed case, from an svg element down to a foreignObject, below which HTML goes on) and
    // templates, whose elements go into the fragment that holds their contents.
    DomNodeRecord *standardTree(int elements) {
        static const char *const kHtmlNames[] = {"a", "b", "c", "d", "svg", "template"};
        static const char *const kSvgNames[] = {"a", "B", "b", "foreignObject", "c"};
        DomNodeRecord *document = standard(domDocumentNew(), DOM_NAMESPACE_NONE);
        if (below(3) == 0) {
            DomNodeRecord *doctype = domNodeNew(DOM_NODE_TYPE_DOCUMENT_TYPE, "html", nullptr);
            domElementSetAttribute(doctype, "publicId", "");
            domNodeAppendChild(document, standard(doctype, DOM_NAMESPACE_NONE));
        }
        DomNodeRecord *html = standard(domElementNew("html"), DOM_NAMESPACE_HTML);
        domNodeAppendChild(document, html);
        // The list starts with html and not with the document, so html stays the only element
        // directly under the document however many elements are asked for.
        std::vector<DomNodeRecord *> parents{html};
        for (int i = 0; i < elements; ++i) {
            DomNodeRecord *parent = parents[below(static_cast<int>(parents.size()))];
            // A foreignObject is itself in the SVG namespace but its children are HTML, so both
            // the namespace and the name of the parent count. One possible path is html, svg
            // (SVG), foreignObject (SVG), a (HTML).
            const bool svg = parent->nodeNamespace == DOM_NAMESPACE_SVG &&
                             std::string(parent->nodeName) != "foreignObject";
            addFiller(parent);
            const char *name = svg ? pick(kSvgNames) : pick(kHtmlNames);
            // An svg element under an HTML parent already belongs to the SVG namespace itself,
            // which is what makes its children draw from the SVG names.
            const bool svgRoot = !svg && std::string(name) == "svg";
            DomNodeRecord *element = domElementNew(name);
            standard(element, svg || svgRoot ? DOM_NAMESPACE_SVG : DOM_NAMESPACE_HTML);
            addAttributes(element);
            // This has to follow addAttributes, which creates the attribute nodes without marking
            // them.
            for (DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
                standard(a, DOM_NAMESPACE_NONE);
            }
            domNodeAppendChild(parent, element);
            // The test for svg keeps this to HTML elements. The fragment joins the possible
            // parents in place of the template element, so later elements land in the contents and
            // the template keeps the fragment as its one child.
            if (!svg && std::string(name) == "template") {
                DomNodeRecord *content =
                    domNodeNew(DOM_NODE_TYPE_DOCUMENT_FRAGMENT, "#document-fragment", nullptr);
                content->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE | DOM_NODE_FLAG_TEMPLATE_CONTENT;
                domNodeAppendChild(element, content);
                parents.push_back(content);
            } else {
                parents.push_back(element);
            }
        }
        return document;
    }

    // One long chain of `compounds` compounds, mostly joined by "~" and "+", each a name or "*"
    // now and then with a test more: walks over siblings nested in walks over siblings. Some
    // chains stand in :has(), :is() or :not(), and some meet a blank or ">".
    SelectorList siblingChain(int compounds) {
        // Of the seven entries three are sibling, two adjacent and one each child and descendant.
        // As one join in three below is sibling without a draw from this table, "~" comes to 13
        // joins in 21 and "+" to 4 in 21.
        static const Combinator kJoins[] = {
            Combinator::sibling, Combinator::sibling, Combinator::adjacent,  Combinator::adjacent,
            Combinator::sibling, Combinator::child,   Combinator::descendant};
        // No tree built here has an element named x, so a compound with that name makes its chain
        // fail, and a search has to try its other paths before giving up. "*" is drawn one time in
        // three and keeps many paths open.
        static const char *const kNames[] = {"a", "b", "c", "*", "*", "x"};
        const int kind = below(4); // plain, in :is(), in :not(), in :has()
        Complex chain;
        // The leading combinator is drawn for every kind, but the list is marked relative only for
        // :has().
        chain.leading = below(2) != 0 ? Combinator::sibling : Combinator::adjacent;
        for (int i = 0; i < compounds; ++i) {
            if (i > 0) {
                // The combinator at index i - 1 joins compounds i - 1 and i, so there is always
                // one fewer than there are compounds.
                chain.combinators.push_back(below(3) != 0 ? pick(kJoins) : Combinator::sibling);
            }
            Compound compound;
            Simple name;
            name.kind = Simple::type;
            name.name = pick(kNames);
            if (name.name == "*") {
                name.kind = Simple::universal;
            }
            compound.simples.push_back(name);
            if (below(4) == 0) {
                // Depth 0 rules out tests that hold a list of their own, so the chain gains no
                // further nesting here.
                compound.simples.push_back(simple(0, kind == 3));
            }
            chain.compounds.push_back(compound);
        }
        SelectorList inner;
        inner.relative = kind == 3;
        inner.complexes.push_back(chain);
        if (kind == 0) {
            return inner;
        }
        Simple outer;
        outer.kind = kind == 1 ? Simple::is : kind == 2 ? Simple::notList : Simple::has;
        outer.list = std::make_shared<SelectorList>(inner);
        SelectorList made;
        // The wrapped chain becomes the only test of a single compound, so the outer selector
        // tries it on each candidate element.
        made.complexes.push_back(Complex{});
        made.complexes.back().compounds.push_back(Compound{{outer}});
        return made;
    }

    // The depth is the number of levels of lists that may still nest inside this one. The flag
    // insideHas is handed down through all nested lists, so that a :has() is not made at any level
    // below another.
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
    // Marks a node as one of a standard tree's.
    static DomNodeRecord *standard(DomNodeRecord *node, uint8_t nodeNamespace) {
        // The flags are assigned, not added, so a node that needs another flag as well must get it
        // after this call or without it.
        node->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
        node->nodeNamespace = nodeNamespace;
        return node;
    }

    // Texts and comments take the flags of the tree they go into.
    void addFiller(DomNodeRecord *parent) {
        static const char *const kTexts[] = {"", " ", "t", "\n"};
        DomNodeRecord *filler = nullptr;
        switch (below(5)) {
            case 0:
                filler = domTextNew(pick(kTexts));
                break;
            case 1:
                filler = domCommentNew("c");
                break;
            default:
                break;
        }
        if (filler != nullptr) {
            // The mask keeps the flag for template contents on the fragment itself; a text or
            // comment put into the fragment takes only the standard tree flag.
            filler->nodeFlags = parent->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE;
            domNodeAppendChild(parent, filler);
        }
    }

    void addAttributes(DomNodeRecord *element) {
        // Ids are drawn anew for each element, so several elements can share one and an id
        // selector may match more than one. The pair x and X checks that case is told apart.
        static const char *const kIds[] = {"x", "y", "X"};
        // Leading, trailing and doubled blanks, and the empty value, test how a class attribute is
        // split; " q  p " must still give the two classes q and p.
        static const char *const kClasses[] = {"p", "p q", " q  p ", "Q", ""};
        static const char *const kLanguages[] = {"en", "EN-us", "fr", "", "en-Latn-US", "fr-x-us"};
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
        // A type name has to stand first in a compound. It is drawn here, before the other tests,
        // and simple() does not make one, so the text stays valid.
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
        // One time in nine neither the switch nor the loop adds anything, and a compound without a
        // test would have no text, so one is forced.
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
        // These kinds take no argument, so case 4 sets nothing but the kind.
        static const Simple::Kind kPlain[] = {
            Simple::root,       Simple::empty,      Simple::firstChild,
            Simple::lastChild,  Simple::onlyChild,  Simple::firstOfType,
            Simple::lastOfType, Simple::onlyOfType, Simple::scope};
        static const char *const kRanges[] = {"en",   "fr", "en-us", "e",     "*",
                                              "*-US", "",   "en-*",  "fr-US", "fr-*-us"};
        Simple made;
        // Choices 7 to 10 build a nested list and are open only while depth is above 0. Each
        // passes on depth - 1, which ends the recursion.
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
                // The step runs from -2 to 3 and the offset from -2 to 4, so zero and negative
                // values occur. A step of -1 with offset 3 takes positions 1 to 3; 0 with 0 takes
                // none.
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
                // Selectors do not allow :has() inside :has(), so a :not() takes its place there.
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

    // The value is returned as a copy because the array behind a braced list lives only until the
    // end of the calling expression; a reference into it would dangle.
    template <class T>
    T pick(std::initializer_list<T> items) {
        return items.begin()[below(static_cast<int>(items.size()))];
    }

    Source &source_;
};

} // namespace selector_test
