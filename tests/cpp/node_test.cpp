// torv::Node and torv::NodeList: reading, walking, searching, typed values and edits.
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <torv/torv.hpp>
#include <vector>

namespace {

// Copies the names in range order, so a whole row of siblings can be compared in one expectation.
std::vector<std::string> namesOf(torv::Node::Range range) {
    std::vector<std::string> names;
    for (torv::Node node : range) {
        names.emplace_back(node.name());
    }
    return names;
}

// A default-constructed node stands for "nothing found". Reads on it answer with none, an empty
// string, nullopt or an empty range, so calls can be chained without a check after each step.
TEST(CppNode, NullNodeGivesEmptyAnswers) {
    const torv::Node node;
    EXPECT_FALSE(node);
    EXPECT_EQ(node.type(), torv::NodeType::none);
    EXPECT_EQ(node.name(), "");
    EXPECT_EQ(node.value(), "");
    EXPECT_FALSE(node.hasValue());
    // The conversions are joined with ||, so one non-null result is enough to fail the
    // expectation.
    EXPECT_FALSE(node.parent() || node.firstChild() || node.nextSibling() || node.find("a"));
    EXPECT_TRUE(node.children().empty());
    EXPECT_TRUE(node.attributes().empty());
    EXPECT_EQ(node.attribute("a"), std::nullopt);
    EXPECT_EQ(node.valueAs<int32_t>(), std::nullopt);
    EXPECT_TRUE(node.findAll("a").empty());
    EXPECT_EQ(node.serialize(), "");
    // No expectation follows these two edits: the test passes if they return normally on a null
    // node.
    node.setValue("x");
    node.setAttribute("a", 1);
}

TEST(CppNode, ReadsTypesNamesValuesAndFlags) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<p class=x>Hi<!--c--><b><i>y</b>");
    // The input has no characters before <p> or between the comment and <b>, yet a #text node
    // stands in both places. That makes p the second child, not the first.
    EXPECT_EQ(namesOf(document.children()),
              (std::vector<std::string>{"#text", "p", "#text", "#comment", "#text", "b"}));
    // The upper-case "P" finds the element p, so the search ignores case.
    const torv::Node p = document.find("P");
    EXPECT_EQ(p.type(), torv::NodeType::element);
    EXPECT_EQ(p.name(), "p");
    EXPECT_FALSE(p.hasValue());
    // The p has no end tag in the input and takes no content: "Hi" is its next sibling, not its
    // child.
    EXPECT_TRUE(p.autoclose());
    EXPECT_EQ(p.parent(), document);
    const torv::Node text = p.nextSibling();
    EXPECT_EQ(text.type(), torv::NodeType::text);
    EXPECT_EQ(text.value(), "Hi");
    EXPECT_EQ(text.nextSibling().type(), torv::NodeType::comment);
    EXPECT_EQ(text.nextSibling().value(), "c");
    EXPECT_EQ(text.previousSibling(), p);
    const torv::Node b = document.lastChild();
    // </b> closes b although the <i> inside it was never ended; i stays the last child of b.
    EXPECT_TRUE(b.closed());
    EXPECT_FALSE(b.escaped());
    EXPECT_EQ(b.lastChild().name(), "i");
}

TEST(CppNode, AttributesInTheOrderFirstSet) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node input = parser.parse("<input type=text Name=q disabled>").find("input");
    std::vector<std::string> pairs;
    for (torv::Node attribute : input.attributes()) {
        pairs.push_back(std::string(attribute.name()) + "=" + std::string(attribute.value()));
    }
    // The listing keeps the spelling of the markup ("Name"), while the lookup below ignores case
    // and finds it as "NAME".
    EXPECT_EQ(pairs, (std::vector<std::string>{"type=text", "Name=q", "disabled="}));
    EXPECT_EQ(input.attribute("NAME"), std::optional<std::string_view>("q"));
    // An attribute written without a value is present with an empty string; nullopt is kept for
    // one that is missing, like "value" in the next check.
    EXPECT_EQ(input.attribute("disabled"), std::optional<std::string_view>(""));
    EXPECT_EQ(input.attribute("value"), std::nullopt);
    EXPECT_EQ(input.attribute(std::string("type")), std::optional<std::string_view>("text"));
}

TEST(CppNode, FindAndFindAllInDocumentOrder) {
    torv::Parser parser(torv::Mode::xml);
    const torv::Node document = parser.parse("<r><a n='1'><a n='2'/></a><b/><A n='3'/></r>");
    std::vector<std::string> found;
    const torv::NodeList all = document.findAll("a");
    for (torv::Node a : all) {
        found.emplace_back(*a.attribute("n"));
    }
    // The nested element 2 comes between 1 and 3 because a parent is followed by its subtree
    // before its next sibling. <A> counts as a match for "a" even in XML mode.
    EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(std::distance(all.begin(), all.end()), 3);
    EXPECT_EQ(*document.find("a").attribute("n"), "1");
    EXPECT_FALSE(document.find("b").find("a")) << "the search stays below b";
    EXPECT_TRUE(document.findAll("table").empty());
    EXPECT_FALSE(document.find("table"));

    torv::NodeList moved = document.findAll("a");
    // The move hands the three items to target and leaves the source list empty.
    torv::NodeList target = std::move(moved);
    EXPECT_EQ(target.size(), 3u);
    EXPECT_TRUE(moved.empty());
}

TEST(CppNode, SerializesTheNodeAndItsSubtreeOnly) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<div><b>x</b><i>y</i></div>");
    // The sibling <i> stays out of the result: serializing starts at the node itself and goes
    // down.
    EXPECT_EQ(document.find("b").serialize(), "<b>x</b>");
    EXPECT_EQ(document.find("div").serialize(), "<div><b>x</b><i>y</i></div>");
}

// Every typed value comes back as it was stored, floating point numbers bit for bit.
template <class T>
void expectRoundTrip(const T &value, const std::string &text) {
    torv::Parser parser(torv::Mode::xml);
    const torv::Node element = parser.parse("<e>v</e>").find("e");
    const torv::Node content = element.firstChild();
    // An element has no value of its own, so the value is written to its text child. The handle is
    // const, but the edit changes the node it refers to.
    content.setValue(value);
    EXPECT_EQ(content.value(), text);
    // An optional equals a plain value only when it holds one, so an empty string or empty Bytes
    // must read back as present and empty, not as nullopt.
    EXPECT_EQ(content.valueAs<T>(), value);
    // <e> starts without attributes, so this call also creates "a".
    element.setAttribute("a", value);
    EXPECT_EQ(element.attribute("a"), std::optional<std::string_view>(text));
    EXPECT_EQ(element.attributeAs<T>("a"), value);
}

TEST(CppNode, TypedValuesRoundTrip) {
    expectRoundTrip<int32_t>(-42, "-42");
    expectRoundTrip<int32_t>(INT32_MIN, "-2147483648");
    expectRoundTrip<uint32_t>(UINT32_MAX, "4294967295");
    expectRoundTrip<int16_t>(-300, "-300");
    expectRoundTrip<uint16_t>(65535, "65535");
    expectRoundTrip<float>(1.5f, "1.500000");
    expectRoundTrip<double>(-0.25, "-0.250000");
    // Six decimals would give 0.300000, which reads back as a different double, so 17 digits are
    // expected. Likewise 1e-9 would shrink to 0.000000 and needs the exponent form.
    expectRoundTrip<double>(0.1 + 0.2, "0.30000000000000004");
    expectRoundTrip<double>(1e-9, "1e-09");
    expectRoundTrip<float>(1e-9f, "1e-09");
    expectRoundTrip<char>('A', "A");
    expectRoundTrip<std::string>("a <b> \"c\"", "a <b> \"c\"");
    expectRoundTrip<std::string_view>("view", "view");
    // Bytes are stored as base64: 0, 1, 2 become "AAEC" and 253, 254, 255 become "/f7/". Six bytes
    // fill two groups of three, so no padding follows.
    expectRoundTrip<torv::Bytes>(torv::Bytes{0, 1, 2, 253, 254, 255}, "AAEC/f7/");
    expectRoundTrip<torv::Bytes>(torv::Bytes{}, "");
}

struct ReadCase {
    const char *text;
    std::optional<int32_t> asLong;
    std::optional<int16_t> asShort;
    double asDouble;
};

TEST(CppNode, TypedReadsFollowTheVariantLayer) {
    // The result depends on the type asked for. "0x1F" is 0 as int32_t but 31 as int16_t, and
    // "010" is 10 and 8. "-7e1" stops at the e for integers, giving -7, while double reads -70.
    // Text without a number gives 0, not nullopt.
    const ReadCase cases[] = {
        {"12abc", 12, 12, 12.0}, {"0x1F", 0, 31, 31.0}, {"010", 10, 8, 10.0},
        {"abc", 0, 0, 0.0},      {"2.5", 2, 2, 2.5},    {"-7e1", -7, -7, -70.0},
    };
    torv::Parser parser(torv::Mode::xml);
    const torv::Node element = parser.parse("<e/>").find("e");
    for (const ReadCase &c : cases) {
        element.setAttribute("v", c.text);
        EXPECT_EQ(element.attributeAs<int32_t>("v"), c.asLong) << c.text;
        EXPECT_EQ(element.attributeAs<int16_t>("v"), c.asShort) << c.text;
        EXPECT_EQ(element.attributeAs<double>("v"), c.asDouble) << c.text;
    }
    // The number exceeds the int32_t range and is held at the largest value, 2147483647, instead
    // of wrapping round.
    element.setAttribute("v", "99999999999");
    EXPECT_EQ(element.attributeAs<int32_t>("v"), INT32_MAX);
    EXPECT_EQ(element.attributeAs<int32_t>("missing"), std::nullopt);
    EXPECT_EQ(element.valueAs<std::string>(), std::nullopt) << "an element has no value";
}

TEST(CppNode, EditsShowInTheMarkup) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<a href=x title=t>l</a>");
    const torv::Node a = document.find("a");
    // Changing an attribute that exists keeps its place, so href stays first; rel and data-n are
    // new and go to the end.
    a.setAttribute("href", std::string("y"));
    a.setAttribute("rel", "next");
    a.setAttribute("data-n", uint16_t{7});
    // Removal ignores case too: "TITLE" takes out title.
    a.removeAttribute("TITLE");
    a.firstChild().setValue(std::string_view("link"));
    EXPECT_EQ(document.serialize(), "<a href=\"y\" rel=\"next\" data-n=\"7\">link</a>");
}

} // namespace
