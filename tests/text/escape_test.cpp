// Escaped text and attribute values, and the round trip they are made for: escaped, stored in
// a tree, written out, parsed again and decoded, a text reads back as it was.
#include "text_test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/text.h>
#include <vector>

namespace {

using text_test::decode;
using text_test::escapeAttribute;
using text_test::escapeText;

// Each row gives one input and its two expected results. Both functions replace the angle brackets
// and the ampersand, only the attribute form replaces the double quote, and an apostrophe stays as
// it is in both. An ampersand is replaced even where it already starts a reference, so escaping
// twice changes a text twice.
TEST(TextEscape, TextAndAttributeValues) {
    struct Case {
        std::string input;
        std::string text;
        std::string attribute;
    };
    // The last row carries a NUL byte, so its strings are built with explicit lengths; from the
    // literal alone they would end at the NUL. Its 3 input bytes become 6: the letter, the NUL and
    // the 4 bytes of the reference.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"plain caf\xc3\xa9", "plain caf\xc3\xa9", "plain caf\xc3\xa9"},
        {"a<b>&c", "a&lt;b&gt;&amp;c", "a&lt;b&gt;&amp;c"},
        {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it's", "it's"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"<<&&>>", "&lt;&lt;&amp;&amp;&gt;&gt;", "&lt;&lt;&amp;&amp;&gt;&gt;"},
        {std::string("a\0<", 3), std::string("a\0&lt;", 6), std::string("a\0&lt;", 6)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(escapeText(c.input), c.text) << c.input;
        EXPECT_EQ(escapeAttribute(c.input), c.attribute) << c.input;
    }
}

TEST(TextEscape, NullTextIsEmptyAndTheLengthIsOptional) {
    // Starts at a value other than the expected 0, so the check below sees whether the call wrote
    // it. The given length of 5 must count for nothing when the text is null.
    size_t length = 7;
    char *escaped = torvTextEscape(nullptr, 5, &length);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "");
    EXPECT_EQ(length, 0u);
    // Each result is a block of its own that the caller frees, even the empty one.
    std::free(escaped);
    escaped = torvTextEscapeAttribute("\"", 1, nullptr);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "&quot;");
    std::free(escaped);
}

// Texts that would read as markup or as references if they were stored as they are.
const std::vector<std::string> kAwkwardTexts = {
    "plain",
    "fish & chips",
    "&amp; &lt; &#65; &notit; &copy=1",
    "a<b>c</b>",
    "<!-- not a comment -->",
    "\"double\" and 'single'",
    "both \" and ' quotes",
    "&",
    "&#0;&#xD800;",
    "caf\xc3\xa9 \xf0\x9f\x98\x80",
    "</span><span x=\"y\">",
};

std::string serialized(DomNodeRecord *node) {
    char *markup = nullptr;
    const int32_t length = domNodeSerializeToString(node, &markup);
    return text_test::taken(markup, static_cast<size_t>(length));
}

TEST(TextEscape, EscapedTextsReadBackAfterWritingAndParsing) {
    for (const int32_t builder : {TORV_EXTENSION_HTML, TORV_EXTENSION_XML}) {
        // XML decodes text and attribute values by one mode. HTML needs two, because a name such
        // as copy before an equals sign is read differently in a text and in a value.
        const int32_t textMode = builder == TORV_EXTENSION_HTML ? TORV_TEXT_HTML : TORV_TEXT_XML;
        const int32_t attributeMode =
            builder == TORV_EXTENSION_HTML ? TORV_TEXT_HTML_ATTRIBUTE : TORV_TEXT_XML;
        for (const std::string &text : kAwkwardTexts) {
            DomNodeRecord *span = domElementNew("span");
            domElementSetAttribute(span, "title", escapeAttribute(text).c_str());
            domNodeAppendChild(span, domTextNew(escapeText(text).c_str()));
            const std::string markup = serialized(span);
            // Destroyed before the parse, so what is read back can come from the markup alone.
            domNodeDestroy(span);

            TorvParserRecord parser;
            ASSERT_EQ(torvParserInitialize(&parser, builder, nullptr, nullptr), 1);
            torvParserParseString(&parser, markup.data(), static_cast<uint32_t>(markup.size()));
            DomNodeRecord *document = builder == TORV_EXTENSION_HTML
                                          ? torvExtensionHtmlGetDocument(&parser)
                                          : torvExtensionXmlGetDocument(&parser);
            DomNodeRecord *parsed = domNodeFindNodeByName(document, "span");
            ASSERT_NE(parsed, nullptr) << markup;
            const char *title = domElementGetAttribute(parsed, "title");
            ASSERT_NE(title, nullptr) << markup;
            // The text &copy=1 is stored and written as &amp;copy=1, and a single decoding turns
            // only the &amp; back, which gives &copy=1 again. Both reads come before
            // torvParserDestroy, since title points to characters that this test does not own.
            EXPECT_EQ(decode(title, attributeMode), text) << markup;
            EXPECT_EQ(text_test::textContent(parsed, textMode), text) << markup;
            torvParserDestroy(&parser, 0);
        }
    }
}

} // namespace
