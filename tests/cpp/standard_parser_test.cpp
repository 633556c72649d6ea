// torv::Parser in Mode::html5, the default: the tree a browser builds, whole or in pieces, with
// the scripting flag, fragments, the DOCTYPE and the declared encoding.
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <torv/torv.hpp>

namespace {

using torv::Mode;
using torv::Node;
using torv::NodeType;

// Mode::html5 is what a Parser gets without arguments. The markup leaves out html, head, body and
// the end tag of p, and the expected string shows all of them supplied by the parser.
TEST(CppStandardParser, IsTheDefaultAndBuildsTheTreeABrowserBuilds) {
    torv::Parser parser;
    EXPECT_EQ(parser.mode(), Mode::html5);
    // raw() and rawStandard() tell which parser is held underneath: in html5 mode only
    // rawStandard() is set, and below, in Mode::html, it is null.
    EXPECT_EQ(parser.raw(), nullptr);
    EXPECT_NE(parser.rawStandard(), nullptr);
    const Node document = parser.parse("<p class=x>a <b>b</b>");
    EXPECT_TRUE(document.standardTree());
    EXPECT_EQ(document.serialize(),
              "<html><head></head><body><p class=\"x\">a <b>b</b></p></body></html>");
    EXPECT_EQ(document.find("p").namespaceId(), torv::Namespace::html);
    EXPECT_EQ(parser.document(), document);

    // The same markup in Mode::html gets no html, head or body around it, and p is written as an
    // empty tag, so the two modes can't be swapped without changing results.
    torv::Parser forgiving(Mode::html);
    EXPECT_EQ(forgiving.rawStandard(), nullptr);
    EXPECT_EQ(forgiving.parse("<p class=x>a <b>b</b>").serialize(), "<p class=\"x\"/>a <b>b</b>");
}

TEST(CppStandardParser, ScriptsAndSelectorsMeanWhatABrowserMeans) {
    torv::Parser parser;
    // The "<" in the script must not open a tag. If it did, the script's text would be cut short
    // and the p after it could be lost.
    const Node document = parser.parse(
        "<script>if (a < b) {}</script><p>x</p><ul><li class=active><a href=/a>A</a></ul>");
    EXPECT_EQ(document.find("script").text(), "if (a < b) {}");
    EXPECT_EQ(document.find("p").text(), "x");
    const torv::Selector active("li.active > a", Mode::html5);
    EXPECT_EQ(document.selectFirst(active).attribute("href"), "/a");
    // :root matches the html element, not the document node above it.
    EXPECT_EQ(document.selectFirst(":root").name(), "html");
}

TEST(CppStandardParser, PiecesSplitAnywhereGiveTheTreeOfOneCall) {
    // The markup holds constructs that a cut can fall inside: a DOCTYPE, character references,
    // omitted cell end tags, a script's end tag, a quoted attribute value and a self-closed SVG
    // element.
    const std::string markup = "<!DOCTYPE html><table><tr><td>a &amp; b<td>&eacute;</table>"
                               "<script>x</script><svg viewBox='0 0 1 1'><path/></svg>";
    torv::Parser whole;
    const std::string expected = whole.parse(markup).serialize();
    // The bound is inclusive: split 0 feeds an empty first piece and split markup.size() an empty
    // second one, where substr at the very end is still valid. Feeding nothing must therefore
    // leave the tree unchanged.
    for (size_t split = 0; split <= markup.size(); ++split) {
        // A new parser for each cut keeps one split's state from hiding a fault in the next.
        torv::Parser pieces;
        pieces.begin();
        pieces.feed(std::string_view(markup).substr(0, split));
        pieces.feed(std::string_view(markup).substr(split));
        EXPECT_EQ(pieces.end().serialize(), expected) << "split at " << split;
    }
}

TEST(CppStandardParser, EachParseStartsANewDocument) {
    torv::Parser parser;
    parser.parse("<p>1");
    // The p came from the earlier parse, so searching the new document gives the null node, which
    // equals Node().
    EXPECT_EQ(parser.parse("<b>2</b>").find("p"), Node());
    parser.begin();
    EXPECT_EQ(parser.document(), Node()); // no document while a parse is open
    parser.feed("<i>3");
    EXPECT_EQ(parser.end().find("i").text(), "3");
    EXPECT_EQ(parser.end().find("i").text(), "3"); // a second end changes nothing
}

TEST(CppStandardParser, TheDoctypeIsAChildOfTheDocument) {
    torv::Parser parser;
    const Node document = parser.parse(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/"
        "strict.dtd\"><p>x");
    const Node doctype = document.doctype();
    EXPECT_EQ(doctype.type(), NodeType::documentType);
    EXPECT_EQ(doctype.name(), "html");
    // The two identifiers have no accessors of their own here; they are read as attributes named
    // publicId and systemId.
    EXPECT_EQ(doctype.attribute("publicId"), "-//W3C//DTD HTML 4.01//EN");
    EXPECT_EQ(doctype.attribute("systemId"), "http://www.w3.org/TR/html4/strict.dtd");
    EXPECT_EQ(doctype, document.firstChild());
    EXPECT_EQ(parser.parse("<p>x").doctype(), Node());
    EXPECT_EQ(document.find("p").doctype(), Node());
}

TEST(CppStandardParser, ReportsTheDeclaredEncoding) {
    struct Row {
        const char *markup;
        const char *encoding; // null: none
    };
    // The expected names are the Encoding Standard's, not the label in the markup: latin1 is
    // reported as windows-1252. A UTF-8 byte order mark counts as a declaration too.
    const Row rows[] = {
        {"<meta charset=utf-8><p>x", "UTF-8"},
        {"<meta charset=latin1>", "windows-1252"},
        {"<meta http-equiv=Content-Type content='text/html; charset=shift_jis'>", "Shift_JIS"},
        {"\xEF\xBB\xBF<p>x", "UTF-8"},
        {"<p>x", nullptr},
    };
    // One parser serves all rows. The last row declares nothing and follows a UTF-8 row, so it
    // also shows that an earlier result does not carry over.
    torv::Parser parser;
    for (const Row &row : rows) {
        parser.parse(row.markup);
        // A null expectation stands for "no encoding" and is compared with nullopt, not as a
        // string.
        if (row.encoding == nullptr) {
            EXPECT_EQ(parser.declaredEncoding(), std::nullopt) << row.markup;
        } else {
            EXPECT_EQ(parser.declaredEncoding(), row.encoding) << row.markup;
        }
    }
    parser.begin();
    parser.feed("<meta charset=utf-8>");
    // The meta tag has been fed, but the encoding is reported only once end() has closed the
    // parse.
    EXPECT_EQ(parser.declaredEncoding(), std::nullopt);
    parser.end();
    EXPECT_EQ(parser.declaredEncoding(), "UTF-8");
    torv::Parser forgiving(Mode::html);
    forgiving.parse("<meta charset=utf-8>");
    EXPECT_EQ(forgiving.declaredEncoding(), std::nullopt);
}

TEST(CppStandardParser, TheScriptingFlagChangesNoscript) {
    torv::Parser parser;
    EXPECT_FALSE(parser.scripting());
    const std::string markup = "<body><noscript><p>x</p></noscript>";
    // With scripting off, the contents of noscript are parsed as markup, so its first child is the
    // p element. With scripting on, the same contents become one text node, "<p>x</p>".
    EXPECT_EQ(parser.parse(markup).find("noscript").firstChild().type(), NodeType::element);
    parser.setScripting(true);
    EXPECT_TRUE(parser.scripting());
    const Node scripted = parser.parse(markup);
    EXPECT_EQ(scripted.find("noscript").firstChild().type(), NodeType::text);
    EXPECT_EQ(scripted.find("noscript").text(), "<p>x</p>");
    // The flag is also recorded in the tree, on the document's node, so code that has only the
    // tree can tell how it was parsed.
    EXPECT_NE(scripted.raw()->nodeFlags & DOM_NODE_FLAG_SCRIPTING, 0);
    // The setting applies to later parses and can be switched back on the same parser.
    parser.setScripting(false);
    EXPECT_EQ(parser.parse(markup).find("noscript").firstChild().type(), NodeType::element);
}

TEST(CppStandardParser, ParsesFragmentsInTheirContext) {
    struct Row {
        const char *context;
        const char *markup;
        const char *serialized;
    };
    // The context decides which tags count. A td is dropped inside div but kept inside tr, and in
    // textarea the tags are plain text, so they come out escaped. "DIV" works as div does, and
    // "svg path" names an element in the SVG namespace.
    const Row rows[] = {
        {"div", "<p>a<p>b", "<p>a</p><p>b</p>"},
        {"DIV", "<td>x", "x"},
        {"tr", "<td>x<td>y", "<td>x</td><td>y</td>"},
        {"select", "<option>a<option>b", "<option>a</option><option>b</option>"},
        {"textarea", "<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"svg path", "<circle/><p>", "<circle></circle><p></p>"},
    };
    for (const Row &row : rows) {
        torv::Parser parser;
        // The context has to be set before parse(), which then returns a fragment node rather than
        // a document.
        parser.setFragmentContext(row.context);
        const Node fragment = parser.parse(row.markup);
        EXPECT_EQ(fragment.type(), NodeType::documentFragment) << row.context;
        EXPECT_EQ(fragment.serialize(), row.serialized) << row.context;
    }
    torv::Parser parser;
    parser.setFragmentContext("svg foreignObject");
    // The prefix is split off into the namespace, and the capital O of foreignObject is kept.
    EXPECT_EQ(parser.fragmentContext(),
              std::make_pair(std::string("foreignObject"), torv::Namespace::svg));
    parser.setFragmentContext("");
    EXPECT_EQ(parser.fragmentContext(), std::nullopt);
    // With no context left, parse() gives a whole document again.
    EXPECT_EQ(parser.parse("x").type(), NodeType::document);
}

TEST(CppStandardParser, RefusesWhatBelongsToOtherModes) {
    torv::Parser parser;
    // A context is one name, or a known namespace prefix, one space and a name. The refused ones
    // have no name after the prefix, an unknown prefix, a leading space, three words, or a tab.
    for (const char *context : {"svg", "svg ", "xul tree", " td", "a b c", "t\td"}) {
        if (std::string(context) == "svg") {
            EXPECT_NO_THROW(parser.setFragmentContext(context)); // an HTML element named svg
            continue;
        }
        EXPECT_THROW(parser.setFragmentContext(context), std::invalid_argument) << context;
    }
    // Options and allowed elements are refused in html5 mode, while setting none or clearing the
    // list is accepted because it asks for nothing.
    EXPECT_THROW(parser.setOptions(torv::HtmlOptions::ignoreComments), std::logic_error);
    EXPECT_NO_THROW(parser.setOptions(torv::HtmlOptions::none));
    EXPECT_EQ(parser.options(), torv::HtmlOptions::none);
    EXPECT_THROW(parser.setAllowedElements({"p"}), std::logic_error);
    EXPECT_NO_THROW(parser.clearAllowedElements());
    auto events = torv::Events().onText([](std::string_view) {});
    EXPECT_THROW(parser.begin(events), std::logic_error);
    // The reverse holds too: each of the other modes refuses the scripting flag and a fragment
    // context.
    for (Mode mode : {Mode::html, Mode::xml, Mode::events}) {
        torv::Parser other(mode);
        EXPECT_THROW(other.setScripting(true), std::logic_error);
        EXPECT_THROW(other.setFragmentContext("td"), std::logic_error);
    }
}

TEST(CppStandardParser, FilesAndMovesKeepTheirDocuments) {
    torv::Parser parser;
    EXPECT_THROW(parser.parseFile("/nonexistent/page.html"), std::system_error);
    const std::string path = testing::TempDir() + "torv_standard_parser_test.html";
    // Binary mode writes the bytes unchanged on every platform.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // A long run of one text shows that it arrives as a whole, however the file is read. The
    // second p start tag ends the first p, so its text is exactly this string.
    const std::string big(200000, 'x');
    std::fputs(("<title>T</title><p>" + big + "<p>end").c_str(), file);
    std::fclose(file);
    parser.setScripting(true);
    const Node document = parser.parseFile(path);
    // The file is gone before the tree is read, so the document must not depend on it.
    std::remove(path.c_str());
    EXPECT_EQ(document.find("p").text(), big);
    // Moving the parser carries its document and scripting flag along, and the Node taken before
    // the move still names the same document.
    torv::Parser moved(std::move(parser));
    EXPECT_EQ(moved.document(), document);
    EXPECT_TRUE(moved.scripting());
    torv::Parser assigned(Mode::xml);
    // The target starts in xml mode with no parse done; after the assignment it holds the moved
    // document and can parse again.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.document().find("title").text(), "T");
    EXPECT_EQ(assigned.parse("<b>").find("b").name(), "b");
}

} // namespace
