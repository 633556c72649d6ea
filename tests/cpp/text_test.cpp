// Node::text and the reference functions of the C++ header.
#include <gtest/gtest.h>
#include <string>
#include <torv/torv.hpp>
#include <vector>

namespace {

using torv::ReferenceRules;

TEST(CppText, TextIsDecodedByDefaultAndRawOnRequest) {
    torv::Parser parser(torv::Mode::html);
    // The comment adds nothing to the text, and &copy decodes without its semicolon because a
    // space follows.
    const torv::Node document =
        parser.parse("<h1>Fish &amp; chips</h1><!--left out--><p title=\"&lt;\">caf&eacute; &copy"
                     " 2024 <b>&#x2192;</b></p>");
    EXPECT_EQ(document.text(), "Fish & chipscaf\u00e9 \u00a9 2024 \u2192");
    EXPECT_EQ(document.rawText(), "Fish &amp; chipscaf&eacute; &copy 2024 &#x2192;");
    EXPECT_EQ(document.find("h1").text(), "Fish & chips");
    EXPECT_EQ(document.find("b").text(ReferenceRules::xml), "\u2192");
    EXPECT_EQ(torv::Node().text(), "");
    EXPECT_EQ(torv::Node().rawText(), "");
}

TEST(CppText, XmlTreesReadWithXmlRules) {
    torv::Parser parser(torv::Mode::xml);
    // XML predefines lt and apos but not eacute, so only the HTML rules decode all three. The
    // rules come from the argument, not from the parser's mode: text() without one uses HTML rules
    // even on this tree.
    const torv::Node document = parser.parse("<r><a>&lt;&eacute;&apos;</a><b>&#65;</b></r>");
    EXPECT_EQ(document.text(ReferenceRules::xml), "<&eacute;'A");
    EXPECT_EQ(document.text(), "<\u00e9'A");
}

TEST(CppText, DecodeReferencesByEachRule) {
    struct Case {
        std::string input;
        ReferenceRules rules;
        std::string expected;
    };
    // In an attribute, a reference without a semicolon that is followed by "=" stays as written,
    // which keeps query strings whole; in text it decodes. The NUL row gives its length, 6 bytes
    // in and 3 out, because a plain literal would end at the NUL.
    const std::vector<Case> cases = {
        {"?a=1&copy=2&amp;b", ReferenceRules::html, "?a=1\u00a9=2&b"},
        {"?a=1&copy=2&amp;b", ReferenceRules::htmlAttribute, "?a=1&copy=2&b"},
        {"&copy;&amp;&#169;", ReferenceRules::xml, "&copy;&\u00a9"},
        {std::string("a\0&lt;", 6), ReferenceRules::html, std::string("a\0<", 3)},
        {"", ReferenceRules::html, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(torv::decodeReferences(c.input, c.rules), c.expected) << c.input;
    }
    EXPECT_EQ(torv::decodeReferences("&amp;&ampx"), "&&x"); // HTML text by default
}

TEST(CppText, EscapedContentReadsBackAfterWritingAndParsing) {
    // The text ends in a literal "&amp;", so escaping has to turn its "&" into "&amp;" as well;
    // otherwise one decoding would return a bare "&".
    const std::string text = "1 < 2 && \"quotes\" & 'apostrophes' &amp;";
    torv::Document page(torv::Mode::html);
    torv::OwnedNode span = page.createElement("span");
    span->setAttribute("title", torv::escapeAttribute(text));
    span->append(torv::createText(torv::escapeText(text)));
    page->append(std::move(span));
    const std::string markup = page->serialize();

    torv::Parser parser(torv::Mode::html);
    const torv::Node parsed = parser.parse(markup).find("span");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.text(), text);
    // attribute() gives the value still escaped, so it is decoded here, whereas text() above
    // decodes by itself.
    EXPECT_EQ(torv::decodeReferences(parsed.attribute("title").value_or(""),
                                     ReferenceRules::htmlAttribute),
              text);
}

} // namespace
