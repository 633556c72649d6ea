// Inputs built to make the tree construction slow or deep: a million nested elements, a million
// formatting elements left open and reopened, huge attribute counts on elements that the tree
// construction compares or merges, and the adoption agency's worst cases. Each must finish with
// a sound tree; their cost, linear in the input, is measured by bench/html5_hostile.cpp.
#include "repeated_text.h"
#include "standard_tree_checks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/html5.h>

namespace {

using torv_test::repeated;

class HostileInput : public ::testing::Test {
  protected:
    void TearDown() override { torvHtml5ParserDestroy(parser_); }

    DomNodeRecord *parse(const std::string &markup) {
        parser_ = torvHtml5ParserNew(0);
        EXPECT_EQ(torvHtml5ParserParseString(parser_, markup.data(), markup.size()), 1);
        DomNodeRecord *document = torvHtml5ParserGetDocument(parser_);
        EXPECT_EQ(torv_test::standardTreeProblem(document), "");
        return document;
    }

    static DomNodeRecord *body(DomNodeRecord *document) { return document->firstChild->lastChild; }

    TorvHtml5Parser *parser_ = nullptr;
};

// The number of elements named name on the way from node down its first children.
size_t chainOf(const DomNodeRecord *node, const char *name) {
    size_t count = 0;
    for (; node != nullptr && node->nodeName != nullptr && strcmp(node->nodeName, name) == 0;
         node = node->firstChild) {
        ++count;
    }
    return count;
}

TEST_F(HostileInput, AMillionNestedElements) {
    DomNodeRecord *document = parse(repeated("<div>", 1000000) + "x" + repeated("</span>", 1000));
    EXPECT_EQ(chainOf(body(document)->firstChild, "div"), 1000000u);
}

TEST_F(HostileInput, AMillionNestedInlineElementsUnderASpecialOne) {
    DomNodeRecord *document =
        parse("<span><div>" + repeated("<x>", 1000000) + repeated("</span><p>", 1000));
    EXPECT_EQ(chainOf(body(document)->firstChild->firstChild->firstChild, "x"), 1000000u);
}

TEST_F(HostileInput, AMillionFormattingElementsReopenAtMostTheBoundedNumber) {
    std::string markup = "<p>";
    for (int index = 0; index < 1000000; ++index) {
        markup += "<b id=" + std::to_string(index) + ">";
    }
    markup += repeated("</p>x", 100);
    DomNodeRecord *document = parse(markup);
    // The second paragraph's text sits under the reopened elements, no more than the list keeps.
    const DomNodeRecord *second = body(document)->firstChild->nextSibling;
    EXPECT_EQ(chainOf(second, "b"), 100u);
}

TEST_F(HostileInput, IdenticalFormattingElementsReopenThree) {
    DomNodeRecord *document = parse("<p>" + repeated("<b class=a>", 1000000) + "</p>x");
    EXPECT_EQ(chainOf(body(document)->firstChild->nextSibling, "b"), 3u);
}

TEST_F(HostileInput, HugeAttributeCountsOnMergedAndComparedElements) {
    std::string attributes;
    for (int index = 0; index < 100000; ++index) {
        attributes += " a" + std::to_string(index) + "=v";
    }
    std::string reversed;
    for (int index = 100000; index-- > 0;) {
        reversed += " a" + std::to_string(index) + "=v";
    }
    DomNodeRecord *document =
        parse("<html" + attributes + "><body" + attributes + "><html" + reversed +
              " extra=1><body" + reversed + ">" + repeated("<b" + attributes + ">", 5) + "<b" +
              reversed + "><svg" + attributes + ">");
    size_t count = 0;
    for (const DomNodeRecord *a = document->firstChild->attributes; a != nullptr;
         a = a->nextSibling) {
        ++count;
    }
    EXPECT_EQ(count, 100001u);
}

TEST_F(HostileInput, AdoptionAgencyWorstCases) {
    parse("<b>" + repeated("<div>", 100000) + repeated("</b>", 100000));
    torvHtml5ParserDestroy(parser_);
    parse(repeated("<a><div>", 100000) + repeated("</a>", 1000));
    torvHtml5ParserDestroy(parser_);
    parse(repeated("<b><i><u><s><p>", 50000) + repeated("</b></i></u></s>", 50000));
    torvHtml5ParserDestroy(parser_);
    parse("<table>" + repeated("<b>x<tr><td>y</td></tr>", 100000) + "</table>");
}

TEST_F(HostileInput, ManyOptionsBesideASelectedContent) {
    DomNodeRecord *document =
        parse("<select><button><selectedcontent></selectedcontent></button>" +
              repeated("<div>", 100000) + repeated("<option>x", 100000) + "<option selected>y");
    const DomNodeRecord *selectedContent = body(document)->firstChild->firstChild->firstChild;
    ASSERT_STREQ(selectedContent->nodeName, "selectedcontent");
    EXPECT_STREQ(selectedContent->firstChild->nodeValue, "y");
}

} // namespace
