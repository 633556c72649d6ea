// Nodes a builder made belong to no pool the caller can see: each may be edited, taken out of
// its tree, moved into another, and kept after its parser has parsed again or been destroyed.
// The sanitizer build checks that nothing is freed twice, read after release, or leaked.
#include "builder_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>

namespace {

using torv_test::BuilderParser;
using torv_test::serialized;

const char markup[] = "<div id=top><p class=x>one<b>two</b><!--c--></p><ul><li>a</li><li>b</li>"
                      "</ul><img src=\"a.png\" alt=\"pic\"/>tail</div><q/>";

// Enough nodes that the tree spans several of the blocks its records are carved from.
std::string longMarkup() {
    std::string input;
    for (int i = 0; i < 500; ++i) {
        input += markup;
    }
    return input;
}

const int32_t builderTypes[] = {TORV_EXTENSION_XML, TORV_EXTENSION_HTML};

// The first element child of the document.
DomNodeRecord *firstElement(DomNodeRecord *document) {
    for (DomNodeRecord *node = document->firstChild; node != nullptr; node = node->nextSibling) {
        if (node->nodeType == DOM_NODE_TYPE_ELEMENT) {
            return node;
        }
    }
    return nullptr;
}

TEST(BuiltNodeLifetime, RemovedSubtreesOutliveTheirParser) {
    const std::string input = longMarkup();
    for (int32_t type : builderTypes) {
        DomNodeRecord *kept = nullptr;
        std::string written;
        {
            BuilderParser parser(type);
            DomNodeRecord *document = parser.parse(input);
            kept = domNodeFindNodeByName(document, "ul");
            ASSERT_NE(kept, nullptr);
            written = serialized(kept);
            domNodeRemoveChild(kept->parentNode, kept);
            parser.parse(input); // the first tree goes, the kept subtree stays
        }
        EXPECT_EQ(serialized(kept), written) << type;
        domNodeDestroy(kept);
    }
}

TEST(BuiltNodeLifetime, NodesMovedBetweenTreesStayWithTheirNewTree) {
    const std::string input = longMarkup();
    for (int32_t type : builderTypes) {
        BuilderParser target(type);
        DomNodeRecord *home = firstElement(target.parse(markup));
        ASSERT_NE(home, nullptr);
        const std::string endTag = "</div>";
        std::string expected = serialized(home);
        ASSERT_TRUE(expected.ends_with(endTag));
        expected.resize(expected.size() - endTag.size());
        {
            BuilderParser source(type);
            DomNodeRecord *document = source.parse(input);
            for (int i = 0; i < 100; ++i) {
                DomNodeRecord *moved = firstElement(document);
                ASSERT_NE(moved, nullptr);
                expected += serialized(moved);
                domNodeRemoveChild(document, moved);
                domNodeAppendChild(home, moved);
            }
        }
        EXPECT_EQ(serialized(home), expected + endTag) << type;
    }
}

// Long texts and values get blocks of their own inside a built tree, and nodes made by the
// constructors may be linked in among the built ones; the tree releases each kind correctly.
TEST(BuiltNodeLifetime, BuiltAndConstructedNodesMix) {
    const std::string longText(5000, 't');
    const std::string longValue(2000, 'v');
    const std::string input = "<a title=\"" + longValue + "\">" + longText + "<b>x</b></a><c/>";
    for (int32_t type : builderTypes) {
        BuilderParser parser(type);
        DomNodeRecord *document = parser.parse(input);
        DomNodeRecord *a = firstElement(document);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(domElementGetAttribute(a, "title"), longValue) << type;
        DomNodeRecord *made = domElementNew("made");
        domNodeAppendChild(made, domTextNew(longText.c_str()));
        DomNodeRecord *b = domNodeFindNodeByName(a, "b");
        ASSERT_NE(b, nullptr);
        domNodeRemoveChild(a, b);
        domNodeAppendChild(made, b);
        domNodeAppendChild(a, made);
        const std::string expected = "<a title=\"" + longValue + "\">" + longText + "<made>" +
                                     longText + "<b>x</b></made></a>";
        EXPECT_EQ(serialized(a), expected) << type;
    }
}

TEST(BuiltNodeLifetime, EditedNodesReleaseWhatTheyWereGiven) {
    for (int32_t type : builderTypes) {
        BuilderParser parser(type);
        DomNodeRecord *document = parser.parse(markup);
        DomNodeRecord *node = document;
        for (; node != nullptr;
             node = node->firstChild != nullptr ? node->firstChild : node->nextSibling) {
            domNodeSetName(node, "renamed");
            domNodeSetValue(node, "new value");
            domNodeSetValue(node, "newer value");
            domElementSetAttribute(node, "added", "1");
            domElementSetAttribute(node, "ADDED", "2");
            if (node->attributes != nullptr) {
                domNodeSetName(node->attributes, "first");
                domNodeSetValue(node->attributes, "changed");
            }
        }
        domElementUnsetAttribute(firstElement(document), "first");
        EXPECT_STREQ(domElementGetAttribute(firstElement(document), "added"), "2") << type;
        EXPECT_STREQ(firstElement(document)->nodeName, "renamed") << type;
    }
}

} // namespace
