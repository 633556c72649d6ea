// The text below a node: text nodes only, in document order, each decoded on its own.
#include "repeated_text.h"
#include "standard_tree.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/text.h>
#include <vector>

namespace {

using text_test::textContent;

// A parsed document, destroyed with its parser.
class Parsed {
  public:
    // Initialization counts as successful only when it returns 1, and nothing is parsed otherwise.
    // The parse result is not looked at, so the tests judge the tree alone.
    Parsed(const std::string &markup, int32_t builder) : builder_(builder) {
        initialized_ = torvParserInitialize(&parser_, builder, nullptr, nullptr) == 1;
        if (initialized_) {
            torvParserParseString(&parser_, markup.data(), static_cast<uint32_t>(markup.size()));
        }
    }
    // A copy would hold the same parser record, and both destructors would destroy it.
    Parsed(const Parsed &) = delete;
    Parsed &operator=(const Parsed &) = delete;
    ~Parsed() {
        if (initialized_) {
            torvParserDestroy(&parser_, 0);
        }
    }
    // The tree belongs to the parser, so the pointer must not outlive this object. Null when
    // initialization failed.
    DomNodeRecord *document() {
        if (!initialized_) {
            return nullptr;
        }
        // Each builder has its own getter, which is why the constructor's choice is kept.
        return builder_ == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(&parser_)
                                              : torvExtensionHtmlGetDocument(&parser_);
    }

  private:
    TorvParserRecord parser_{};
    int32_t builder_;
    bool initialized_ = false;
};

TEST(TextContent, JoinsTheTextOfMixedTreesWithoutCommentsOrAttributes) {
    struct Case {
        std::string markup;
        int32_t builder;
        std::string decoded;
        std::string raw;
    };
    // Texts join with no separator, so "chips", "one" and "two" run together. The "&amp;" inside
    // href never shows up, and XML mode leaves "&eacute;" as written while it still decodes
    // "&amp;".
    const std::vector<Case> cases = {
        {"<p>Fish &amp; chips</p><!--no--><ul><li>one<li>two &lt;3</ul>", TORV_EXTENSION_HTML,
         "Fish & chipsonetwo <3", "Fish &amp; chipsonetwo &lt;3"},
        {"<a href=\"?a&amp;b\" title=\"t\">link&nbsp;text</a>", TORV_EXTENSION_HTML,
         "link\u00a0text", "link&nbsp;text"},
        {"<r><a>x<b>y<!--c-->z</b></a>&#33;</r>", TORV_EXTENSION_XML, "xyz!", "xyz&#33;"},
        {"<r>&eacute;&amp;</r>", TORV_EXTENSION_XML, "&eacute;&", "&eacute;&amp;"},
        {"<!--only a comment--><br/>", TORV_EXTENSION_HTML, "", ""},
        {"", TORV_EXTENSION_HTML, "", ""},
    };
    for (const Case &c : cases) {
        Parsed parsed(c.markup, c.builder);
        const int32_t mode = c.builder == TORV_EXTENSION_XML ? TORV_TEXT_XML : TORV_TEXT_HTML;
        EXPECT_EQ(textContent(parsed.document(), mode), c.decoded) << c.markup;
        // Read from the same tree after the decoded call, so this also shows that decoding leaves
        // the stored text as it was.
        EXPECT_EQ(textContent(parsed.document(), TORV_TEXT_RAW), c.raw) << c.markup;
    }
}

TEST(TextContent, CoversTheNodeAndItsSubtreeButNotItsSiblings) {
    Parsed parsed("<div><p>one <b>two</b></p><p>three</p></div>tail<end/>", TORV_EXTENSION_XML);
    DomNodeListRecord *paragraphs = domNodeFindNodesByName(parsed.document(), "p");
    ASSERT_NE(paragraphs, nullptr);
    // Both ends of the list are dereferenced below, so the count must hold first.
    ASSERT_EQ(paragraphs->numEntries, 2);
    DomNodeRecord *first = paragraphs->firstItem->node;
    EXPECT_EQ(textContent(first, TORV_TEXT_XML), "one two");
    EXPECT_EQ(textContent(paragraphs->lastItem->node, TORV_TEXT_XML), "three");
    // Releases the list but not the nodes it points to: first is still used below.
    domNodeListDestroy(paragraphs);
    DomNodeRecord *bold = domNodeFindNodeByName(first, "b");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(textContent(bold->firstChild, TORV_TEXT_XML), "two"); // a text node alone
    EXPECT_EQ(textContent(parsed.document(), TORV_TEXT_XML), "one twothreetail");
}

// Joined before decoding, "&am" and "p;" would form "&amp;" and give "&". Decoded apart, neither
// is a complete reference, so all five characters stay. The null text, the comment and the
// attribute add nothing.
TEST(TextContent, DecodesEachTextNodeOnItsOwn) {
    DomNodeRecord *element = domElementNew("e");
    domNodeAppendChild(element, domTextNew("&am"));
    domNodeAppendChild(element, domTextNew("p;"));
    domNodeAppendChild(element, domTextNew(nullptr));
    domNodeAppendChild(element, domCommentNew("&lt;"));
    domElementSetAttribute(element, "title", "&lt;");
    EXPECT_EQ(textContent(element, TORV_TEXT_HTML), "&amp;");
    domNodeDestroy(element);
}

// A standard tree's texts hold characters, which its parser decoded from "&amp;lt;" to "&lt;":
// every mode takes them as stored. Texts without the flag in the same tree still decode.
TEST(TextContent, StandardTreesAreNotDecodedAgain) {
    const torv_test::StandardTree document =
        torv_test::standardDocument("[p['&lt; &amp; &#33;', b['&copy']], comment(&lt;)]");
    ASSERT_NE(document, nullptr);
    for (const int32_t mode :
         {TORV_TEXT_HTML, TORV_TEXT_HTML_ATTRIBUTE, TORV_TEXT_XML, TORV_TEXT_RAW}) {
        EXPECT_EQ(textContent(document.get(), mode), "&lt; &amp; &#33;&copy") << mode;
    }
    // This node lacks the standard tree flag, so its "&lt;" becomes "<" while its flagged
    // neighbours stay as stored: the choice is made for each text node, not for the tree.
    domNodeAppendChild(document->firstChild, domTextNew("&lt;"));
    EXPECT_EQ(textContent(document.get(), TORV_TEXT_HTML), "&lt; &amp; &#33;&copy<");
}

TEST(TextContent, NullNodeGivesTheEmptyStringAndTheLengthIsOptional) {
    // Starts at a value other than 0, so the check below proves that the call wrote the length.
    size_t length = 5;
    char *text = torvTextContent(nullptr, TORV_TEXT_HTML, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(length, 0u);
    // Even the empty result is allocated and has to be freed by the caller.
    std::free(text);

    DomNodeRecord *node = domTextNew("a&lt;b");
    text = torvTextContent(node, TORV_TEXT_HTML, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "a<b");
    std::free(text);
    domNodeDestroy(node);
}

// A million levels, each with a text before the next element: the walk must not recurse.
TEST(TextContent, AMillionNestedElements) {
    constexpr size_t kDepth = 1000000;
    // No <e> is closed, so each one nests in the one before. The markup is 7 * 1,000,000 + 6
    // bytes, well within the parser's 32-bit length.
    Parsed parsed(torv_test::repeated("<e>&lt;", kDepth) + "<end/>", TORV_EXTENSION_XML);
    ASSERT_NE(parsed.document(), nullptr);
    const std::string text = textContent(parsed.document(), TORV_TEXT_XML);
    EXPECT_EQ(text.size(), kDepth);
    // With the size checked above, this means exactly one "<" for each level.
    EXPECT_EQ(text.find_first_not_of('<'), std::string::npos);
    // Raw mode keeps the four characters of "&lt;" at each level, 4,000,000 in all.
    EXPECT_EQ(textContent(parsed.document(), TORV_TEXT_RAW).size(), 4 * kDepth);
}

} // namespace
