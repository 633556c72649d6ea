// What the tree does when memory runs out: each case fails every allocation it makes in turn.
#include "dom_test_support.h"
#include "failing_allocator.h"
#include "standard_tree.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>

namespace {

using dom_test::List;
using dom_test::Tree;
using dom_test::withChildren;
using torv_test::failEachAllocation;
using torv_test::FailingAllocator;

TEST(DomAllocationFailure, ConstructorsGiveNullAndLeakNothing) {
    const std::string longText(100000, 'x'); // too long to share the record's block
    // std::function lets lambdas with and without captures share one array. The last two need
    // longText, which must outlive the calls.
    const std::function<DomNodeRecord *()> constructors[] = {
        [] { return domNodeNew(7, "name", "value"); },
        [] { return domDocumentNew(); },
        [] { return domElementNew("div"); },
        [] { return domTextNew("text"); },
        [] { return domCommentNew("comment"); },
        [&] { return domTextNew(longText.c_str()); },
        [&] { return domNodeNew(7, longText.c_str(), longText.c_str()); },
    };
    for (const auto &make : constructors) {
        const long before = FailingAllocator::liveBlocks();
        DomNodeRecord *made = nullptr;
        // failEachAllocation repeats the lambda, failing the first allocation, then the second and
        // so on, until a run meets no failure. It returns the number of failed runs, so the last
        // run is the one that succeeded.
        const int failures = failEachAllocation([&] {
            made = make();
            if (FailingAllocator::failureHappened()) {
                EXPECT_EQ(made, nullptr);
                // The count is back at its starting value, so whatever a constructor had obtained
                // before the failure was released again.
                EXPECT_EQ(FailingAllocator::liveBlocks(), before);
            }
        });
        EXPECT_GE(failures, 1);
        // The node left here is from the successful last run, and this test has to destroy it.
        ASSERT_NE(made, nullptr);
        domNodeDestroy(made);
        EXPECT_EQ(FailingAllocator::liveBlocks(), before);
    }
}

TEST(DomAllocationFailure, SettersKeepTheOldString) {
    Tree node(domElementNew("old"));
    domNodeSetValue(node.get(), "old value");
    // Only the first allocation after arming fails. The name setter uses it up and keeps "old", so
    // the value setter right after it succeeds.
    FailingAllocator::failAllocation(1);
    domNodeSetName(node.get(), "new");
    domNodeSetValue(node.get(), "new value");
    FailingAllocator::disarm();
    EXPECT_STREQ(node->nodeName, "old");
    EXPECT_STREQ(node->nodeValue, "new value");
    // Armed again, this time for the value setter alone, which must keep the previous value.
    FailingAllocator::failAllocation(1);
    domNodeSetValue(node.get(), "newer value");
    FailingAllocator::disarm();
    EXPECT_STREQ(node->nodeValue, "new value");
}

TEST(DomAllocationFailure, SetAttributeChangesNothingWhenShort) {
    Tree element(domElementNew("e"));
    domElementSetAttribute(element.get(), "a", "1");
    const long before = FailingAllocator::liveBlocks();
    failEachAllocation([&] {
        domElementSetAttribute(element.get(), "b", "2");
        if (FailingAllocator::failureHappened()) {
            // The element began with one attribute, "a". A null next sibling means that no
            // half-made "b" was linked in.
            EXPECT_EQ(element->attributes->nextSibling, nullptr);
            EXPECT_EQ(FailingAllocator::liveBlocks(), before);
        }
    });
    // Present because the last run had no failure.
    EXPECT_STREQ(domElementGetAttribute(element.get(), "b"), "2");

    // Attribute names match without regard to case, so "A" addresses the existing "a". When the
    // new value can't be stored, the old "1" stays readable.
    FailingAllocator::failAllocation(1);
    domElementSetAttribute(element.get(), "A", "replaced");
    FailingAllocator::disarm();
    EXPECT_STREQ(domElementGetAttribute(element.get(), "a"), "1");
}

// Builds a document with five m elements, each holding a text that a search for "m" has to pass
// over. The document is made anew for each test, so one may add children without affecting
// another.
class SearchAllocationFailure : public testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            domNodeAppendChild(document_.get(),
                               withChildren(domElementNew("m"), {domTextNew("t")}));
        }
    }
    Tree document_{domDocumentNew()};
};

TEST_F(SearchAllocationFailure, ListSearchGivesNullRatherThanAPartialList) {
    const long before = FailingAllocator::liveBlocks();
    List found;
    const int failures = failEachAllocation([&] {
        // A failed search returns null even if matches had been found already, so a caller can't
        // mistake a short list for the full result.
        found.reset(domNodeFindNodesByName(document_.get(), "m"));
        if (FailingAllocator::failureHappened()) {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(FailingAllocator::liveBlocks(), before);
        }
    });
    EXPECT_EQ(failures, 2); // the list and the block its five items share
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->numEntries, 5);
}

TEST_F(SearchAllocationFailure, AppendingSearchKeepsTheMatchesBeforeTheFailure) {
    // Enough matches for several blocks of items, so that a block can fail after others held.
    for (int i = 0; i < 40; ++i) {
        domNodeAppendChild(document_.get(), domElementNew("m"));
    }
    // Starts below zero so that a first run with no entries at all still counts as progress.
    int32_t previous = -1;
    for (long n = 1;; ++n) {
        // The list is made before arming, so its own allocation is not counted in n.
        List list(domNodeListNew());
        FailingAllocator::failAllocation(n);
        domNodeFindNodesByName_r(list.get(), document_.get(), "m");
        FailingAllocator::disarm();
        int32_t counted = 0;
        // The matches are the document's children in order, so walking the siblings beside the
        // list proves that it holds a prefix: no match skipped, repeated or out of order.
        DomNodeRecord *expected = document_->firstChild;
        for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
            EXPECT_EQ(item->node, expected);
            expected = expected->nextSibling;
            ++counted;
        }
        EXPECT_EQ(counted, list->numEntries);
        // Failing one allocation later must leave more matches than before. Equal counts would
        // mean that matches already found were thrown away.
        EXPECT_GT(list->numEntries, previous) << "allocation " << n;
        previous = list->numEntries;
        if (!FailingAllocator::failureHappened()) {
            // Five from the fixture and forty added here.
            EXPECT_EQ(list->numEntries, 45);
            EXPECT_LT(n, 10); // far fewer allocations than items
            break;
        }
    }
}

TEST(DomAllocationFailure, ListsStayConsistent) {
    FailingAllocator::failAllocation(1);
    EXPECT_EQ(domNodeListNew(), nullptr);
    FailingAllocator::disarm();

    List list(domNodeListNew());
    Tree node(domElementNew("n"));
    domNodeListAddNode(list.get(), node.get());
    // Items come in blocks: adds allocate nothing until a block is full, and the add that finds
    // no memory for the next block changes nothing.
    bool failed = false;
    // The limit ends the loop if no add ever fails, and the check after it then reports that.
    for (int i = 0; i < 100000 && !failed; ++i) {
        const int32_t entries = list->numEntries;
        DomNodeListItem *last = list->lastItem;
        // Armed anew for each add, so the first add that needs a block is the one that fails.
        FailingAllocator::failAllocation(1);
        // The item's node may be null; only the list's bookkeeping matters here.
        domNodeListAddNode(list.get(), nullptr);
        FailingAllocator::disarm();
        failed = FailingAllocator::failureHappened();
        if (failed) {
            // Count, last item and the end of the chain must all be as they were. A change in just
            // one would make later walks or appends go wrong.
            EXPECT_EQ(list->numEntries, entries);
            EXPECT_EQ(list->lastItem, last);
            EXPECT_EQ(list->lastItem->next, nullptr);
        }
    }
    EXPECT_TRUE(failed);
    // Walking the chain has to agree with the stored count, including after the failed add.
    int32_t counted = 0;
    for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
        ++counted;
    }
    EXPECT_EQ(counted, list->numEntries);
    EXPECT_EQ(list->firstItem->node, node.get());
}

TEST(DomAllocationFailure, StringFormKeepsWholePiecesThatFit) {
    // Texts of 100 bytes are whole pieces, so a cut string holds a multiple of 100.
    Tree document(domDocumentNew());
    // 200 texts of 100 bytes make the 20000 checked below. The letter changes from one text to the
    // next, so a missing or misplaced piece shows in the comparison.
    for (int i = 0; i < 200; ++i) {
        domNodeAppendChild(document.get(), domTextNew(std::string(100, 'a' + i % 26).c_str()));
    }
    char *full = nullptr;
    const int32_t fullLength = domNodeSerializeToString(document.get(), &full);
    ASSERT_EQ(fullLength, 20000);

    // Taken after the full string was made, so that string's block is part of the baseline.
    const long before = FailingAllocator::liveBlocks();
    const int failures = failEachAllocation([&] {
        // Starts as a non-null pointer to something that is not the result. The call must
        // therefore store its own value, null included, or the checks and free() below would work
        // on a wrong address.
        char *string = reinterpret_cast<char *>(&string);
        const int32_t length = domNodeSerializeToString(document.get(), &string);
        if (!FailingAllocator::failureHappened()) {
            EXPECT_STREQ(string, full);
        } else if (string == nullptr) {
            EXPECT_EQ(length, 0);
        } else {
            EXPECT_EQ(static_cast<size_t>(length), strlen(string));
            EXPECT_EQ(length % 100, 0);
            EXPECT_EQ(strncmp(string, full, static_cast<size_t>(length)), 0);
        }
        // Runs for each outcome, as free() accepts null.
        free(string);
        EXPECT_EQ(FailingAllocator::liveBlocks(), before);
    });
    EXPECT_GE(failures, 3); // the first byte, some growth, the final trim
    free(full);
}

TEST(DomAllocationFailure, CloneGivesNullAndLeakNothing) {
    Tree original(withChildren(domDocumentNew(), {domTextNew(std::string(100000, 'x').c_str())}));
    DomNodeRecord *list =
        withChildren(domElementNew("ul"), {domElementNew("li"), domCommentNew("c")});
    domElementSetAttribute(list, "class", "a");
    domElementSetAttribute(list, "id", "b");
    // Attributes are nodes too and can have children and attributes of their own, which a clone
    // has to copy and, on failure, release.
    domNodeAppendChild(list->attributes, domTextNew("under an attribute"));
    domElementSetAttribute(list->attributes->nextSibling, "deeper", "c");
    domNodeAppendChild(original.get(), list);

    const long before = FailingAllocator::liveBlocks();
    Tree copy;
    const int failures = failEachAllocation([&] {
        copy.reset(domNodeClone(original.get()));
        if (FailingAllocator::failureHappened()) {
            EXPECT_EQ(copy, nullptr);
            EXPECT_EQ(FailingAllocator::liveBlocks(), before);
        }
    });
    // The nine are the document, its long text, ul, li, the comment, class, id, the text under
    // class, and "deeper" on id.
    EXPECT_EQ(failures, 9); // one block for each node and attribute, strings included
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dom_test::viaString(copy.get()), dom_test::viaString(original.get()));
}

// The standard tree's rules cut a string short at the same places: after a whole piece.
TEST(DomAllocationFailure, StandardStringFormKeepsAPrefixOfWholePieces) {
    std::string notation = "[";
    for (int i = 0; i < 100; ++i) {
        // Only the first element goes without a leading comma. Quotes in the title and "<" and "&"
        // in the text make the serializer escape in both places.
        notation += std::string(i > 0 ? ", " : "") + "p(title='\"q\"')['a<b & c', br]";
    }
    const torv_test::StandardTree document = torv_test::standardDocument(notation + "]");
    ASSERT_NE(document, nullptr);
    char *full = nullptr;
    const int32_t fullLength = domNodeSerializeToString(document.get(), &full);
    // One element as written: each quote becomes &quot;, the text is escaped, and br has no end
    // tag. That is 47 bytes, so the full string has 4700.
    const std::string piece = "<p title=\"&quot;q&quot;\">a&lt;b &amp; c<br></p>";
    ASSERT_EQ(static_cast<size_t>(fullLength), 100 * piece.size());

    const long before = FailingAllocator::liveBlocks();
    const int failures = failEachAllocation([&] {
        char *string = nullptr;
        const int32_t length = domNodeSerializeToString(document.get(), &string);
        if (!FailingAllocator::failureHappened()) {
            EXPECT_STREQ(string, full);
        } else if (string == nullptr) {
            EXPECT_EQ(length, 0);
        } else {
            EXPECT_EQ(static_cast<size_t>(length), strlen(string));
            // The pieces differ in length here, so the check is for a true prefix, not for a
            // multiple of a fixed size.
            EXPECT_EQ(strncmp(string, full, static_cast<size_t>(length)), 0);
        }
        free(string);
        EXPECT_EQ(FailingAllocator::liveBlocks(), before);
    });
    EXPECT_GE(failures, 3);
    free(full);
}

} // namespace
