// Deep copies: every field but the links, attributes and the whole subtree, nothing shared.
#include "dom_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <torv/dom.h>

namespace {

using dom_test::Tree;
using dom_test::withChildren;

// Small trees only: every field of every node below node, attributes and what hangs from them
// included, as one string.
std::string describe(const DomNodeRecord *node) {
    // The numbers come first, then name=value, then autoclose, closed and escaped as three digits,
    // so a node with all three marks set ends its own part in 111. A null string is written as
    // (null) and an empty one as nothing, which keeps the two apart when descriptions are
    // compared.
    std::string text =
        std::to_string(node->nodeType) + "/" + std::to_string(node->nodeNamespace) + "/" +
        std::to_string(node->nodeFlags) + " " + (node->nodeName ? node->nodeName : "(null)") + "=" +
        (node->nodeValue ? node->nodeValue : "(null)") + " " + std::to_string(node->autoclose) +
        std::to_string(node->closed) + std::to_string(node->escaped);
    // Attributes go in square brackets and children in round ones, so a node copied into the wrong
    // chain changes the string even if its fields are right.
    for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
        text += " @[" + describe(a) + "]";
    }
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling) {
        text += " (" + describe(child) + ")";
    }
    return text;
}

// Every record and string below node, attributes included, with the links checked on the way.
void collect(const DomNodeRecord *node, std::set<const void *> &seen) {
    seen.insert(node);
    // An absent name or value puts a null pointer into the set; the caller has to take it out
    // before comparing two sets.
    seen.insert(node->nodeName);
    seen.insert(node->nodeValue);
    const DomNodeRecord *before = nullptr;
    for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
        EXPECT_EQ(a->parentNode, nullptr);
        EXPECT_EQ(a->previousSibling, before);
        // An attribute may hold children of its own, but its two end pointers must be both null or
        // both set.
        EXPECT_EQ(a->lastChild == nullptr, a->firstChild == nullptr);
        collect(a, seen);
        before = a;
    }
    // The child chain starts afresh: its first node has no previous sibling, whatever the
    // attribute loop left behind.
    before = nullptr;
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling) {
        EXPECT_EQ(child->parentNode, node);
        EXPECT_EQ(child->previousSibling, before);
        collect(child, seen);
        before = child;
    }
    // For a node without children before is still null here, so lastChild must be null too.
    EXPECT_EQ(node->lastChild, before);
}

// Writes the fields straight into the record and hands the same node back, so the call can be
// nested in a tree expression. marks is stored as 0 or 1 in all three mark bytes.
DomNodeRecord *flagged(DomNodeRecord *node, uint8_t ns, uint8_t flags, bool marks) {
    node->nodeNamespace = ns;
    node->nodeFlags = flags;
    node->autoclose = marks;
    node->closed = marks;
    node->escaped = marks;
    return node;
}

// Sets the pairs in the given order and returns the same node. The tests also pass attribute
// nodes, to hang attributes on attributes.
DomNodeRecord *withAttributes(DomNodeRecord *element,
                              std::initializer_list<std::pair<const char *, const char *>> pairs) {
    for (const auto &[name, value] : pairs) {
        domElementSetAttribute(element, name, value);
    }
    return element;
}

// make builds the tree only when its case runs, and the caller becomes its owner.
struct CloneCase {
    const char *label;
    std::function<DomNodeRecord *()> make;
};

// Each case is compared in three ways: by field description, by markup, and by the addresses of
// all records and strings, which must not overlap between original and copy.
TEST(DomClone, CopiesEveryFieldButTheLinksAndSharesNothing) {
    const CloneCase cases[] = {
        {"text", [] { return domTextNew("a &amp; b"); }},
        {"null strings", [] { return domNodeNew(42, nullptr, nullptr); }},
        {"element with attributes",
         [] {
             // The empty id value must come back as an empty string, not as null.
             return withAttributes(domElementNew("a"), {{"href", "/x"}, {"id", ""}});
         }},
        {"marks, namespace and flags",
         [] {
             DomNodeRecord *svg = flagged(domElementNew("svg"), DOM_NAMESPACE_SVG,
                                          DOM_NODE_FLAG_STANDARD_TREE, true);
             domElementSetAttribute(svg, "xlink:href", "#a");
             // The attribute gets another namespace and cleared marks, so a copy that took these
             // bytes from the owning element would be noticed.
             flagged(svg->attributes, DOM_NAMESPACE_XLINK, DOM_NODE_FLAG_STANDARD_TREE, false);
             return svg;
         }},
        {"document",
         [] {
             return withChildren(
                 domDocumentNew(),
                 {domTextNew(""),
                  withChildren(withAttributes(domElementNew("ul"), {{"class", "c"}}),
                               {withChildren(domElementNew("li"), {domTextNew("One")}),
                                domCommentNew("note"), domElementNew("li")}),
                  domTextNew("tail")});
         }},
        {"attribute chains that hold children and attributes",
         [] {
             DomNodeRecord *element = withAttributes(domElementNew("e"), {{"a", "1"}, {"b", "2"}});
             // The first attribute gets two children, while the second gets an attribute that
             // itself has one, so the copy must descend from an attribute in both directions.
             withChildren(element->attributes, {domTextNew("under a"), domElementNew("x")});
             withAttributes(element->attributes->nextSibling, {{"inner", "3"}});
             withAttributes(element->attributes->nextSibling->attributes, {{"deeper", "4"}});
             // The ordinary child comes last and shows that the element's own children are still
             // copied after the detour through its attributes.
             return withChildren(element, {domTextNew("child")});
         }},
    };
    for (const CloneCase &c : cases) {
        SCOPED_TRACE(c.label);
        Tree original(c.make());
        Tree copy(domNodeClone(original.get()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(describe(copy.get()), describe(original.get()));
        EXPECT_EQ(dom_test::viaString(copy.get()), dom_test::viaString(original.get()));
        std::set<const void *> inOriginal;
        std::set<const void *> inCopy;
        collect(original.get(), inOriginal);
        collect(copy.get(), inCopy);
        // Null stands for a missing string in both trees and would otherwise count as a shared
        // piece.
        inOriginal.erase(nullptr);
        // One direction is enough: a piece that both trees hold is found from either side.
        for (const void *piece : inOriginal) {
            EXPECT_EQ(inCopy.count(piece), 0u);
        }
    }
}

TEST(DomClone, CopiesANodeOfATreeAsAFreeNodeWithoutItsSiblings) {
    DomNodeRecord *first = domElementNew("first");
    // The node to copy has a parent and a sibling on each side, so all three outer links are set
    // in the original and must be null in the copy.
    DomNodeRecord *middle = withChildren(domElementNew("middle"), {domTextNew("m")});
    Tree parent(withChildren(domElementNew("p"), {first, middle, domElementNew("last")}));
    Tree copy(domNodeClone(middle));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parentNode, nullptr);
    EXPECT_EQ(copy->previousSibling, nullptr);
    EXPECT_EQ(copy->nextSibling, nullptr);
    EXPECT_EQ(dom_test::viaString(copy.get()), "<middle>m</middle>");

    // The head of a parentless chain is copied alone too.
    Tree chain(domElementNew("head"));
    // The chain handle owns both nodes, since destroying a parentless head takes the nodes after
    // it as well.
    domNodeAppendSibling(chain.get(), domElementNew("next"));
    Tree head(domNodeClone(chain.get()));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->nextSibling, nullptr);

    // The copy is on its own: changing it leaves the original as it was.
    domNodeSetValue(copy->firstChild, "changed");
    // Together with the changed text, the new attribute and the new child touch a string, the
    // attribute chain and the child list of the copy.
    domElementSetAttribute(copy.get(), "k", "v");
    domNodeAppendChild(copy.get(), domElementNew("added"));
    EXPECT_EQ(dom_test::viaString(parent.get()), "<p><first/><middle>m</middle><last/></p>");
    EXPECT_EQ(dom_test::viaString(copy.get()), "<middle k=\"v\">changed<added/></middle>");
}

TEST(DomClone, NullGivesNull) {
    EXPECT_EQ(domNodeClone(nullptr), nullptr);
}

} // namespace
