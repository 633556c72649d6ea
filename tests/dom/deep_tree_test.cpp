// A million nested elements, under the default stack: every walk must be a loop.
#include "dom_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>

namespace {

using dom_test::List;
using dom_test::Tree;
using dom_test::viaFile;
using dom_test::viaStream;
using dom_test::viaString;

// Even at 16 bytes a call, a walk that recursed once per level would need 16 MB of stack for this
// depth.
constexpr int kDepth = 1000000;

// Builds one straight line of elements under a document and runs the serializer forms, the name
// searches and the destruction over it.
TEST(DomDeepTree, IsWrittenSearchedAndDestroyed) {
    DomNodeRecord *document = domDocumentNew();
    DomNodeRecord *parent = document;
    for (int level = 0; level < kDepth; ++level) {
        DomNodeRecord *element = domElementNew("e");
        ASSERT_NE(element, nullptr);
        domNodeAppendChild(parent, element);
        parent = element;
    }
    // parent is now the innermost e, so this uniquely named node lies below all the others.
    DomNodeRecord *bottom = domElementNew("bottom");
    domNodeAppendChild(parent, bottom);

    std::string expected;
    // Each level adds 3 characters for the start tag and 4 for the end tag, and the empty bottom
    // element adds 9, which makes 7,000,009 in all. The document itself writes nothing.
    expected.reserve(static_cast<size_t>(kDepth) * 7 + 9);
    for (int level = 0; level < kDepth; ++level) {
        expected += "<e>";
    }
    expected += "<bottom/>";
    for (int level = 0; level < kDepth; ++level) {
        expected += "</e>";
    }
    // Compared as booleans: a mismatch would print megabytes.
    EXPECT_TRUE(viaString(document) == expected);
    EXPECT_TRUE(viaStream(document) == expected);
    EXPECT_TRUE(viaFile(document) == expected);

    // The tree holds the name in lower case, so this hit also shows that the search ignores case.
    EXPECT_EQ(domNodeFindNodeByName(document, "BOTTOM"), bottom);
    List found(domNodeFindNodesByName(document, "bottom"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->numEntries, 1);
    EXPECT_EQ(found->firstItem->node, bottom);
    // The search starts at the outermost e, and that node counts as a hit itself: only then are
    // there kDepth entries.
    List all(domNodeFindNodesByName(document->firstChild, "e"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->numEntries, kDepth);
    // Hits are listed from the outside in, so the last entry is the innermost e, which parent
    // still points to.
    EXPECT_EQ(all->lastItem->node, parent);

    domDocumentDestroy(document);
}

TEST(DomDeepTree, DestroyingAnInnerNodeKeepsTheRest) {
    DomNodeRecord *root = domElementNew("root");
    DomNodeRecord *parent = root;
    DomNodeRecord *middle = nullptr;
    for (int level = 0; level < kDepth; ++level) {
        DomNodeRecord *element = domElementNew("e");
        domElementSetAttribute(element, "level", "x");
        domNodeAppendChild(parent, element);
        parent = element;
        // Level 500,000 is picked, which leaves 500,000 elements between root and the cut and puts
        // another 500,000 in the part that is destroyed.
        if (level == kDepth / 2) {
            middle = element;
        }
    }
    // Has to be read before the destruction, because middle's record is gone afterwards.
    DomNodeRecord *keeper = middle->parentNode;
    domNodeDestroy(middle);
    // middle was the only child, so both ends of the list must become null.
    EXPECT_EQ(keeper->firstChild, nullptr);
    EXPECT_EQ(keeper->lastChild, nullptr);
    domNodeDestroySpecific(root); // children left under it go too
}

TEST(DomDeepTree, IsCopied) {
    Tree root(domElementNew("e"));
    DomNodeRecord *parent = root.get();
    // Counting starts at 1 because root is already the first element.
    for (int level = 1; level < kDepth; ++level) {
        DomNodeRecord *element = domElementNew("e");
        domNodeAppendChild(parent, element);
        // The text follows the nested element, so the copy cannot stop at the bottom: it must come
        // back up and go on with a sibling at each level.
        domNodeAppendChild(parent, domTextNew("t"));
        parent = element;
    }
    Tree copy(domNodeClone(root.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(viaString(copy.get()) == viaString(root.get()));
}

// Attributes that hold elements that hold attributes, a million levels down: the way back from
// every attribute chain must cost no stack either.
TEST(DomDeepTree, IsCopiedThroughNestedAttributeChains) {
    Tree root(domElementNew("e"));
    DomNodeRecord *element = root.get();
    // One pass adds two levels, an attribute and the element inside it, so 500,000 passes reach
    // the full depth.
    for (int level = 1; level < kDepth; level += 2) {
        domElementSetAttribute(element, "first", "1");
        domElementSetAttribute(element, "second", "2");
        DomNodeRecord *inner = domElementNew("e");
        // The deep branch hangs on the first attribute. The second attribute and the text child
        // are still to be copied once the walk returns from it.
        domNodeAppendChild(element->attributes, inner);
        domNodeAppendChild(element, domTextNew("after"));
        element = inner;
    }
    Tree copy(domNodeClone(root.get()));
    ASSERT_NE(copy, nullptr);
    int levels = 1;
    const DomNodeRecord *at = copy.get();
    // The innermost element was given no attributes, which ends the loop.
    for (; at->attributes != nullptr; levels += 2) {
        const DomNodeRecord *second = at->attributes->nextSibling;
        // second is tested for null before its links are read, and a failed check leaves the test
        // before the loop moves on. The last two conditions say that the text is the element's
        // only child.
        ASSERT_TRUE(second != nullptr && at->attributes->parentNode == nullptr &&
                    second->nextSibling == nullptr && second->parentNode == nullptr &&
                    at->lastChild == at->firstChild &&
                    at->firstChild->nodeType == DOM_NODE_TYPE_TEXT);
        at = at->attributes->firstChild;
    }
    // 1 for the root and 2 for each of the 500,000 passes give 1,000,001.
    EXPECT_EQ(levels, kDepth + 1);
}

} // namespace
