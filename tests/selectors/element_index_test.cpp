// A builder's document is selected through an index of its elements from its second selection
// on. Every tree function that changes the document must leave selections answering for the
// tree as it is now: each edit below is made after the index was built, and the answers are
// compared with those for a copy of the edited tree, which has no index.
#include "selector_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <torv/select.h>
#include <vector>

namespace {

using selector_test::labelsOf;
using selector_test::ParsedDocument;

const char kMarkup[] = "<r><s id='a' class='x y'><p id='p1'/><q/></s><s id='b'><p id='p2' "
                       "class='x'/></s><p id='p3'/></r>";

const char *const kSelectors[] = {"s > p", ".x", "#p2", "[class] + q", "s p", "q ~ p", "p"};

std::vector<std::string> answers(DomNodeRecord *start) {
    std::vector<std::string> found;
    for (const char *text : kSelectors) {
        DomSelectorRecord *selector = domSelectorNew(text, DOM_SELECTOR_XML, nullptr);
        EXPECT_NE(selector, nullptr) << text;
        DomNodeListRecord *all = domNodeSelectAll(start, selector);
        found.push_back(all != nullptr ? labelsOf(all) : "(null)");
        DomNodeRecord *first = domNodeSelectFirst(start, selector);
        const std::string firstLabel = first != nullptr ? selector_test::labelOf(first) : "";
        EXPECT_EQ(firstLabel, found.back().substr(0, found.back().find(' '))) << text;
        domNodeListDestroy(all);
        domSelectorDestroy(selector);
    }
    return found;
}

DomNodeRecord *newP(const char *id) {
    DomNodeRecord *element = domElementNew("p");
    domElementSetAttribute(element, "id", id);
    return element;
}

struct Edit {
    const char *label;
    std::function<void(ParsedDocument &)> apply;
};

TEST(ElementIndex, EveryTreeFunctionThatChangesTheDocumentIsSeenBySelections) {
    const Edit edits[] = {
        {"append child", [](ParsedDocument &d) { domNodeAppendChild(d.byId("b"), newP("n")); }},
        {"append sibling",
         [](ParsedDocument &d) { domNodeAppendSibling(d.byId("p1"), newP("n")); }},
        {"insert before",
         [](ParsedDocument &d) {
             DomNodeRecord *a = d.byId("a");
             domNodeInsertBefore(a, newP("n"), a->lastChild);
         }},
        {"remove child",
         [](ParsedDocument &d) {
             DomNodeRecord *p1 = d.byId("p1");
             domNodeRemoveChild(d.byId("a"), p1);
             domNodeDestroy(p1);
         }},
        {"destroy", [](ParsedDocument &d) { domNodeDestroy(d.byId("p2")); }},
        {"set name",
         [](ParsedDocument &d) { domNodeSetName(domNodeFindNodeByName(d.document(), "q"), "p"); }},
        {"set attribute",
         [](ParsedDocument &d) { domElementSetAttribute(d.byId("p3"), "class", "x"); }},
        {"unset attribute",
         [](ParsedDocument &d) { domElementUnsetAttribute(d.byId("p2"), "class"); }},
        {"set an attribute's value",
         [](ParsedDocument &d) { domNodeSetValue(d.byId("a")->attributes->nextSibling, "z"); }},
        {"move between documents",
         [](ParsedDocument &d) {
             static ParsedDocument other("<t><p id='m' class='x'/></t>", TORV_EXTENSION_XML);
             DomNodeRecord *moved = other.byId("m");
             domNodeRemoveChild(moved->parentNode, moved);
             domNodeAppendChild(d.byId("b"), moved);
         }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.label);
        ParsedDocument parsed(kMarkup, TORV_EXTENSION_XML);
        const std::vector<std::string> before = answers(parsed.document());
        EXPECT_EQ(answers(parsed.document()), before); // through the index
        edit.apply(parsed);
        DomNodeRecord *copy = domNodeClone(parsed.document());
        ASSERT_NE(copy, nullptr);
        const std::vector<std::string> expected = answers(copy);
        domDocumentDestroy(copy);
        EXPECT_NE(expected, before); // the edit shows in some answer
        EXPECT_EQ(answers(parsed.document()), expected);
        EXPECT_EQ(answers(parsed.document()), expected);
    }
}

// A document a tree function changed before its second selection gets no index: changes below
// nodes linked in later could not be told. Its selections keep answering for the tree as it is.
TEST(ElementIndex, ADocumentChangedBeforeItsSecondSelectionIsWalked) {
    ParsedDocument parsed(kMarkup, TORV_EXTENSION_XML);
    const auto expectedNow = [&] {
        DomNodeRecord *copy = domNodeClone(parsed.document());
        const std::vector<std::string> expected = answers(copy);
        domDocumentDestroy(copy);
        return expected;
    };
    domNodeAppendChild(parsed.byId("b"), newP("n1"));
    const std::vector<std::string> changed = expectedNow();
    EXPECT_EQ(answers(parsed.document()), changed);
    EXPECT_EQ(answers(parsed.document()), changed);
    // A change inside the node linked in touches no node the builder made.
    domElementSetAttribute(parsed.byId("n1"), "class", "x");
    const std::vector<std::string> changedAgain = expectedNow();
    EXPECT_NE(changedAgain, changed);
    EXPECT_EQ(answers(parsed.document()), changedAgain);
    EXPECT_EQ(answers(parsed.document()), changedAgain);
}

// A parse on the same parser starts a new document with an index of its own.
TEST(ElementIndex, ANewParseGetsANewIndex) {
    TorvParserRecord parser;
    ASSERT_EQ(torvParserInitialize(&parser, TORV_EXTENSION_XML, nullptr, nullptr), 1);
    const std::string inputs[] = {kMarkup, "<r><p id='only'/></r>", kMarkup};
    for (const std::string &input : inputs) {
        torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
        DomNodeRecord *document = torvExtensionXmlGetDocument(&parser);
        DomNodeRecord *copy = domNodeClone(document);
        const std::vector<std::string> expected = answers(copy);
        domDocumentDestroy(copy);
        EXPECT_EQ(answers(document), expected) << input;
        EXPECT_EQ(answers(document), expected) << input;
    }
    torvParserDestroy(&parser, 0);
}

// A document record the caller lays out itself is searched by walking it, and telling it from a
// builder's reads nothing outside its records (the sanitizers would see it).
TEST(ElementIndex, ADocumentTheCallerLaysOutIsWalked) {
    std::unique_ptr<DomNodeRecord[]> records(new DomNodeRecord[4]());
    DomNodeRecord *document = &records[1]; // at a multiple of 16, as a carved record is
    DomNodeRecord *first = &records[2];
    DomNodeRecord *second = &records[3];
    char documentName[] = "#document";
    char elementName[] = "p";
    document->nodeType = DOM_NODE_TYPE_DOCUMENT;
    document->nodeName = documentName;
    document->firstChild = first;
    document->lastChild = second;
    for (DomNodeRecord *element : {first, second}) {
        element->nodeType = DOM_NODE_TYPE_ELEMENT;
        element->nodeName = elementName;
        element->parentNode = document;
    }
    first->nextSibling = second;
    second->previousSibling = first;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(selector_test::selectLabels(document, "p"), "p p");
    }
}

} // namespace
