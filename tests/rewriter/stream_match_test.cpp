// The streaming matcher against the tree matcher: random documents whose tree the stream
// follows exactly (explicit html, head and body, elements that imply no end tags, every end
// tag written), random streamable selectors; the elements matched must be the same.
#include "random_selectors.h"
#include "rewrite_support.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <torv/select.h>
#include <vector>

namespace {

// Compares two matchers on a document whose tree is built by hand: make() writes the markup and
// builds the DOM tree from the same random draws, noting the byte offset of each start tag. The
// tree matcher's results become offsets through each node's place in document order, while the
// streaming handler reports the offset of each element it is run on, so both sides end as sets of
// offsets. This holds only while starts, the markup and the tree keep the elements in the same
// order.
class Documents {
  public:
    explicit Documents(uint32_t seed)
        : random_(seed),
          selectors_(random_, {"div", "span", "section", "em", "x-y", "img", "*", "body"}) {}

    int below(int bound) { return static_cast<int>(random_() % static_cast<uint32_t>(bound)); }
    template <size_t N>
    const char *pick(const char *const (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

    // The markup, the tree built from the same choices, and the offset of each element's start
    // tag in document order.
    struct Document {
        std::string markup;
        // Copies of a Document share this pointer; the test that receives it destroys the tree at
        // the end of each round.
        DomNodeRecord *tree;
        std::vector<uint64_t> starts;
    };

    Document make(int elements) {
        static const char *const kNames[] = {"div", "span", "section", "em", "x-y", "img"};
        Document document{"", domDocumentNew(), {}};
        DomNodeRecord *html = append(document.tree, "html");
        append(html, "head");
        DomNodeRecord *body = append(html, "body");
        // Opened in order, each under a random open one; closed in order at the end.
        std::vector<DomNodeRecord *> open{body};
        std::string markup = "<html><head></head><body>";
        // Offsets of the three start tags already written: html takes 6 bytes, so head starts at
        // 6, and head with its end tag takes 13, so body starts at 19.
        document.starts = {0, 6, 19};
        for (int i = 0; i < elements; ++i) {
            // Between 1 and open.size(), so body stays open. With body, div and span open, a draw
            // of 0 closes span and div and puts the new element in body; a draw of 2 closes
            // nothing and puts it in span.
            const size_t keep = 1 + static_cast<size_t>(below(static_cast<int>(open.size())));
            while (open.size() > keep) {
                markup += std::string("</") + open.back()->nodeName + ">";
                open.pop_back();
            }
            if (below(3) == 0) {
                // Goes into the markup only. The tree gets no node for it, so the two agree on
                // elements but not on text.
                markup += below(2) == 0 ? "text" : "<!--c-->";
            }
            const char *name = pick(kNames);
            DomNodeRecord *element = domElementNew(name);
            // Taken after the end tags and any text, before the tag itself: the first element
            // starts at 25, or at 29 when "text" precedes it.
            document.starts.push_back(markup.size());
            markup += std::string("<") + name;
            addAttributes(element, markup);
            markup += ">";
            domNodeAppendChild(open.back(), element);
            if (std::string(name) != "img") {
                open.push_back(element);
            }
        }
        while (open.size() > 1) {
            markup += std::string("</") + open.back()->nodeName + ">";
            open.pop_back();
        }
        document.markup = markup + "</body></html>";
        return document;
    }

    std::string selector() { return selectors_.selector(); }

  private:
    static DomNodeRecord *append(DomNodeRecord *parent, const char *name) {
        DomNodeRecord *element = domElementNew(name);
        domNodeAppendChild(parent, element);
        return element;
    }

    // Each value is drawn once and given to both the tree and the markup. It must run while the
    // start tag is still open, after its name.
    void addAttributes(DomNodeRecord *element, std::string &markup) {
        static const char *const kClasses[] = {"a", "b", "a b", "c"};
        static const char *const kLanguages[] = {"en", "en-GB", "de", "fr-CA"};
        if (below(2) == 0) {
            const char *value = pick(kClasses);
            domElementSetAttribute(element, "class", value);
            markup += std::string(" class=\"") + value + "\"";
        }
        if (below(4) == 0) {
            const std::string id = "i" + std::to_string(below(3));
            domElementSetAttribute(element, "id", id.c_str());
            markup += " id=" + id;
        }
        if (below(5) == 0) {
            const char *value = pick(kLanguages);
            domElementSetAttribute(element, "lang", value);
            markup += std::string(" lang=") + value;
        }
    }

    // Declared before selectors_, whose initializer uses it: members are initialized in order of
    // declaration.
    std::mt19937 random_;
    torvtest::RandomSelectors selectors_;
};

struct Matches {
    std::set<uint64_t> starts;
};

int32_t recordMatch(TorvRewriterElement *element, void *context) {
    uint64_t begin = 0;
    torvRewriterElementSource(element, &begin, nullptr);
    static_cast<Matches *>(context)->starts.insert(begin);
    return 1;
}

// The document-order index of each element of the tree.
void indexElements(DomNodeRecord *node, std::map<const DomNodeRecord *, size_t> &index) {
    std::vector<DomNodeRecord *> stack{node};
    while (!stack.empty()) {
        DomNodeRecord *at = stack.back();
        stack.pop_back();
        if (at->nodeType == DOM_NODE_TYPE_ELEMENT) {
            // The size is read before the insertion, so html gets 0, head 1 and body 2, in line
            // with the first three entries of starts.
            index.emplace(at, index.size());
        }
        std::vector<DomNodeRecord *> children;
        for (DomNodeRecord *child = at->firstChild; child != nullptr; child = child->nextSibling) {
            children.push_back(child);
        }
        // Pushed last child first, so the first child is popped next and its whole subtree is
        // numbered before its sibling.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

TEST(StreamMatch, MatchesWhatTheTreeMatcherMatches) {
    Documents documents(20270103);
    for (int round = 0; round < 400; ++round) {
        Documents::Document document = documents.make(1 + documents.below(30));
        std::map<const DomNodeRecord *, size_t> index;
        indexElements(document.tree, index);
        // The indices are used below to look up starts, so the sizes must agree.
        ASSERT_EQ(index.size(), document.starts.size());
        for (int s = 0; s < 5; ++s) {
            const std::string selector = documents.selector();
            DomSelectorErrorRecord error;
            DomSelectorRecord *compiled = domSelectorNew(selector.c_str(), 0, &error);
            ASSERT_NE(compiled, nullptr) << selector << ": " << error.message;
            std::set<uint64_t> expected;
            DomNodeListRecord *list = domNodeSelectAll(document.tree, compiled);
            ASSERT_NE(list, nullptr);
            for (DomNodeListItem *item = domNodeListGetFirstNode(list); item != nullptr;
                 item = item->next) {
                expected.insert(document.starts[index.at(item->node)]);
            }
            domNodeListDestroy(list);
            domSelectorDestroy(compiled);

            Matches matches;
            const torvtest::RewriteResult result = torvtest::rewrite(
                document.markup,
                [&](TorvRewriter *rewriter) {
                    ASSERT_EQ(torvRewriterOnElement(rewriter, selector.c_str(), recordMatch,
                                                    &matches, &error),
                              1)
                        << selector << ": " << error.message;
                },
                1 + static_cast<size_t>(documents.below(40)));
            ASSERT_EQ(result.output, document.markup);
            ASSERT_EQ(matches.starts, expected) << selector << "\n" << document.markup;
        }
        // Must wait until the last selector is done, as index and the selected nodes point into
        // this tree.
        domNodeDestroy(document.tree);
    }
}

} // namespace
