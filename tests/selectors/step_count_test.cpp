// How the matcher's work grows with the tree and with the selector: the steps it counts (compounds
// tried, walk steps, results looked up and remembered) in the build of the library that counts
// them. Every selection must cost time linear in both, whatever the combinators: four
// times the elements or four times the compounds may cost at most about four times the steps.
// Counting, not timing, keeps the check exact on a busy machine and under sanitizers.
#include "repeated_text.h"
#include "selector_test_support.h"
#include "selectors/compiler.h"
#include "selectors/selection.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {

using selector_test::ParsedDocument;
using torv_test::repeated;

// The steps of selecting below the document, how many elements matched, and the memo table's
// lookups and the slots they looked at.
struct Work {
    uint64_t steps;
    size_t matches;
    uint64_t lookups;
    uint64_t probes;
};

Work selectCounting(const std::string &markup, const std::string &text) {
    ParsedDocument parsed(markup, TORV_EXTENSION_XML);
    torv::selectors::Program program;
    DomSelectorErrorRecord error;
    EXPECT_TRUE(torv::selectors::compileSelector(text.data(), text.size(), DOM_SELECTOR_XML,
                                                 program, error))
        << text << ": " << error.message;
    torv::selectors::MatchRun run(program, parsed.document());
    size_t matches = 0;
    EXPECT_TRUE(torv::selectors::selectBelow(run, [&matches](DomNodeRecord *) {
        ++matches;
        return true;
    }));
    return {run.steps, matches, run.memo.lookups(), run.memo.probes()};
}

// Trees of about `elements` elements, named a but for the last, b.
std::string siblings(int elements) {
    return "<r>" + repeated("<a/>", elements - 1) + "<b/></r>";
}

std::string nested(int elements) {
    return repeated("<a>", elements - 1) + "<b/>";
}

// Nested, with three earlier siblings at each level, for chains that go up and sideways.
std::string comb(int elements) {
    return repeated("<a/><a/><a/><a>", elements / 4) + "<b/>";
}

// first, then compounds - 2 times a middle compound, then last, joined by the combinators in
// turn (each given with its blanks).
std::string chain(const std::string &first, std::initializer_list<const char *> combinators,
                  const std::string &middle, const std::string &last, int compounds) {
    std::string text = first;
    const auto joiner = [&](int at) { return combinators.begin()[at % combinators.size()]; };
    for (int i = 0; i + 2 < compounds; ++i) {
        text += joiner(i);
        text += middle;
    }
    text += joiner(compounds - 2);
    text += last;
    return text;
}

struct GrowthRow {
    const char *what;
    std::string (*tree)(int elements);
    std::string (*selector)(int compounds);
};

const GrowthRow kRows[] = {
    {"~, the leftmost compound matching nothing", siblings,
     [](int k) { return chain("x", {" ~ "}, "a", "b", k); }},
    {"~, every compound matching", siblings,
     [](int k) { return chain("a", {" ~ "}, "a", "b", k); }},
    {"~, every compound matching every element", siblings,
     [](int k) { return chain("*", {" ~ "}, "*", "*", k); }},
    {"+", siblings, [](int k) { return chain("x", {" + "}, "a", "b", k); }},
    {"~ and + by turns", siblings,
     [](int k) {
         return chain("x", {" ~ ", " + "}, "a", "b", k);
     }},
    {"blank", nested, [](int k) { return chain("x", {" "}, "a", "b", k); }},
    {"blank, every compound matching", nested,
     [](int k) { return chain("a", {" "}, "a", "*", k); }},
    {">", nested, [](int k) { return chain("x", {" > "}, "a", "b", k); }},
    {"blank and > by turns", nested,
     [](int k) {
         return chain("x", {" ", " > "}, "a", "b", k);
     }},
    {"blank and ~ by turns", comb,
     [](int k) {
         return chain("x", {" ", " ~ "}, "a", "b", k);
     }},
    {"> and ~ by turns", comb,
     [](int k) {
         return chain("x", {" > ", " ~ "}, "a", "b", k);
     }},
    {"all four by turns", comb,
     [](int k) {
         return chain("x", {" ~ ", " ", " + ", " > "}, "a", "b", k);
     }},
    {"~ inside :is()", siblings,
     [](int k) { return ":is(" + chain("x", {" ~ "}, "a", "a", k) + ")"; }},
    {"~ inside :not()", siblings,
     [](int k) { return ":not(" + chain("x", {" ~ "}, "a", "a", k) + ")"; }},
    {"blank inside :is()", nested,
     [](int k) { return ":is(" + chain("x", {" "}, "a", "a", k) + ")"; }},
    {"~ inside :has()", siblings,
     [](int k) { return ":has(~ " + chain("a", {" ~ "}, "a", "x", k) + ")"; }},
    {"blank inside :has()", nested,
     [](int k) { return ":has(" + chain("a", {" "}, "a", "x", k) + ")"; }},
    {"> and + inside :has()", comb,
     [](int k) {
         return ":has(> " + chain("a", {" + ", " > "}, "a", "x", k) + ")";
     }},
    {"blank and ~ inside :has()", comb,
     [](int k) {
         return ":has(" + chain("a", {" ~ ", " "}, "a", "x", k) + ")";
     }},
};

constexpr int kElements = 600;
constexpr int kCompounds = 12;
// Linear growth quadruples the steps at most; a little more leaves room for the shapes of the
// trees, far below the sixteen of quadratic growth.
constexpr double kMostGrowth = 4.4;

TEST(SelectorSteps, FourTimesTheCompoundsCostAtMostAboutFourTimesTheSteps) {
    for (const GrowthRow &row : kRows) {
        const std::string tree = row.tree(kElements);
        const Work shorter = selectCounting(tree, row.selector(kCompounds));
        const Work longer = selectCounting(tree, row.selector(4 * kCompounds));
        EXPECT_LE(static_cast<double>(longer.steps),
                  kMostGrowth * static_cast<double>(shorter.steps))
            << row.what << ": " << shorter.steps << " steps for " << kCompounds << " compounds, "
            << longer.steps << " for " << 4 * kCompounds;
    }
}

TEST(SelectorSteps, FourTimesTheElementsCostAtMostAboutFourTimesTheSteps) {
    for (const GrowthRow &row : kRows) {
        const std::string selector = row.selector(kCompounds);
        const Work smaller = selectCounting(row.tree(kElements), selector);
        const Work larger = selectCounting(row.tree(4 * kElements), selector);
        EXPECT_LE(static_cast<double>(larger.steps),
                  kMostGrowth * static_cast<double>(smaller.steps))
            << row.what << ": " << smaller.steps << " steps for " << kElements << " elements, "
            << larger.steps << " for " << 4 * kElements;
    }
}

// When the leftmost compound of a "~" chain matches nothing, the first walk that finds nothing
// settles every walk waiting for it: the cost is that of one pass over the siblings, whatever
// the chain's length.
TEST(SelectorSteps, ASiblingChainThatCannotMatchCostsOnePassOverTheSiblings) {
    constexpr int kSiblings = 4000;
    constexpr int kLong = 400;
    const Work work = selectCounting(siblings(kSiblings), chain("x", {" ~ "}, "a", "b", kLong));
    EXPECT_EQ(work.matches, 0U);
    EXPECT_LE(work.steps, uint64_t{8} * (kSiblings + kLong));
}

// A lookup in the memo table looks at few slots on average, wherever the tree's records fall in
// memory (which differs from run to run): at most two and a half, where a table at most half
// full with its entries spread at random looks at about two.
TEST(SelectorSteps, MemoLookupsLookAtFewSlots) {
    constexpr int kLarge = 2400;
    constexpr int kLong = 48;
    const std::pair<std::string, std::string> selections[] = {
        {siblings(kLarge), chain("*", {" ~ "}, "*", "*", kLong)},
        {nested(kLarge), chain("a", {" "}, "a", "*", kLong)},
        {siblings(kLarge), ":has(~ " + chain("a", {" ~ "}, "a", "x", kLong) + ")"},
        {comb(kLarge), ":has(" + chain("a", {" ~ ", " "}, "a", "x", kLong) + ")"},
    };
    for (const auto &[tree, selector] : selections) {
        const Work work = selectCounting(tree, selector);
        EXPECT_LE(2 * work.probes, 5 * work.lookups)
            << selector.substr(0, 30) << "...: " << work.lookups << " lookups, " << work.probes
            << " slots";
    }
}

} // namespace
