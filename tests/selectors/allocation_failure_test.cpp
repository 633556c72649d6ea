// Memory running out while compiling or matching: every allocation fails in turn. A compile
// gives no selector and says so; a selection gives null or the whole right answer, never part
// of it; nothing leaks and nothing crashes.
#include "failing_allocator.h"
#include "selector_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/select.h>

namespace {

using selector_test::labelsOf;
using selector_test::ParsedDocument;
using torv_test::failEachAllocation;
using torv_test::FailingAllocator;

// Selectors that make the compiler and the matcher allocate in all their places: nested lists,
// walks over ancestors and siblings, :has(), positions, languages and decoded values.
const char *const kSelectors[] = {
    "d > e + f ~ g",
    "r :is(e, f) g, :not(x y) > g",
    "e:has(> f ~ g), r:has(x)",
    "g:nth-child(2n+1 of :not(.c)), f:nth-last-of-type(1), :only-of-type",
    "g:lang(en), [title*='V&W' i], .c, #i",
    ":where(r e f g:empty)",
};

// Built to give the selectors above something to find. The title is stored as "v&w" once its
// entity is decoded, which [title*='V&W' i] finds in any case, and the language stands only on the
// root, so :lang(en) on a g has to climb to it.
const char *const kMarkup =
    "<r lang=\"en\"><e class=\"c\"><f title=\"v&amp;w\"/><g/><g id=\"i\"/></e><d><e/><f/><g/></d>"
    "<e><g/><f/><g/></e></r>";

TEST(SelectorAllocationFailure, CompilingGivesNoSelectorAndSaysSo) {
    for (const char *text : kSelectors) {
        // The baseline is taken anew for each selector, so a leak is reported against the text
        // that caused it.
        const long before = FailingAllocator::liveBlocks();
        // Declared outside the lambda because the run in which nothing fails leaves its selector
        // here, to be checked and destroyed after the loop of failures.
        DomSelectorRecord *selector = nullptr;
        const int failures = failEachAllocation([&] {
            DomSelectorErrorRecord error;
            selector = domSelectorNew(text, DOM_SELECTOR_HTML, &error);
            FailingAllocator::disarm(); // the checks below allocate
            if (FailingAllocator::failureHappened()) {
                EXPECT_EQ(selector, nullptr) << text;
                EXPECT_EQ(error.offset, -1) << text;
                EXPECT_STREQ(error.message, "out of memory") << text;
                // Whatever the compiler had built before the failure must be gone already, as the
                // caller has no selector to destroy.
                EXPECT_EQ(FailingAllocator::liveBlocks(), before) << text;
            }
        });
        // Guards against an empty test: with no failure injected, the checks inside the branch
        // would never have run.
        EXPECT_GE(failures, 1) << text;
        ASSERT_NE(selector, nullptr) << text;
        domSelectorDestroy(selector);
        EXPECT_EQ(FailingAllocator::liveBlocks(), before) << text;
    }
}

TEST(SelectorAllocationFailure, SelectingGivesTheWholeAnswerOrNothing) {
    ParsedDocument parsed(kMarkup, TORV_EXTENSION_XML);
    for (const char *text : kSelectors) {
        DomSelectorRecord *selector = domSelectorNew(text, DOM_SELECTOR_HTML, nullptr);
        ASSERT_NE(selector, nullptr);
        // The right answer comes from a run with no failure armed. It is kept as a string of
        // labels, so the list itself can be destroyed before blocks are counted.
        DomNodeListRecord *expected = domNodeSelectAll(parsed.document(), selector);
        ASSERT_NE(expected, nullptr);
        const std::string labels = labelsOf(expected);
        // The node belongs to the parsed tree, not to the list, so the pointer stays good after
        // the list is destroyed below.
        DomNodeRecord *first = expected->firstItem != nullptr ? expected->firstItem->node : nullptr;
        domNodeListDestroy(expected);

        // Counted after the selector and the labels exist, as both stay alive through all three
        // rounds below.
        const long before = FailingAllocator::liveBlocks();
        failEachAllocation([&] {
            DomNodeListRecord *all = domNodeSelectAll(parsed.document(), selector);
            FailingAllocator::disarm();
            // Null is accepted as the sign of a failure; a list that does come back must carry
            // every label in the same order.
            if (all != nullptr) {
                EXPECT_EQ(labelsOf(all), labels) << text;
                domNodeListDestroy(all);
            }
            EXPECT_EQ(FailingAllocator::liveBlocks(), before) << text;
        });
        failEachAllocation([&] {
            DomNodeRecord *found = domNodeSelectFirst(parsed.document(), selector);
            FailingAllocator::disarm();
            // Compares the node itself: a different match, such as a later one in the document,
            // would be wrong even though the selector fits it. There is nothing to free, since the
            // node stays in the tree.
            EXPECT_TRUE(found == first || found == nullptr) << text;
            EXPECT_EQ(FailingAllocator::liveBlocks(), before) << text;
        });
        // Matching one element: 1 unless memory ran short.
        failEachAllocation([&] {
            if (first != nullptr) {
                const int32_t matched = domSelectorMatches(selector, first);
                FailingAllocator::disarm();
                // A result other than 1 is excused only when an allocation really failed in this
                // run.
                EXPECT_TRUE(matched == 1 || FailingAllocator::failureHappened()) << text;
            }
            EXPECT_EQ(FailingAllocator::liveBlocks(), before) << text;
        });
        domSelectorDestroy(selector);
    }
}

TEST(SelectorAllocationFailure, TheOneCallFormsSayMemoryRanShort) {
    ParsedDocument parsed(kMarkup, TORV_EXTENSION_XML);
    const long before = FailingAllocator::liveBlocks();
    failEachAllocation([&] {
        // The message is read only when the call returned null.
        DomSelectorErrorRecord error;
        DomNodeListRecord *all =
            domNodeQuerySelectorAll(parsed.document(), "e > g", DOM_SELECTOR_HTML, &error);
        FailingAllocator::disarm();
        if (all == nullptr) {
            EXPECT_STREQ(error.message, "out of memory");
        } else {
            // The first and the last e hold two g children each, which makes 4; the g inside d has
            // d as its parent and does not count.
            EXPECT_EQ(all->numEntries, 4);
            domNodeListDestroy(all);
        }
        EXPECT_EQ(FailingAllocator::liveBlocks(), before);
    });
}

} // namespace
