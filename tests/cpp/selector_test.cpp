// torv::Selector and Node::select / selectFirst / matches.
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <torv/torv.hpp>
#include <vector>

namespace {

// A node without an id gives "?", so the result has one entry per match and its length still tells
// how many there were.
std::vector<std::string> idsOf(const torv::NodeList &nodes) {
    std::vector<std::string> ids;
    for (torv::Node node : nodes) {
        ids.emplace_back(node.attribute("id").value_or("?"));
    }
    return ids;
}

// Two adjacent literals joined into one string. a and b are children of the div, while c lies one
// level deeper in the section, so child and descendant selectors give different results.
const char *const kMarkup =
    R"(<div id="d"><p id="a" class="x">1</p><p id="b">2</p>)"
    R"(<section id="s"><p id="c" class="x" title="&eacute;"/></section></div>)";

TEST(CppSelector, NodeSelectIsARangeOfTheMatchesInDocumentOrder) {
    torv::Parser parser(torv::Mode::xml);
    const torv::Node document = parser.parse(kMarkup);
    // The order is that of the document, not of the selector list: s comes before the c it
    // contains, although p.x is written first.
    EXPECT_EQ(idsOf(document.select("p.x, section")), (std::vector<std::string>{"a", "s", "c"}));
    // Only b directly follows another p under the div; the parent of c is the section.
    EXPECT_EQ(idsOf(document.select(std::string("div > p + p"))), std::vector<std::string>{"b"});
    EXPECT_TRUE(document.select("table").empty());
    EXPECT_EQ(document.selectFirst("p:not(.x)").attribute("id"), "b");
    EXPECT_FALSE(document.selectFirst("p:has(p)"));

    // Below a node, not the node itself; ancestors still count.
    const torv::Node section = document.selectFirst("#s");
    // The div lies outside the section and still counts as an ancestor; the start node limits the
    // results, not the context.
    EXPECT_EQ(idsOf(section.select("div p")), std::vector<std::string>{"c"});
    EXPECT_TRUE(section.select("section").empty());
    // :scope stands for the node the search starts from, here the section.
    EXPECT_EQ(idsOf(section.select(":scope > p")), std::vector<std::string>{"c"});
}

TEST(CppSelector, ACompiledSelectorMatchesManyNodes) {
    torv::Parser parser(torv::Mode::xml);
    const torv::Node document = parser.parse(kMarkup);
    // Compiled once, then used for single nodes and for whole searches.
    torv::Selector classX("[class~=x]");
    int matched = 0;
    for (torv::Node p : document.select("p")) {
        matched += p.matches(classX) ? 1 : 0;
        // The match can be asked from either side, and a selector given as a string must agree
        // with the compiled one.
        EXPECT_EQ(classX.matches(p), p.matches(".x"));
    }
    EXPECT_EQ(matched, 2);
    EXPECT_EQ(idsOf(classX.selectAll(document)), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(classX.selectFirst(document).attribute("id"), "a");
    EXPECT_NE(classX.raw(), nullptr);
    // Moving keeps the compiled record.
    torv::Selector moved = std::move(classX);
    EXPECT_EQ(moved.selectAll(document).size(), 2U);
}

TEST(CppSelector, ValuesDecodeByHtmlOrXmlRules) {
    torv::Parser parser(torv::Mode::xml);
    const torv::Node document = parser.parse(kMarkup);
    // The two bytes are é in UTF-8. A selector given as a string decodes &eacute; by HTML rules,
    // even though the document was parsed as XML.
    EXPECT_EQ(document.select("[title=\xc3\xa9]").size(), 1U);
    EXPECT_EQ(document.select(torv::Selector("[title=\xc3\xa9]", torv::Mode::xml)).size(), 0U);
    // XML does not predefine &eacute;, so under its rules the value stays as written and matches
    // that literal text.
    EXPECT_EQ(document.select(torv::Selector("[title='&eacute;']", torv::Mode::xml)).size(), 1U);
}

TEST(CppSelector, AnInvalidSelectorThrowsWithItsOffset) {
    struct Case {
        std::string css;
        size_t offset;
        std::string message;
    };
    // Offsets count bytes from 0: in ":is(a, )" the closing parenthesis is at 7. The length 3 is
    // given explicitly because a string built from the literal alone would end at the null byte
    // and be the valid selector "a".
    const Case cases[] = {
        {":is(a, )", 7, "unexpected ')' at offset 7"},
        {"", 0, "empty selector at offset 0"},
        {std::string("a\0b", 3), 1, "unexpected byte 0x00 at offset 1"},
    };
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<a/>");
    for (const Case &c : cases) {
        try {
            torv::Selector selector(c.css);
            // Unlike FAIL, this records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.css;
        } catch (const torv::SelectorError &error) {
            EXPECT_EQ(error.offset(), c.offset);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // The calls on a node report the same bad input, and a caller can catch it as
        // std::invalid_argument without knowing SelectorError.
        EXPECT_THROW(document.select(c.css), std::invalid_argument);
        EXPECT_THROW(document.selectFirst(c.css), std::invalid_argument);
        EXPECT_THROW((void)document.matches(c.css), std::invalid_argument);
    }
}

TEST(CppSelector, ANullNodeHasNoMatches) {
    const torv::Node none;
    EXPECT_TRUE(none.select("*").empty());
    EXPECT_FALSE(none.selectFirst("*"));
    EXPECT_FALSE(none.matches("*"));
    // The selector is checked even when there is no node to search, so the missing part after the
    // comma still throws.
    EXPECT_THROW(none.select("*,"), torv::SelectorError);
}

} // namespace
