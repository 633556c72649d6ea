// Element attributes: set, replace, read, enumerate and remove.
#include "dom_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace {

using dom_test::Tree;

// "name=value" for each attribute, checking the chain's links on the way.
std::vector<std::string> attributesOf(const DomNodeRecord *element) {
    std::vector<std::string> listed;
    const DomNodeRecord *before = nullptr;
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        // Attributes are node records chained through their sibling links, but their parent stays
        // null, so the element cannot be reached from them.
        EXPECT_EQ(a->nodeType, DOM_NODE_TYPE_ATTRIBUTE);
        EXPECT_EQ(a->parentNode, nullptr);
        EXPECT_EQ(a->previousSibling, before);
        listed.push_back(std::string(a->nodeName) + "=" + a->nodeValue);
        before = a;
    }
    return listed;
}

TEST(DomAttributes, SettingAPresentNameInAnyCaseReplacesOnlyTheValue) {
    Tree element(domElementNew("e"));
    domElementSetAttribute(element.get(), "id", "1");
    domElementSetAttribute(element.get(), "x", "2");
    // The lookup ignores case. The entry keeps its first spelling and its place, so "ID" changes
    // the value of "id" and adds nothing.
    domElementSetAttribute(element.get(), "ID", "3");
    EXPECT_EQ(attributesOf(element.get()), (std::vector<std::string>{"id=3", "x=2"}));

    // Two more attributes put "x" in the middle of the chain, so replacing its value must leave
    // the links on both sides intact.
    domElementSetAttribute(element.get(), "y", "4");
    domElementSetAttribute(element.get(), "z", "5");
    domElementSetAttribute(element.get(), "X", "6");
    EXPECT_EQ(attributesOf(element.get()), (std::vector<std::string>{"id=3", "x=6", "y=4", "z=5"}));
}

TEST(DomAttributes, EnumerationFollowsTheChain) {
    Tree element(domElementNew("e"));
    EXPECT_EQ(domElementEnumAttributes(element.get(), 0), nullptr);
    // The second "x" replaces the first, leaving three attributes. Index 3 is therefore already
    // past the end and gives null, as a negative index does.
    for (const char *name : {"x", "y", "z", "x"}) {
        domElementSetAttribute(element.get(), name, name);
    }
    struct Case {
        int32_t index;
        const char *expected;
    };
    const Case cases[] = {{0, "x"}, {1, "y"}, {2, "z"}, {3, nullptr}, {-1, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const char *name = domElementEnumAttributes(element.get(), c.index);
        if (c.expected == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            EXPECT_STREQ(name, c.expected);
        }
    }
    EXPECT_EQ(domElementEnumAttributes(nullptr, 0), nullptr);
}

TEST(DomAttributes, ValuesAreTheNodesOwnCopies) {
    Tree element(domElementNew("e"));
    std::string value = "first";
    domElementSetAttribute(element.get(), "a", value.c_str());
    // The caller's string changes after the call, so a stored pointer to its buffer would no
    // longer read "first".
    value.assign("changed");
    const char *stored = domElementGetAttribute(element.get(), "A");
    EXPECT_STREQ(stored, "first");
    // The getter returns the record's own string rather than a copy, so the caller must not free
    // it.
    EXPECT_EQ(stored, element->attributes->nodeValue);

    // An empty value is a present attribute and reads as "", while a missing name reads as null.
    // Callers can tell the two apart.
    domElementSetAttribute(element.get(), "a", "");
    EXPECT_STREQ(domElementGetAttribute(element.get(), "a"), "");
    EXPECT_EQ(domElementGetAttribute(element.get(), "missing"), nullptr);
}

TEST(DomAttributes, NullArgumentsChangeNothing) {
    Tree element(domElementNew("e"));
    // A null value neither creates an attribute nor, further down, removes or clears an existing
    // one. Removal goes through the unset function.
    domElementSetAttribute(element.get(), "a", nullptr);
    EXPECT_EQ(element->attributes, nullptr);
    domElementSetAttribute(element.get(), "a", "kept");
    domElementSetAttribute(element.get(), "a", nullptr);
    domElementSetAttribute(element.get(), nullptr, "v");
    domElementSetAttribute(nullptr, "a", "v");
    domElementUnsetAttribute(element.get(), nullptr);
    domElementUnsetAttribute(nullptr, "a");
    EXPECT_EQ(attributesOf(element.get()), std::vector<std::string>{"a=kept"});
    EXPECT_EQ(domElementGetAttribute(nullptr, "a"), nullptr);
    EXPECT_EQ(domElementGetAttribute(element.get(), nullptr), nullptr);
}

// Each case builds an element, removes names and compares what is left. The helper also checks the
// back links, so a removal that joined only one direction fails even when the names are right.
TEST(DomAttributes, UnsetRemovesAndJoins) {
    struct Case {
        const char *label;
        std::vector<const char *> set;
        std::vector<const char *> unset;
        std::vector<std::string> remaining;
    };
    const Case cases[] = {
        {"first of three", {"a", "b", "c"}, {"A"}, {"b=b", "c=c"}},
        {"middle of three", {"a", "b", "c"}, {"b"}, {"a=a", "c=c"}},
        {"last of three", {"a", "b", "c"}, {"c"}, {"a=a", "b=b"}},
        {"only one", {"a"}, {"a"}, {}},
        {"absent name", {"a", "b"}, {"z"}, {"a=a", "b=b"}},
        {"twice", {"a", "b"}, {"a", "a"}, {"b=b"}},
        {"all, then one set again", {"a", "b"}, {"a", "b"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Tree element(domElementNew("e"));
        for (const char *name : c.set) {
            domElementSetAttribute(element.get(), name, name);
        }
        for (const char *name : c.unset) {
            domElementUnsetAttribute(element.get(), name);
        }
        EXPECT_EQ(attributesOf(element.get()), c.remaining);
        if (c.remaining.empty()) {
            EXPECT_EQ(element->attributes, nullptr);
        } else {
            // Finds the real end of the chain by walking it, then checks that a new attribute is
            // linked right there. After "c" is removed from a, b, c, for example, the new one must
            // follow "b", which fails if a stale end was remembered.
            DomNodeRecord *last = element->attributes;
            while (last->nextSibling != nullptr) {
                last = last->nextSibling;
            }
            domElementSetAttribute(element.get(), "new", "n");
            // Searching from the first attribute goes on through its later siblings, which is how
            // the new record is found without a getter for nodes.
            EXPECT_EQ(last->nextSibling, domNodeFindNodeByName(element->attributes, "new"));
        }
    }
}

// Attributes hang on a chain of their own, which a search starting at the element does not enter.
// Started on the chain itself, the same search finds them, again ignoring case.
TEST(DomAttributes, SearchesFromTheElementNeverFindAttributes) {
    Tree element(domElementNew("e"));
    domElementSetAttribute(element.get(), "title", "t");
    EXPECT_EQ(domNodeFindNodeByName(element.get(), "title"), nullptr);
    EXPECT_EQ(domNodeFindNodeByName(element->attributes, "TITLE"), element->attributes);
}

} // namespace
