// Name search: visit order, scope, letter case, and the result lists.
#include "dom_test_support.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace {

using dom_test::List;
using dom_test::Tree;
using dom_test::withChildren;

// document
//   html
//     head (title)
//     body (p "one", p, nameless element (span))
//   comment
// plus a parentless chain r1 (span) -> r2 (span) -> r3, and attributes on body.
class SearchTest : public testing::Test {
  protected:
    // Subtrees are built from the leaves up, because withChildren needs its children to exist
    // already. Each node is also filed in node_ under a label, so expected results can be written
    // as words instead of pointers.
    void SetUp() override {
        node_["title"] = domElementNew("title");
        node_["head"] = withChildren(domElementNew("head"), {node_["title"]});
        node_["text"] = domTextNew("one");
        node_["p1"] = withChildren(domElementNew("p"), {node_["text"]});
        // Stored in upper case while p1 is stored in lower case, so a search for either spelling
        // has to return both.
        node_["p2"] = domElementNew("P");
        node_["span"] = domElementNew("span");
        node_["nameless"] = withChildren(domElementNew(nullptr), {node_["span"]});
        node_["body"] =
            withChildren(domElementNew("body"), {node_["p1"], node_["p2"], node_["nameless"]});
        node_["html"] = withChildren(domElementNew("html"), {node_["head"], node_["body"]});
        node_["comment"] = domCommentNew("c");
        node_["document"] = withChildren(domDocumentNew(), {node_["html"], node_["comment"]});
        document_.reset(node_["document"]);
        domElementSetAttribute(node_["body"], "class", "x");
        domElementSetAttribute(node_["body"], "id", "y");
        // This attribute gets no label in node_. If a search for "span" reached it, labelOf would
        // give "?" and the comparison would fail.
        domElementSetAttribute(node_["body"], "span", "z");
        node_["class"] = node_["body"]->attributes;
        node_["id"] = node_["class"]->nextSibling;

        node_["r1span"] = domElementNew("span");
        node_["r1"] = withChildren(domElementNew("r"), {node_["r1span"]});
        node_["r2span"] = domElementNew("span");
        node_["r2"] = withChildren(domElementNew("R"), {node_["r2span"]});
        node_["r3"] = domElementNew("r");
        domNodeAppendSibling(node_["r1"], node_["r2"]);
        // Appending to r1 again, not to r2, still has to put r3 at the end: the cases expect the
        // order r1, r2, r3.
        domNodeAppendSibling(node_["r1"], node_["r3"]);
        chain_.reset(node_["r1"]);
    }

    // The list must not be null, since firstItem is read at once. Callers check that first.
    std::vector<std::string> labels(const DomNodeListRecord *list) const {
        std::vector<std::string> found;
        for (const DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
            found.push_back(labelOf(item->node));
        }
        return found;
    }

    // Compares addresses, not names, so nodes with equal names stay distinct. A null pointer
    // matches no entry and gives "?", which the search test uses to mean "nothing found".
    std::string labelOf(const DomNodeRecord *node) const {
        for (const auto &[label, known] : node_) {
            if (known == node) {
                return label;
            }
        }
        return "?";
    }

    // Plain pointers that own nothing; document_ and chain_ keep the nodes alive.
    std::map<std::string, DomNodeRecord *> node_;
    Tree document_;
    Tree chain_;
};

// Both start and the expected entries are labels from node_, while name is the text searched for.
// An empty expected means no match.
struct SearchCase {
    const char *start;
    const char *name;
    std::vector<std::string> expected; // in visit order
};

TEST_F(SearchTest, AllThreeSearchesAgreeOnVisitOrderAndScope) {
    const SearchCase cases[] = {
        {"document", "p", {"p1", "p2"}},
        {"document", "P", {"p1", "p2"}},
        {"document", "#document", {"document"}},
        {"document", "#TeXt", {"text"}},
        {"document", "#comment", {"comment"}},
        {"document", "span", {"span"}}, // body's attribute named span is never visited
        {"document", "class", {}},
        {"document", "nothing", {}},
        {"document", "", {}},
        {"body", "body", {"body"}},
        {"p1", "p", {"p1"}},                  // a middle child covers its own subtree only
        {"html", "#comment", {}},             // a child with a parent never covers its siblings
        {"r1", "span", {"r1span", "r2span"}}, // the head of a chain covers the rest
        {"r1", "r", {"r1", "r2", "r3"}},
        {"r2", "span", {"r2span"}}, // a later chain node covers itself only
        {"r2", "r", {"r2"}},
        {"class", "ID", {"id"}}, // attribute chains are chains too
        {"id", "class", {}},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.name);
        // Uses at() because operator[] would insert a null entry for a mistyped label, and labelOf
        // would then return that label for null.
        DomNodeRecord *start = node_.at(c.start);
        DomNodeRecord *first = domNodeFindNodeByName(start, c.name);
        EXPECT_EQ(labelOf(first), c.expected.empty() ? "?" : c.expected.front());

        // A search without matches has to return null, not an empty list, so the two outcomes are
        // checked separately.
        List list(domNodeFindNodesByName(start, c.name));
        if (c.expected.empty()) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(labels(list.get()), c.expected);
            EXPECT_EQ(domNodeListGetNumEntries(list.get()),
                      static_cast<int32_t>(c.expected.size()));
        }

        // The list already holds one item, which shows that this form appends and does not clear.
        // Searching the document for "#comment" must therefore list that node twice, with no
        // merging of duplicates.
        List appended(domNodeListNew());
        domNodeListAddNode(appended.get(), node_["comment"]);
        domNodeFindNodesByName_r(appended.get(), start, c.name);
        std::vector<std::string> expected{"comment"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(labels(appended.get()), expected);
    }
}

// Parent and child both match, so the order of the results shows that a node is tested before its
// children.
TEST_F(SearchTest, AMatchingStartComesBeforeItsMatchingDescendants) {
    DomNodeRecord *inner = domElementNew("div");
    Tree outer(withChildren(domElementNew("DIV"), {inner}));
    EXPECT_EQ(domNodeFindNodeByName(outer.get(), "div"), outer.get());
    List list(domNodeFindNodesByName(outer.get(), "div"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->firstItem->node, outer.get());
    EXPECT_EQ(list->lastItem->node, inner);
}

TEST(DomSearch, OnlyAsciiLettersFoldCase) {
    struct Case {
        const char *stored;
        const char *wanted;
        bool matches;
    };
    // Pairs such as "[" (0x5B) and "{" (0x7B) differ only in bit 0x20, just as "A" and "a" do. A
    // comparison that masks that bit without checking for a letter would wrongly match them. The
    // "ab" and "abc" pairs reject prefix matches in both directions.
    const Case cases[] = {
        {"Body", "bODY", true},   {"h1", "H1", true},   {"a-b_c", "A-B_C", true},
        {"[", "{", false},        {"@", "`", false},    {"\xC4", "\xE4", false},
        {"\xC4x", "\xC4X", true}, {"ab", "abc", false}, {"abc", "ab", false},
        {"", "", true},           {"z", "Z", true},     {"^", "~", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.wanted);
        Tree node(domElementNew(c.stored));
        EXPECT_EQ(domNodeFindNodeByName(node.get(), c.wanted) != nullptr, c.matches);
    }
}

TEST(DomSearch, NullArgumentsFindNothing) {
    Tree node(domElementNew("a"));
    EXPECT_EQ(domNodeFindNodeByName(nullptr, "a"), nullptr);
    EXPECT_EQ(domNodeFindNodeByName(node.get(), nullptr), nullptr);
    EXPECT_EQ(domNodeFindNodesByName(nullptr, "a"), nullptr);
    EXPECT_EQ(domNodeFindNodesByName(node.get(), nullptr), nullptr);
    // The list stays empty through all three calls below; the last one, with no list to fill, only
    // has to return.
    List list(domNodeListNew());
    domNodeFindNodesByName_r(list.get(), nullptr, "a");
    domNodeFindNodesByName_r(list.get(), node.get(), nullptr);
    domNodeFindNodesByName_r(nullptr, node.get(), "a");
    EXPECT_EQ(domNodeListGetNumEntries(list.get()), 0);
}

TEST(DomNodeList, StartsEmptyAndCountsWhatIsAdded) {
    List list(domNodeListNew());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(domNodeListGetFirstNode(list.get()), nullptr);
    EXPECT_EQ(list->lastItem, nullptr);
    EXPECT_EQ(domNodeListGetNumEntries(list.get()), 0);
    // A null node is a legal entry: it gets an item of its own and is counted, so a null item and
    // an item holding null mean different things.
    domNodeListAddNode(list.get(), nullptr);
    ASSERT_NE(domNodeListGetFirstNode(list.get()), nullptr);
    EXPECT_EQ(domNodeListGetFirstNode(list.get())->node, nullptr);
    EXPECT_EQ(domNodeListGetNumEntries(list.get()), 1);

    // Each list function has to accept a null list: the queries answer zero or null, the others do
    // nothing.
    EXPECT_EQ(domNodeListGetNumEntries(nullptr), 0);
    EXPECT_EQ(domNodeListGetFirstNode(nullptr), nullptr);
    domNodeListAddNode(nullptr, nullptr);
    domNodeListRemoveNode(nullptr, nullptr);
    domNodeListDestroy(nullptr);
}

// The field remaining describes the list right after the removal, before the test adds its extra
// node.
struct RemoveCase {
    const char *label;
    std::vector<int> items; // indexes into three nodes
    int removed;
    std::vector<int> remaining;
};

// With items {1, 0, 1}, removing node 1 must leave {0, 1}; dropping the later copy would leave {1,
// 0}. The same three nodes serve every case and are owned by a, b and c, so destroying a list must
// not destroy its nodes.
TEST(DomNodeList, RemoveTakesTheFirstItemHoldingTheNode) {
    Tree a(domElementNew("a"));
    Tree b(domElementNew("b"));
    Tree c(domElementNew("c"));
    DomNodeRecord *nodes[] = {a.get(), b.get(), c.get()};
    const RemoveCase cases[] = {
        {"first", {0, 1, 2}, 0, {1, 2}},
        {"middle", {0, 1, 2}, 1, {0, 2}},
        {"last", {0, 1, 2}, 2, {0, 1}},
        {"only", {1}, 1, {}},
        {"listed twice", {1, 0, 1}, 1, {0, 1}},
        {"absent", {0, 1}, 2, {0, 1}},
        {"from empty", {}, 0, {}},
    };
    for (const RemoveCase &rc : cases) {
        SCOPED_TRACE(rc.label);
        List list(domNodeListNew());
        for (int index : rc.items) {
            domNodeListAddNode(list.get(), nodes[index]);
        }
        domNodeListRemoveNode(list.get(), nodes[rc.removed]);
        // A later addition must go after the new last item.
        domNodeListAddNode(list.get(), nodes[2]);
        std::vector<DomNodeRecord *> expected;
        for (int index : rc.remaining) {
            expected.push_back(nodes[index]);
        }
        expected.push_back(nodes[2]);
        std::vector<DomNodeRecord *> listed;
        for (DomNodeListItem *item = domNodeListGetFirstNode(list.get()); item != nullptr;
             item = item->next) {
            listed.push_back(item->node);
        }
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(domNodeListGetNumEntries(list.get()), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(list->lastItem->node, nodes[2]);
    }
}

// Many items fill several blocks; removing items anywhere (all of a block's, the last one, then
// adding again) keeps the list the same as a plain sequence would be, and frees what it held.
TEST(DomNodeList, ManyItemsAddedAndRemovedAnywhereStayInOrder) {
    // These records belong to no tree; the test uses only their addresses.
    std::vector<DomNodeRecord> records(64);
    std::vector<DomNodeRecord *> model;
    List list(domNodeListNew());
    // The ASSERT leaves only this lambda, so the test itself goes on after a mismatch. For an
    // empty list last stays null, which requires lastItem to be null too.
    const auto check = [&] {
        std::vector<DomNodeRecord *> listed;
        DomNodeListItem *last = nullptr;
        for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
            listed.push_back(item->node);
            last = item;
        }
        ASSERT_EQ(listed, model);
        EXPECT_EQ(list->lastItem, last);
        EXPECT_EQ(list->numEntries, static_cast<int32_t>(model.size()));
    };
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // The model grows by one with each step, so the index advances by 8 within a call.
            // Starting from empty it runs 0, 8, 16 up to 56 and then repeats, which fills the list
            // with duplicates.
            DomNodeRecord *node = &records[(model.size() * 7 + i) % records.size()];
            domNodeListAddNode(list.get(), node);
            model.push_back(node);
        }
    };
    // The position must be below model.size() and only selects a node. List and model then both
    // drop the earliest item holding that node, which may lie before the position.
    const auto remove = [&](size_t at) {
        DomNodeRecord *node = model[at];
        domNodeListRemoveNode(list.get(), node);
        model.erase(std::find(model.begin(), model.end(), node));
    };
    add(5000);
    check();
    for (int i = 0; i < 40; ++i) {
        remove(0); // the first blocks empty out
    }
    for (int i = 0; i < 30; ++i) {
        remove(model.size() - 1); // the last item moves back, into a full block
    }
    add(100);
    check();
    // A fixed seed makes every run perform the same operations. The unsigned arithmetic wraps by
    // definition, so the generator has no overflow problem.
    uint32_t state = 12345;
    for (int round = 0; round < 3000; ++round) {
        state = state * 1103515245U + 12345U;
        // Roughly two rounds in three remove one item and the rest add one to five. The emptiness
        // test also keeps the modulo below from dividing by zero.
        if (!model.empty() && (state >> 16) % 3 != 0) {
            remove((state >> 8) % model.size());
        } else {
            add(1 + static_cast<int>((state >> 12) % 5));
        }
    }
    check();
    // Each pass removes exactly one item, and a size of 1 gives position 0, so the loop ends with
    // both sides empty.
    while (!model.empty()) {
        remove(model.size() / 2);
    }
    check();
    EXPECT_EQ(list->firstItem, nullptr);
    // An emptied list has to be usable again, with its first and last items set anew.
    add(20);
    check();
}

} // namespace
