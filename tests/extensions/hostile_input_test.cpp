// Inputs (and builder handler calls) that cost a plain builder time quadratic in their size: end
// tags naming no open element
// or one far up, many attributes on one element, and attributes that return to an element
// holding many. Each is big enough that quadratic work would not finish in reasonable time, and
// each must still give exactly the tree the plain rules make.
#include "builder_fixture.h"
#include "repeated_text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_test::BuilderParser;

constexpr int kMany = 100000;

using torv_test::repeated;

size_t childCount(const DomNodeRecord *node) {
    size_t count = 0;
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling) {
        ++count;
    }
    return count;
}

std::vector<const DomNodeRecord *> attributesOf(const DomNodeRecord *element) {
    std::vector<const DomNodeRecord *> out;
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        out.push_back(a);
    }
    return out;
}

// Follows the chain of elements named `name` that each hold an empty text and then the next one,
// as `<a><a>...` builds, and returns the innermost; null when the tree is shaped otherwise.
const DomNodeRecord *innermostOfChain(const DomNodeRecord *top, const char *name, int length) {
    const DomNodeRecord *node = top;
    for (int level = 1; level < length; ++level) {
        const DomNodeRecord *text = node->firstChild;
        if (text == nullptr || text->nodeType != DOM_NODE_TYPE_TEXT ||
            text->nextSibling == nullptr || node->closed) {
            return nullptr;
        }
        node = text->nextSibling;
        if (node->nodeType != DOM_NODE_TYPE_ELEMENT || strcmp(node->nodeName, name) != 0) {
            return nullptr;
        }
    }
    return node;
}

bool holdsOnlyEmptyTexts(const DomNodeRecord *node, size_t count) {
    size_t seen = 0;
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling, ++seen) {
        if (child->nodeType != DOM_NODE_TYPE_TEXT || child->nodeValue[0] != '\0') {
            return false;
        }
    }
    return seen == count;
}

struct EndTagCase {
    const char *opener; // before the chain of a elements, or ""
    const char *endTag; // repeated as many times as there are a elements
    bool openerClosed;  // whether the opener's element ends up marked closed
};

// Each end tag names no open element, or one above the whole chain: the tree is the chain of a,
// the innermost holding the empty text before every end tag, and only a named opener is marked.
TEST(HostileInput, HtmlEndTagsNamingNoOpenElementOrOneFarUp) {
    const EndTagCase cases[] = {
        {"", "</b>", false},
        {"<b>", "</b>", true},
        {"<B>", "</b>", true},
        {"<b>", "</x>", false},
    };
    for (const EndTagCase &c : cases) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        DomNodeRecord *document =
            parser.parse(c.opener + repeated("<a>", kMany) + repeated(c.endTag, kMany));
        const DomNodeRecord *top = document->firstChild->nextSibling;
        const DomNodeRecord *chain = top;
        if (c.opener[0] != '\0') {
            EXPECT_EQ(top->closed, c.openerClosed ? 1 : 0) << c.opener << c.endTag;
            chain = top->firstChild->nextSibling;
        }
        const DomNodeRecord *innermost = innermostOfChain(chain, "a", kMany);
        ASSERT_NE(innermost, nullptr) << c.opener << c.endTag;
        EXPECT_TRUE(holdsOnlyEmptyTexts(innermost, kMany)) << c.opener << c.endTag;
        EXPECT_EQ(static_cast<HtmlBuilderRecord *>(parser.record()->userContext)->current,
                  innermost);
        EXPECT_EQ(document->closed, 0);
    }
}

// An end tag naming an element at any height above the current one marks that element closed,
// also past the height from which the builder stops walking up and looks the name up instead;
// the element then goes with the inner ones, and a second end tag finds the next one out.
TEST(HostileInput, HtmlEndTagsNamingAnElementFarUp) {
    for (const int depth : {1, 62, 63, 64, 65, 200}) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        DomNodeRecord *document = parser.parse("<r><r>" + repeated("<d>", depth) + "</r></r>" +
                                               repeated("</d>", depth) + "<q>");
        const DomNodeRecord *outer = document->firstChild->nextSibling;
        const DomNodeRecord *inner = outer->firstChild->nextSibling;
        EXPECT_EQ(outer->closed, 0) << depth; // the second </r> finds the inner r once more
        EXPECT_EQ(inner->closed, 1) << depth;
        EXPECT_EQ(std::string(outer->lastChild->nodeName), "q") << depth;
    }
}

// Once unmatched end tags have piled up, matching ones still leave the right elements, and an
// end tag of the document's name still names no open element.
TEST(HostileInput, HtmlEndTagsFindTheNearestOpenElementAfterManyMisses) {
    BuilderParser parser(TORV_EXTENSION_HTML);
    DomNodeRecord *document =
        parser.parse("<q><a>" + repeated("<b>", kMany) + repeated("</x>", kMany) + "</a>" +
                     repeated("</B>", kMany) + "</#document></q>t<z>");
    const DomNodeRecord *q = document->firstChild->nextSibling;
    const DomNodeRecord *a = q->firstChild->nextSibling;
    EXPECT_EQ(a->closed, 1);
    const DomNodeRecord *innermost = innermostOfChain(a->firstChild->nextSibling, "b", kMany);
    ASSERT_NE(innermost, nullptr);
    // the empty texts before every </x>, the </a> and the first </B>
    EXPECT_TRUE(holdsOnlyEmptyTexts(innermost, kMany + 2));
    // Each </B> leaves one b, the last one a as well, which </a> marked closed; </#document> is
    // dropped, </q> leaves q, and t and z go to the document.
    EXPECT_EQ(childCount(a), 2U);
    EXPECT_EQ(childCount(q), 4U);
    EXPECT_EQ(document->closed, 0);
    EXPECT_EQ(static_cast<HtmlBuilderRecord *>(parser.record()->userContext)->current,
              document->lastChild);
    ASSERT_EQ(childCount(document), 4U);
    EXPECT_STREQ(q->nextSibling->nodeValue, "t");
    EXPECT_STREQ(document->lastChild->nodeName, "z");
}

std::string manyAttributes(int count, const char *tail) {
    std::string out = "<e";
    for (int i = 0; i < count; ++i) {
        out += " a" + std::to_string(i) + "=" + std::to_string(i);
    }
    return out + tail + ">";
}

// Distinct names are appended in order; a repeated one, in any letter case, changes the value
// of the first and keeps its name and place.
TEST(HostileInput, ManyAttributesOnOneElement) {
    for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        BuilderParser parser(type);
        DomNodeRecord *document = parser.parse(manyAttributes(kMany, " A0=x a5=y a7 a99999=z"));
        const std::vector<const DomNodeRecord *> attributes =
            attributesOf(document->firstChild->nextSibling);
        ASSERT_EQ(attributes.size(), static_cast<size_t>(kMany)) << type;
        bool inOrder = true;
        for (int i = 0; i < kMany; ++i) {
            inOrder = inOrder && attributes[i]->nodeName == "a" + std::to_string(i);
        }
        EXPECT_TRUE(inOrder) << type;
        EXPECT_STREQ(attributes[0]->nodeValue, "x");
        EXPECT_STREQ(attributes[5]->nodeValue, "y");
        EXPECT_STREQ(attributes[7]->nodeValue, "");
        EXPECT_STREQ(attributes[8]->nodeValue, "8");
        EXPECT_STREQ(attributes[kMany - 1]->nodeValue, "z");
        EXPECT_EQ(attributes[kMany - 1]->nextSibling, nullptr);
    }
}

// The builder's handlers, called straight as a caller driving them may: attributes can then come
// back to an element after it has children, which markup no longer does (the words of an
// instruction are set on nothing).
class HandlerCalls {
  public:
    explicit HandlerCalls(TorvParserRecord *parser) : parser_(parser) {
        parser_->handlers.initialize(parser_, parser_->userContext);
    }
    ~HandlerCalls() { parser_->handlers.deinitialize(parser_, parser_->userContext); }
    HandlerCalls(const HandlerCalls &) = delete;
    HandlerCalls &operator=(const HandlerCalls &) = delete;

    void begin(const std::string &name) {
        parser_->handlers.elementBegin(parser_, parser_->userContext, name.c_str());
    }
    void end() { parser_->handlers.elementEnd(parser_, parser_->userContext, ""); }
    void attribute(const std::string &name, const std::string &value) {
        parser_->handlers.attributeNew(parser_, parser_->userContext, name.c_str(), value.c_str());
    }
    void attributes(int count) {
        for (int i = 0; i < count; ++i) {
            attribute("a" + std::to_string(i), std::to_string(i));
        }
    }

  private:
    TorvParserRecord *parser_;
};

// Attributes set on an element between its children, with children holding attributes of their
// own in between, join the element's own in order; a repeated name changes the first.
TEST(HostileInput, XmlAttributesReturningToAnElementBetweenChildren) {
    BuilderParser parser(TORV_EXTENSION_XML);
    {
        HandlerCalls calls(parser.record());
        calls.begin("r");
        for (int i = 0; i < kMany; ++i) {
            calls.attribute("x" + std::to_string(i), std::to_string(i));
            calls.attribute("?", "");
            calls.begin("b");
            calls.attribute("y", "");
            calls.end();
        }
        calls.attribute("X0", "again");
        calls.attribute("?", "");
    }
    const DomNodeRecord *r = parser.document()->firstChild;
    const std::vector<const DomNodeRecord *> attributes = attributesOf(r);
    ASSERT_EQ(attributes.size(), static_cast<size_t>(kMany) + 1);
    EXPECT_STREQ(attributes[0]->nodeName, "x0");
    EXPECT_STREQ(attributes[0]->nodeValue, "again");
    EXPECT_STREQ(attributes[1]->nodeName, "?");
    bool inOrder = true;
    for (int i = 1; i < kMany; ++i) {
        inOrder = inOrder && attributes[i + 1]->nodeName == "x" + std::to_string(i) &&
                  attributes[i + 1]->nodeValue == std::to_string(i);
    }
    EXPECT_TRUE(inOrder);
    size_t children = 0;
    for (const DomNodeRecord *b = r->firstChild; b != nullptr; b = b->nextSibling) {
        if (b->nodeType == DOM_NODE_TYPE_ELEMENT) {
            ++children;
            EXPECT_EQ(attributesOf(b).size(), 1U);
        }
    }
    EXPECT_EQ(children, static_cast<size_t>(kMany));
}

// Elements with many attributes inside each other each keep their own names when attributes
// come back to them after a child.
TEST(HostileInput, XmlNestedElementsWithManyAttributes) {
    BuilderParser parser(TORV_EXTENSION_XML);
    {
        HandlerCalls calls(parser.record());
        for (const char *name : {"r", "c", "d"}) {
            calls.begin(name);
            calls.attributes(40);
        }
        calls.attribute("a1", "d");
        calls.attribute("?", "");
        calls.end();
        calls.attribute("a1", "c");
        calls.attribute("n", "1");
        calls.end();
        calls.attribute("a1", "r");
        calls.attribute("A39", "r");
        calls.attribute("?", "");
        calls.begin("e");
        calls.end();
        calls.attribute("a2", "r");
        calls.attribute("?", "");
    }
    DomNodeRecord *r = parser.document()->firstChild;
    DomNodeRecord *c = r->firstChild;
    DomNodeRecord *d = c->firstChild;
    EXPECT_STREQ(domElementGetAttribute(d, "a1"), "d");
    EXPECT_STREQ(domElementGetAttribute(c, "a1"), "c");
    EXPECT_STREQ(domElementGetAttribute(r, "a1"), "r");
    EXPECT_STREQ(domElementGetAttribute(r, "a2"), "r");
    EXPECT_STREQ(domElementGetAttribute(r, "a39"), "r");
    EXPECT_STREQ(domElementGetAttribute(r, "a3"), "3");
    // Each group of attributes but the one with n=1 ends in a valueless attribute named ?.
    EXPECT_EQ(attributesOf(d).size(), 41U);
    ASSERT_EQ(attributesOf(c).size(), 41U);
    EXPECT_STREQ(attributesOf(c).back()->nodeName, "n");
    EXPECT_EQ(attributesOf(r).size(), 41U);
}

} // namespace
