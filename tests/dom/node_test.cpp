// Node records: constructors, setters, linking, removal and destruction.
#include "dom_test_support.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace {

using dom_test::Tree;
using dom_test::withChildren;

const char *orNull(const char *text) {
    return text != nullptr ? text : "(null)";
}

// Checks that nothing is linked to the node and that its marks are clear. Type, name and value are
// not looked at, so it fits a new node as well as one just taken out of a tree, provided that node
// had no children or attributes.
void expectFree(const DomNodeRecord *node) {
    EXPECT_EQ(node->attributes, nullptr);
    EXPECT_EQ(node->parentNode, nullptr);
    EXPECT_EQ(node->firstChild, nullptr);
    EXPECT_EQ(node->lastChild, nullptr);
    EXPECT_EQ(node->previousSibling, nullptr);
    EXPECT_EQ(node->nextSibling, nullptr);
    EXPECT_EQ(node->autoclose, 0);
    EXPECT_EQ(node->closed, 0);
    EXPECT_EQ(node->escaped, 0);
}

// The children of parent, checked link by link in both directions.
std::vector<DomNodeRecord *> childrenOf(const DomNodeRecord *parent) {
    std::vector<DomNodeRecord *> children;
    // Holds the node visited last. Comparing it with previousSibling catches a link that was
    // mended in one direction only.
    DomNodeRecord *before = nullptr;
    for (DomNodeRecord *child = parent->firstChild; child != nullptr; child = child->nextSibling) {
        EXPECT_EQ(child->parentNode, parent);
        EXPECT_EQ(child->previousSibling, before);
        children.push_back(child);
        before = child;
    }
    // With no children before is still null, so an empty parent must have a null lastChild as
    // well.
    EXPECT_EQ(parent->lastChild, before);
    return children;
}

// A parentless chain from its head, checked the same way.
std::vector<DomNodeRecord *> chainFrom(DomNodeRecord *head) {
    std::vector<DomNodeRecord *> chain;
    // Starting from null means that head must really be the first node: a node from further down
    // the chain would fail at once on its previousSibling.
    DomNodeRecord *before = nullptr;
    for (DomNodeRecord *node = head; node != nullptr; node = node->nextSibling) {
        EXPECT_EQ(node->parentNode, nullptr);
        EXPECT_EQ(node->previousSibling, before);
        chain.push_back(node);
        before = node;
    }
    return chain;
}

// The last three fields are what the new record must hold; a null name or value means that the
// record's pointer must be null too.
struct ConstructorCase {
    const char *label;
    std::function<DomNodeRecord *()> make;
    int32_t type;
    const char *name;
    const char *value;
};

TEST(DomNode, ConstructorsGiveFreeNodesWithCopiedStrings) {
    // Writable buffers, captured by reference in the cases below, so that they can be changed
    // after a constructor has read them.
    char tag[] = "div";
    char text[] = "words";
    const ConstructorCase cases[] = {
        {"any type", [&] { return domNodeNew(42, tag, text); }, 42, "div", "words"},
        {"any type, no strings", [] { return domNodeNew(0, nullptr, nullptr); }, 0, nullptr,
         nullptr},
        {"document", [] { return domDocumentNew(); }, DOM_NODE_TYPE_DOCUMENT, "#document", nullptr},
        {"element", [&] { return domElementNew(tag); }, DOM_NODE_TYPE_ELEMENT, "div", nullptr},
        {"nameless element", [] { return domElementNew(nullptr); }, DOM_NODE_TYPE_ELEMENT, nullptr,
         nullptr},
        {"text", [&] { return domTextNew(text); }, DOM_NODE_TYPE_TEXT, "#text", "words"},
        {"empty text", [] { return domTextNew(""); }, DOM_NODE_TYPE_TEXT, "#text", ""},
        {"null text", [] { return domTextNew(nullptr); }, DOM_NODE_TYPE_TEXT, "#text", nullptr},
        {"comment", [&] { return domCommentNew(text); }, DOM_NODE_TYPE_COMMENT, "#comment",
         "words"},
        {"empty comment", [] { return domCommentNew(""); }, DOM_NODE_TYPE_COMMENT, "#comment", ""},
        {"null comment", [] { return domCommentNew(nullptr); }, DOM_NODE_TYPE_COMMENT, "#comment",
         nullptr},
    };
    for (const ConstructorCase &c : cases) {
        SCOPED_TRACE(c.label);
        Tree node(c.make());
        ASSERT_NE(node, nullptr);
        // Spoils the caller's buffers once the node exists. A record that had kept the pointer
        // would now read Xiv instead of div, while the expected strings are separate literals.
        tag[0] = 'X';
        text[0] = 'X';
        EXPECT_EQ(node->nodeType, c.type);
        EXPECT_STREQ(orNull(node->nodeName), orNull(c.name));
        EXPECT_STREQ(orNull(node->nodeValue), orNull(c.value));
        EXPECT_NE(node->nodeName, tag);
        EXPECT_NE(node->nodeValue, text);
        // Compares addresses, not text: the getters hand out the stored string itself, which
        // belongs to the node.
        EXPECT_EQ(domNodeGetName(node.get()), node->nodeName);
        EXPECT_EQ(domNodeGetValue(node.get()), node->nodeValue);
        expectFree(node.get());
        // Puts the buffers back, because the next case builds its node from them.
        tag[0] = 'd';
        text[0] = 'w';
    }
}

TEST(DomNode, SettersStoreCopiesAndKeepTheOldStringForNull) {
    Tree node(domElementNew("old"));
    std::string name = "new";
    std::string value = "value";
    domNodeSetName(node.get(), name.c_str());
    domNodeSetValue(node.get(), value.c_str());
    // Changes the source strings after the calls, so that a setter which had stored the pointer
    // instead of a copy would be noticed.
    name.assign("changed");
    value.assign("changed too");
    EXPECT_STREQ(domNodeGetName(node.get()), "new");
    EXPECT_STREQ(domNodeGetValue(node.get()), "value");

    // Null does not clear a string: the earlier name and value stay in place.
    domNodeSetName(node.get(), nullptr);
    domNodeSetValue(node.get(), nullptr);
    EXPECT_STREQ(domNodeGetName(node.get()), "new");
    EXPECT_STREQ(domNodeGetValue(node.get()), "value");

    // A node's own string given back to it must survive the replacement.
    domNodeSetValue(node.get(), node->nodeValue);
    EXPECT_STREQ(domNodeGetValue(node.get()), "value");
}

// Strings a constructor stored and strings a setter stored are released alike, whatever their
// size (the sanitizer build checks every release); a node's own string given back to it survives.
TEST(DomNode, ReplacedStringsOfEveryConstructorAreReleasedOnce) {
    // Long enough to differ greatly in size from the short literals; it is used as a name and as a
    // value, since a constructor could store the two differently.
    const std::string longText(100000, 'x');
    const std::function<DomNodeRecord *()> constructors[] = {
        [] { return domDocumentNew(); },
        [] { return domElementNew("div"); },
        [&] { return domElementNew(longText.c_str()); },
        [] { return domTextNew("words"); },
        [&] { return domTextNew(longText.c_str()); },
        [] { return domCommentNew(""); },
        [&] { return domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, "name", longText.c_str()); },
        [&] { return domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, longText.c_str(), "value"); },
        [] { return domNodeNew(0, nullptr, nullptr); },
    };
    for (const auto &make : constructors) {
        Tree node(make());
        ASSERT_NE(node, nullptr);
        // The first replacement meets the string exactly as the constructor stored it. For a node
        // built without strings this passes null, which changes nothing.
        domNodeSetName(node.get(), node->nodeName);
        domNodeSetValue(node.get(), node->nodeValue);
        // The first round replaces strings from the constructor, the later ones strings from a
        // setter, going from short to long and back to short.
        for (const char *text : {"first", "second", longText.c_str(), "third"}) {
            domNodeSetName(node.get(), text);
            domNodeSetValue(node.get(), text);
            EXPECT_STREQ(node->nodeName, text);
            EXPECT_STREQ(node->nodeValue, text);
        }
    }
}

// Passes null in each pointer position of the linking calls, with the real node on the other side
// where there is one, and then checks that the node has gained no links.
TEST(DomNode, NullArgumentsDoNothing) {
    Tree node(domElementNew("a"));
    domNodeAppendChild(nullptr, node.get());
    domNodeAppendChild(node.get(), nullptr);
    domNodeAppendSibling(nullptr, node.get());
    domNodeAppendSibling(node.get(), nullptr);
    domNodeRemoveChild(node.get(), nullptr);
    // Here both the parent and the child are missing.
    domNodeRemoveChild(nullptr, nullptr);
    domNodeInsertBefore(nullptr, node.get(), nullptr);
    domNodeInsertBefore(node.get(), nullptr, nullptr);
    domNodeSetName(nullptr, "x");
    domNodeSetValue(nullptr, "x");
    domNodeDestroy(nullptr);
    domNodeDestroySpecific(nullptr);
    domDocumentDestroy(nullptr);
    domElementDestroy(nullptr);
    expectFree(node.get());
    // The getters answer null for a null node instead of reading from it.
    EXPECT_EQ(domNodeGetFirstChild(nullptr), nullptr);
    EXPECT_EQ(domNodeGetPreviousSibling(nullptr), nullptr);
    EXPECT_EQ(domNodeGetNextSibling(nullptr), nullptr);
    EXPECT_EQ(domNodeGetName(nullptr), nullptr);
    EXPECT_EQ(domNodeGetValue(nullptr), nullptr);
}

TEST(DomNode, AppendChildLinksInOrder) {
    Tree parent(domElementNew("p"));
    DomNodeRecord *first = domTextNew("1");
    domNodeAppendChild(parent.get(), first);
    // With a single child, firstChild and lastChild must be the same node, which the helper checks
    // from both ends.
    EXPECT_EQ(childrenOf(parent.get()), std::vector<DomNodeRecord *>{first});
    EXPECT_EQ(domNodeGetFirstChild(parent.get()), first);

    DomNodeRecord *second = domTextNew("2");
    domNodeAppendChild(parent.get(), second);
    // The extra parentheses are needed: the preprocessor does not group by braces, so the comma in
    // the list would otherwise split the macro's arguments.
    EXPECT_EQ(childrenOf(parent.get()), (std::vector<DomNodeRecord *>{first, second}));
    EXPECT_EQ(domNodeGetNextSibling(first), second);
    EXPECT_EQ(domNodeGetPreviousSibling(second), first);
}

TEST(DomNode, AppendSiblingGoesToTheEndOfTheList) {
    DomNodeRecord *a = domElementNew("a");
    DomNodeRecord *b = domElementNew("b");
    DomNodeRecord *c = domElementNew("c");
    Tree parent(withChildren(domElementNew("p"), {a, b, c}));
    DomNodeRecord *d = domElementNew("d");
    // The call names the first child, yet d must land behind c, and the parent's lastChild must
    // move along with it.
    domNodeAppendSibling(a, d);
    EXPECT_EQ(childrenOf(parent.get()), (std::vector<DomNodeRecord *>{a, b, c, d}));

    DomNodeRecord *x = domElementNew("x");
    DomNodeRecord *y = domElementNew("y");
    DomNodeRecord *z = domElementNew("z");
    // Owning the head is enough, because destroying a parentless head takes the nodes linked after
    // it.
    Tree chain(x);
    domNodeAppendSibling(x, y);
    // x already has a next sibling, so z must go behind y and not between the two.
    domNodeAppendSibling(x, z);
    EXPECT_EQ(chainFrom(x), (std::vector<DomNodeRecord *>{x, y, z}));
}

// Three children a, b, c under one parent, or a parentless chain a, b, c.
struct Trio {
    // Owns the whole trio through one node: the parent if there is one, otherwise the head a. A
    // node taken out of the trio is no longer covered and has to be destroyed by the test.
    Tree owner;
    // Stays null for a chain, which is how list() tells the two forms apart.
    DomNodeRecord *parent = nullptr;
    DomNodeRecord *a = domElementNew("a");
    DomNodeRecord *b = domElementNew("b");
    DomNodeRecord *c = domElementNew("c");

    explicit Trio(bool withParent) {
        if (withParent) {
            parent = withChildren(domElementNew("p"), {a, b, c});
            owner.reset(parent);
        } else {
            // From here on, b and c are owned through their links to a.
            owner.reset(a);
            domNodeAppendSibling(a, b);
            domNodeAppendSibling(a, c);
        }
    }
    std::vector<DomNodeRecord *> list() const {
        // A chain is read from a, so a must still be its head. For that reason the tables below do
        // not remove or destroy the head of a chain.
        return parent != nullptr ? childrenOf(parent) : chainFrom(a);
    }
};

// result is the names of the trio's nodes joined in order, where n is the inserted node: anbc
// means that it went in between a and b.
struct InsertCase {
    const char *label;
    bool withParent;
    char reference; // 'a', 'b' or 'c', 'x' for a child of another parent, 0 for none
    const char *result;
};

TEST(DomNode, InsertBeforeLinksInFrontOfTheReference) {
    const InsertCase cases[] = {
        {"before the first child", true, 'a', "nabc"},
        {"before a middle child", true, 'b', "anbc"},
        {"before the last child", true, 'c', "abnc"},
        {"without a reference", true, 0, "abcn"},
        {"before another parent's child", true, 'x', "abc"},
        {"before a node of a parentless chain", false, 'b', "abc"},
    };
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.label);
        Trio trio(c.withParent);
        // Supplies a reference that does have a parent, but not the one passed to the call.
        Tree stranger(withChildren(domElementNew("s"), {domElementNew("x")}));
        // A reference of 0 falls through to null, which asks for the new node to be put at the
        // end.
        DomNodeRecord *reference = c.reference == 'a'   ? trio.a
                                   : c.reference == 'b' ? trio.b
                                   : c.reference == 'c' ? trio.c
                                   : c.reference == 'x' ? stranger->firstChild
                                                        : nullptr;
        // Keeps the node owned for the cases in which the call must refuse to link it.
        Tree inserted(domElementNew("n"));
        // In the chain case a is passed as the parent. b is its sibling and not its child, so
        // nothing may be inserted and the result stays abc.
        domNodeInsertBefore(c.withParent ? trio.parent : trio.a, inserted.get(), reference);
        std::string result;
        for (const DomNodeRecord *node : trio.list()) {
            result += node->nodeName;
        }
        EXPECT_EQ(result, c.result);
        // If n was linked, the trio owns it now and the handle must let go, or the node would be
        // destroyed twice. If not, the handle still owns it, and the refused call must have left
        // it without links.
        if (result.find('n') != std::string::npos) {
            (void)inserted.release();
        } else {
            expectFree(inserted.get());
        }
    }
}

// remaining is the names left in the trio, read in order after the removal.
struct RemoveCase {
    const char *label;
    bool withParent;
    char removed; // 'a', 'b' or 'c'
    const char *remaining;
};

TEST(DomNode, RemoveUnlinksAndJoinsTheNeighbours) {
    const RemoveCase cases[] = {
        {"first child", true, 'a', "bc"},     {"middle child", true, 'b', "ac"},
        {"last child", true, 'c', "ab"},      {"middle of a chain", false, 'b', "ac"},
        {"end of a chain", false, 'c', "ab"},
    };
    for (const RemoveCase &c : cases) {
        SCOPED_TRACE(c.label);
        Trio trio(c.withParent);
        DomNodeRecord *removed = c.removed == 'a' ? trio.a : c.removed == 'b' ? trio.b : trio.c;
        // For a chain the parent is null, and the node must still be unlinked from its neighbours.
        domNodeRemoveChild(trio.parent, removed);
        std::string remaining;
        for (const DomNodeRecord *node : trio.list()) {
            remaining += node->nodeName;
        }
        EXPECT_EQ(remaining, c.remaining);
        // The removed node must not point back at its old neighbours or parent.
        expectFree(removed);
        // Removal only unlinks. The node is no longer reached through the trio's owner, so it is
        // destroyed here.
        domNodeDestroy(removed);
    }
}

// Tries two wrong parents, first an unrelated node and then the grandparent of the node to remove.
// In both cases the real parent must keep its child.
TEST(DomNode, RemoveChildLeavesOtherParentsChildrenAlone) {
    Trio trio(true);
    Tree stranger(domElementNew("s"));
    domNodeRemoveChild(stranger.get(), trio.b);
    EXPECT_EQ(trio.list(), (std::vector<DomNodeRecord *>{trio.a, trio.b, trio.c}));
    DomNodeRecord *grandchild = domTextNew("g");
    domNodeAppendChild(trio.b, grandchild);
    // trio.parent is an ancestor of the text but not its direct parent, so the call must not reach
    // down to it.
    domNodeRemoveChild(trio.parent, grandchild);
    EXPECT_EQ(childrenOf(trio.b), std::vector<DomNodeRecord *>{grandchild});
}

TEST(DomNode, RemovingTheOnlyChildEmptiesTheParent) {
    Tree parent(domElementNew("p"));
    DomNodeRecord *child = domElementNew("c");
    domNodeAppendChild(parent.get(), child);
    // Gives the child a subtree of its own, which has to stay attached while the child is moved.
    domNodeAppendChild(child, domTextNew("kept"));
    domNodeRemoveChild(parent.get(), child);
    EXPECT_EQ(parent->firstChild, nullptr);
    EXPECT_EQ(parent->lastChild, nullptr);
    EXPECT_STREQ(child->firstChild->nodeValue, "kept");
    // A removed node can be linked again. This also returns it to the parent's ownership, so it
    // needs no destruction of its own.
    domNodeAppendChild(parent.get(), child);
    EXPECT_EQ(childrenOf(parent.get()), std::vector<DomNodeRecord *>{child});
}

TEST(DomNode, RemoveWithoutParentStillKeepsTheRealParentRight) {
    Trio trio(true);
    // a is the first child, so the parent found through the node's own link must have its
    // firstChild moved on to b, although no parent was passed.
    domNodeRemoveChild(nullptr, trio.a);
    EXPECT_EQ(trio.list(), (std::vector<DomNodeRecord *>{trio.b, trio.c}));
    // Unlinked from the trio, a has to be released by hand.
    domNodeDestroy(trio.a);
}

struct DestroyCase {
    const char *label;
    bool withParent;
    char destroyed;
    bool specific; // domNodeDestroySpecific instead of domNodeDestroy
    const char *remaining;
};

// Pins down how far each call reaches. domNodeDestroy on a child takes that child alone, but in a
// parentless chain it takes the node and what follows, so destroying b leaves only a.
// domNodeDestroySpecific takes one node in both forms, so the same chain keeps a and c.
TEST(DomNode, DestroyRemovesTheRightNodes) {
    const DestroyCase cases[] = {
        {"second of three children", true, 'b', false, "ac"},
        {"last of three children", true, 'c', false, "ab"},
        {"middle of a chain takes the rest", false, 'b', false, "a"},
        {"end of a chain", false, 'c', false, "ab"},
        {"one child alone", true, 'a', true, "bc"},
        {"middle of a chain alone", false, 'b', true, "ac"},
    };
    for (const DestroyCase &c : cases) {
        SCOPED_TRACE(c.label);
        Trio trio(c.withParent);
        DomNodeRecord *target = c.destroyed == 'a' ? trio.a : c.destroyed == 'b' ? trio.b : trio.c;
        // The target gets an attribute and a child, so that more than a bare record has to be
        // released.
        domElementSetAttribute(target, "id", "gone");
        domNodeAppendChild(target, domTextNew("also gone"));
        if (c.specific) {
            domNodeDestroySpecific(target);
        } else {
            domNodeDestroy(target);
        }
        // Walks the survivors, whose links must no longer lead to the destroyed node. The trio's
        // owner follows the same links when it releases them at the end of the round.
        std::string remaining;
        for (const DomNodeRecord *node : trio.list()) {
            remaining += node->nodeName;
        }
        EXPECT_EQ(remaining, c.remaining);
    }
}

TEST(DomNode, DestroyingTheHeadOfAChainTakesEverything) {
    // Subtrees, attribute chains and attributes that carry attributes or children of their own
    // all go; the leak checker of the sanitizer build sees anything left behind.
    DomNodeRecord *head = domDocumentNew();
    DomNodeRecord *second = domElementNew("second");
    domNodeAppendSibling(head, second);
    // Appended through head again, so it ends up behind second and the chain has three nodes.
    domNodeAppendSibling(head, withChildren(domElementNew("third"), {domTextNew("t")}));
    DomNodeRecord *inner = domElementNew("inner");
    domNodeAppendChild(head, withChildren(domElementNew("outer"), {inner, domCommentNew("c")}));
    domElementSetAttribute(inner, "a", "1");
    domElementSetAttribute(inner, "b", "2");
    // An attribute node is passed as the element here, which hangs a further attribute on the
    // attribute a.
    domElementSetAttribute(inner->attributes, "nested", "3");
    // The next attribute in the chain, b, gets a child instead.
    domNodeAppendChild(inner->attributes->nextSibling, domTextNew("odd"));
    domElementSetAttribute(second, "c", "4");
    // One call on the head has to release its own subtree and both siblings; no handle owns any of
    // these nodes.
    domDocumentDestroy(head);
}

TEST(DomNode, DestroySpecificTakesRemainingChildrenToo) {
    Tree parent(domElementNew("p"));
    // Two children, so releasing only the first one would leave a record behind.
    DomNodeRecord *child = withChildren(domElementNew("c"), {domTextNew("x"), domElementNew("y")});
    domNodeAppendChild(parent.get(), child);
    domNodeDestroySpecific(child);
    // The destroyed node was the only child, so the parent must be left with an empty list at both
    // ends.
    EXPECT_EQ(parent->firstChild, nullptr);
    EXPECT_EQ(parent->lastChild, nullptr);
}

} // namespace
