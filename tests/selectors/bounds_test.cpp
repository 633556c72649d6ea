// Hostile shapes: a million nested elements, a million siblings, and selectors whose naive
// matching would walk the tree again for every candidate. Each must finish (no recursion per
// tree level, no walk repeated per candidate) and count what it should.
#include "repeated_text.h"
#include "selector_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/select.h>

namespace {

using selector_test::ParsedDocument;
using torv_test::repeated;

struct CountRow {
    std::string selector;
    int32_t count;
};

struct LeafRow {
    std::string selector;
    int32_t count;
    int32_t leafMatches; // what domSelectorMatches says of the innermost element
};

// The number of matches below the document, or -1 when the selection failed.
int32_t countBelow(DomNodeRecord *document, const std::string &text) {
    DomSelectorErrorRecord error;
    DomNodeListRecord *list = domNodeQuerySelectorAll(document, text.c_str(), 0, &error);
    EXPECT_NE(list, nullptr) << text << ": " << error.message;
    if (list == nullptr) {
        return -1;
    }
    const int32_t count = list->numEntries;
    domNodeListDestroy(list);
    return count;
}

constexpr size_t kPairs = 500000; // a million nested elements, a and b by turns

TEST(SelectorBounds, AMillionNestedElements) {
    ParsedDocument parsed("<a lang=en>" + repeated("<b><a>", kPairs - 1) + "<b><leaf/>",
                          TORV_EXTENSION_XML);
    const int32_t pairs = static_cast<int32_t>(kPairs);
    const LeafRow rows[] = {
        {"a b", pairs, 0},
        {"x b", 0, 0},
        {"b x a", 0, 0},
        {"a > b > a", pairs - 1, 0},
        {"a b a b a b leaf", 1, 1},
        {"x a b a b a b leaf", 0, 0},
        {":not(x *)", 2 * pairs + 1, 1},
        {"b:has(leaf)", pairs, 0},
        {"b:has(x)", 0, 0},
        {"a:has(> b > a)", pairs - 1, 0},
        {"a:has(b x)", 0, 0},
        {":has(~ *), :has(+ *)", 0, 0},
        {"a ~ *, a + *", 0, 0},
        {":root", 1, 0},
        {"leaf:empty:only-child:first-of-type:nth-last-child(1 of *)", 1, 1},
        {"b:lang(en)", pairs, 0},
        {"b:lang(fr)", 0, 0},
        {":is(a, b):not(:has(:is(a, b)))", 1, 0},
        {":nth-child(2)", 0, 0},
        {"*:disabled", 0, 0},
    };
    for (const LeafRow &row : rows) {
        EXPECT_EQ(countBelow(parsed.document(), row.selector), row.count) << row.selector;
    }
    DomNodeRecord *leaf = domNodeFindNodeByName(parsed.document(), "leaf");
    ASSERT_NE(leaf, nullptr);
    for (const LeafRow &row : rows) {
        DomSelectorRecord *selector = domSelectorNew(row.selector.c_str(), 0, nullptr);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(domSelectorMatches(selector, leaf), row.leafMatches) << row.selector;
        domSelectorDestroy(selector);
    }
}

TEST(SelectorBounds, AMillionSiblings) {
    const int32_t pairs = static_cast<int32_t>(kPairs);
    ParsedDocument parsed("<r>" + repeated("<a/> <b/>", kPairs) + "</r>", TORV_EXTENSION_XML);
    const CountRow rows[] = {
        {"b ~ a", pairs - 1},
        {"x ~ a", 0},
        {"a ~ b ~ a ~ b ~ x", 0},
        {"a + b", pairs},
        {"b + b", 0},
        {"a:nth-child(2n+1)", pairs},
        {"a:nth-child(2n)", 0},
        {":nth-last-child(-n+3)", 4}, // r too: the last child of the document
        {"a:nth-of-type(1000)", 1},
        {"b:last-of-type, a:first-of-type", 2},
        {":nth-child(5 of b)", 1},
        {":nth-last-child(2 of a, b)", 1},
        {"a:has(~ x)", 0},
        {"a:has(+ b)", pairs},
        {"a:has(~ b ~ b)", pairs - 1},
        {"r:has(> a + b)", 1},
        {":empty + a", pairs - 1},
        {":root > :only-child", 0},
        // Chains of ten compounds: a walk over earlier siblings that finds no x settles every
        // walk waiting for it.
        {"x ~ " + repeated("a ~ b ~ ", 4) + "a", 0},
        {repeated("a + b ~ ", 4) + "a + b", pairs - 4},
    };
    for (const CountRow &row : rows) {
        EXPECT_EQ(countBelow(parsed.document(), row.selector), row.count) << row.selector;
    }
}

// A parent with a million children, each asked about through its children: the parent's
// tests run once, not once per child.
TEST(SelectorBounds, AParentAskedAboutByEachOfAMillionChildren) {
    const std::string value(100000, 'v');
    ParsedDocument parsed("<r t=\"" + value + "\">" + repeated("<!--c--><a/>", 2 * kPairs) + "</r>",
                          TORV_EXTENSION_XML);
    const int32_t children = static_cast<int32_t>(2 * kPairs);
    EXPECT_EQ(countBelow(parsed.document(), "[t*=x i] > a"), 0);
    EXPECT_EQ(countBelow(parsed.document(), "[t$=vv] > a"), children);
    EXPECT_EQ(countBelow(parsed.document(), ":empty > a, :has(> x) > a"), 0);
}

// Long chains of combinators are walked without recursion per compound.
TEST(SelectorBounds, ThousandsOfCompoundsInOneSelector) {
    constexpr int kDepth = 2000;
    constexpr int kCompounds = 500;
    ParsedDocument deep(repeated("<a>", kDepth), TORV_EXTENSION_XML);
    std::string descendants = repeated("a ", kCompounds);
    descendants.pop_back();
    EXPECT_EQ(countBelow(deep.document(), descendants), kDepth - kCompounds + 1);
    EXPECT_EQ(countBelow(deep.document(), ":has(" + descendants + ")"), kDepth - kCompounds);
    EXPECT_EQ(countBelow(deep.document(), "x " + descendants), 0);

    ParsedDocument wide("<r>" + repeated("<a/>", kDepth) + "</r>", TORV_EXTENSION_XML);
    std::string siblings = repeated("a ~ ", kCompounds);
    siblings.resize(siblings.size() - 3);
    EXPECT_EQ(countBelow(wide.document(), siblings), kDepth - kCompounds + 1);
    EXPECT_EQ(countBelow(wide.document(), ":has(~ " + siblings + ")"), kDepth - kCompounds);
    std::string adjacent = repeated("a + ", kCompounds);
    adjacent.resize(adjacent.size() - 3);
    EXPECT_EQ(countBelow(wide.document(), adjacent), kDepth - kCompounds + 1);
    // The leftmost compound matching nothing: every walk over earlier siblings runs to the
    // first one, and a walk that repeated the ones below it would cost the chain's square.
    EXPECT_EQ(countBelow(wide.document(), "x ~ " + siblings), 0);
    EXPECT_EQ(countBelow(wide.document(), "x + " + adjacent), 0);
    EXPECT_EQ(countBelow(wide.document(), ":is(x ~ " + siblings + ")"), 0);
    EXPECT_EQ(countBelow(wide.document(), ":not(x ~ " + siblings + ")"), kDepth + 1);
    EXPECT_EQ(countBelow(wide.document(), ":has(~ " + siblings + " ~ x)"), 0);
    EXPECT_EQ(countBelow(wide.document(), "x ~ " + repeated("a + a ~ ", kCompounds / 2) + "a"), 0);

    const std::string manyNames = repeated("x, ", 100000) + "r";
    EXPECT_EQ(countBelow(wide.document(), manyNames), 1);
}

} // namespace
