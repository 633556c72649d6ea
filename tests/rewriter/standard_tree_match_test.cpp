// The streaming matcher against the tree matcher on the tree a browser builds (torv/html5.h):
// random documents that leave out the end tags of p and li, the html, head and body tags, and
// hold SVG, in the ways a stream follows exactly (no misnested formatting elements, nothing a
// table would foster-parent). Each start tag carries its number in data-n, which says which
// elements both found.
#include "random_selectors.h"
#include "rewrite_support.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <torv/html5.h>
#include <torv/select.h>
#include <vector>

namespace {

// Puts random pages and selectors to two matchers and demands the same answer. Pages writes the
// markup in one recursive descent, where a Content value limits which children may come next, so
// that the parser does not move elements around. The test parses that markup into a tree and
// collects the data-n values of the selected nodes, then streams the same markup through a
// rewriter whose handler collects the values it sees. Both sets must be equal, and as the handler
// edits nothing, the output must equal the input.
enum class Content { flow, phrasing, list, svg, table, row };

class Pages {
  public:
    explicit Pages(uint32_t seed) : random_(seed) {}

    // The result runs from 0 to bound - 1, fit to index an array of bound entries; bound must be
    // above zero.
    int below(int bound) { return static_cast<int>(random_() % static_cast<uint32_t>(bound)); }
    std::mt19937 &random() { return random_; }

    std::string page() {
        // Numbers start again at 0 on each page. They need to be unique only within one, since
        // both sets are built anew from a single page.
        count_ = 0;
        std::string markup;
        if (below(2) == 0) {
            markup += "<!DOCTYPE html><html" + attributes() + "><head" + attributes() + "><title" +
                      attributes() + ">t</title></head><body" + attributes() + ">";
        } else if (below(2) == 0) {
            // About half the pages write no html, head or body tag, and half of those open with a
            // title, which the tree puts in an implied head without a data-n.
            markup += "<title" + attributes() + ">t</title>";
        }
        markup += children(Content::flow, 0);
        return markup;
    }

  private:
    std::string attributes() {
        static const char *const kClasses[] = {"a", "b", "a b", "c"};
        static const char *const kLanguages[] = {"en", "en-GB", "de"};
        std::string text = " data-n=" + std::to_string(count_++);
        if (below(2) == 0) {
            text += std::string(" class=\"") + kClasses[below(4)] + "\"";
        }
        if (below(4) == 0) {
            text += " id=i" + std::to_string(below(3));
        }
        if (below(5) == 0) {
            text += std::string(" lang=") + kLanguages[below(3)];
        }
        return text;
    }

    // The children of an element of that content, each element's end tag written unless the
    // tree ends it where the stream does without one.
    std::string children(Content content, int depth) {
        static const char *const kFlow[] = {"div", "section", "p",   "ul",    "span", "x-y",
                                            "img", "br",      "svg", "#text", "table"};
        static const char *const kPhrasing[] = {"span", "x-y", "img", "br", "#text"};
        // No HTML names here: a div, span or img directly inside svg would make the parser leave
        // the SVG, and the end tags written later would no longer fit.
        static const char *const kSvg[] = {"g", "circle", "foreignObject", "#text"};
        std::vector<std::string> names;
        // Zero to four children down to depth 4 and none below, so the recursion stops after five
        // levels of elements.
        const int count = depth > 4 ? 0 : below(5);
        for (int i = 0; i < count; ++i) {
            switch (content) {
                case Content::flow:
                    names.emplace_back(kFlow[below(11)]);
                    break;
                case Content::table:
                    names.emplace_back("tr"); // the tbody around the rows is implied
                    break;
                case Content::row:
                    names.emplace_back(below(4) == 0 ? "th" : "td");
                    break;
                case Content::phrasing:
                    names.emplace_back(kPhrasing[below(5)]);
                    break;
                case Content::list:
                    names.emplace_back("li");
                    break;
                case Content::svg:
                    names.emplace_back(kSvg[below(4)]);
                    break;
            }
        }
        std::string markup;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string &name = names[i];
            // All siblings are chosen before the first is written, because leaving out an end tag
            // depends on what follows. After the last sibling next is empty, so its end tag is
            // written before the parent closes.
            const std::string next = i + 1 < names.size() ? names[i + 1] : "";
            if (name == "#text") {
                markup += below(3) == 0 ? "<!--c-->" : "text";
                continue;
            }
            markup += "<" + name + attributes();
            if (name == "img" || name == "br") {
                markup += ">";
                continue;
            }
            if (name == "circle") {
                markup += "/>";
                continue;
            }
            markup += ">";
            if (name == "p") {
                markup += children(Content::phrasing, depth + 1);
                // A block that follows ends it, as the end tag would.
                const bool ended =
                    next == "div" || next == "section" || next == "p" || next == "ul";
                // A p before a div loses its end tag; before text it keeps it, or the text would
                // join the p. Before a table it is kept too: in quirks mode, which a page without
                // a doctype gets, a table does not end an open p.
                markup += ended ? "" : "</p>";
            } else if (name == "li") {
                markup += children(Content::flow, depth + 1);
                markup += next == "li" ? "" : "</li>";
            } else if (name == "table") {
                // In the tree the rows are children of the implied tbody, so a child combinator
                // from table to tr selects nothing there.
                markup += children(Content::table, depth + 1) + "</table>";
            } else if (name == "tr") {
                markup += children(Content::row, depth + 1);
                markup += next == "tr" ? "" : "</tr>";
            } else if (name == "td" || name == "th") {
                markup += children(Content::flow, depth + 1);
                markup += next == "td" || next == "th" ? "" : "</" + name + ">";
            } else if (name == "ul") {
                markup += children(Content::list, depth + 1) + "</ul>";
            } else if (name == "svg" || name == "g") {
                markup += children(Content::svg, depth + 1) + "</" + name + ">";
            } else if (name == "foreignObject") {
                markup += children(Content::phrasing, depth + 1) + "</foreignObject>";
            } else {
                // Of the names that get here, span and x-y take phrasing content even in flow,
                // because they can also stand inside a p: a div in such a span would end the p
                // with the span still open.
                const Content inside =
                    name == "span" || name == "x-y" ? Content::phrasing : Content::flow;
                markup += children(inside, depth + 1) + "</" + name + ">";
            }
        }
        return markup;
    }

    std::mt19937 random_;
    int count_ = 0;
};

// The context is the std::set the test registers with the handler. The value is copied by its
// length, so the set does not depend on the element after the call.
int32_t recordNumber(TorvRewriterElement *element, void *context) {
    size_t length = 0;
    const char *number = torvRewriterElementGetAttribute(element, "data-n", &length);
    if (number != nullptr) {
        static_cast<std::set<std::string> *>(context)->insert(std::string(number, length));
    }
    return 1;
}

TEST(StandardTreeMatch, MatchesWhatTheTreeMatcherMatchesOnTheTreeABrowserBuilds) {
    Pages pages(20270104);
    // The list has tbody although no page writes one, so that a selector can name an element that
    // only the tree implies.
    torvtest::RandomSelectors selectors(
        pages.random(),
        {"div",   "p",     "span", "section", "ul",  "li", "x-y",    "img",
         "body",  "html",  "head", "title",   "svg", "g",  "circle", "foreignObject",
         "table", "tbody", "tr",   "td",      "th",  "*"});
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    ASSERT_NE(parser, nullptr);
    for (int round = 0; round < 1000; ++round) {
        const std::string markup = pages.page();
        ASSERT_EQ(torvHtml5ParserParseString(parser, markup.data(), markup.size()), 1);
        DomNodeRecord *document = torvHtml5ParserGetDocument(parser);
        for (int s = 0; s < 6; ++s) {
            const std::string selector = selectors.selector();
            DomSelectorErrorRecord error;
            DomSelectorRecord *compiled = domSelectorNew(selector.c_str(), 0, &error);
            ASSERT_NE(compiled, nullptr) << selector << ": " << error.message;
            DomNodeListRecord *list = domNodeSelectAll(document, compiled);
            ASSERT_NE(list, nullptr);
            std::set<std::string> expected;
            for (DomNodeListItem *item = domNodeListGetFirstNode(list); item != nullptr;
                 item = item->next) {
                // Elements a tree implies have no number, and no start tag to run a handler on.
                const char *number = domElementGetAttribute(item->node, "data-n");
                if (number != nullptr) {
                    expected.insert(number);
                }
            }
            domNodeListDestroy(list);
            domSelectorDestroy(compiled);

            std::set<std::string> found;
            const torvtest::RewriteResult result = torvtest::rewrite(
                markup,
                [&](TorvRewriter *rewriter) {
                    ASSERT_EQ(torvRewriterOnElement(rewriter, selector.c_str(), recordNumber,
                                                    &found, &error),
                              1)
                        << selector << ": " << error.message;
                },
                1 + static_cast<size_t>(pages.below(30)));
            ASSERT_EQ(result.output, markup);
            // A number only in found is a match too many, one only in expected a match missed. The
            // message holds what is needed to run the case alone.
            ASSERT_EQ(found, expected) << selector << "\n" << markup;
        }
    }
    torvHtml5ParserDestroy(parser);
}

} // namespace
