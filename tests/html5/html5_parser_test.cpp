// The parser of torv/html5.h as callers meet it: documents, fragments, chunked input, files, the
// declared encoding, the nodes' flags and namespaces, and reuse of one parser.
#include "html5lib_tree_format.h"
#include "standard_tree_checks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <torv/html5.h>

namespace {

using torv::tools::html5libTreeFormat;

// Parses the markup with a parser of its own and returns the tree as text. The string is built
// before the destroy because the document belongs to the parser and goes with it. The length comes
// from strlen, so markup holding a NUL byte would be cut there; tests needing one call the parser
// directly with an explicit length.
std::string treeOf(const char *markup, uint32_t options = 0) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(options);
    EXPECT_EQ(torvHtml5ParserParseString(parser, markup, strlen(markup)), 1);
    const DomNodeRecord *document = torvHtml5ParserGetDocument(parser);
    EXPECT_EQ(torv_test::standardTreeProblem(document), "");
    std::string tree = html5libTreeFormat(document);
    torvHtml5ParserDestroy(parser);
    return tree;
}

// In the expected strings each level of depth indents by two spaces, attributes stand one level
// below their element and ahead of its children, and texts are quoted. The html, head and body
// elements appear in each tree although no input writes them.
TEST(Html5Parser, BuildsTheTreeABrowserBuilds) {
    // The spaces beside the b element belong to the neighbouring texts, so p has three children:
    // "a ", b and " c".
    EXPECT_EQ(treeOf("<p class=x>a <b>b</b> c"),
              "| <html>\n|   <head>\n|   <body>\n|     <p>\n|       class=\"x\"\n|       \"a \"\n"
              "|       <b>\n|         \"b\"\n|       \" c\"\n");
    // The "<" inside the script starts no tag. A script that comes before any body content lands
    // in head, and the p after it is what opens the body.
    EXPECT_EQ(treeOf("<script>if (a < b) {}</script><p>x</p>"),
              "| <html>\n|   <head>\n|     <script>\n|       \"if (a < b) {}\"\n|   <body>\n"
              "|     <p>\n|       \"x\"\n");
    EXPECT_EQ(treeOf("<ul><li class=\"active\"><a href=\"/a\">A</a></li></ul>"),
              "| <html>\n|   <head>\n|   <body>\n|     <ul>\n|       <li>\n|         "
              "class=\"active\"\n|         <a>\n|           href=\"/a\"\n|           \"A\"\n");
}

// An option in a template's contents is not its select's, even while the select is open below
// the template: it neither becomes the option the select shows nor fills its selectedcontent.
TEST(Html5Parser, LeavesOptionsInATemplateOutOfTheSelect) {
    // The option x comes first in the input but sits in the template's contents, so y is the
    // option shown. The selectedcontent gets its own copy of "y" and the option keeps its text.
    EXPECT_EQ(treeOf("<select><selectedcontent></selectedcontent><template><option>x</option>"
                     "</template><option>y</option></select>"),
              "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <selectedcontent>\n"
              "|         \"y\"\n|       <template>\n|         content\n|           <option>\n"
              "|             \"x\"\n|       <option>\n|         \"y\"\n");
    // With the template's option as the only one, nothing is selected and selectedcontent stays
    // empty.
    EXPECT_EQ(treeOf("<select><selectedcontent></selectedcontent><template><option>x</option>"
                     "</template></select>"),
              "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <selectedcontent>\n"
              "|       <template>\n|         content\n|           <option>\n"
              "|             \"x\"\n");
}

// In the first pre a NUL stands between the tag and the line feed. The NUL itself is dropped, but
// the line feed no longer comes right after the tag and therefore stays. In the second, only the
// first of two line feeds goes.
TEST(Html5Parser, DropsOnlyALineFeedRightAfterPre) {
    const char markup[] = "<pre>\0\nx</pre><pre>\n\ny</pre>";
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    // The length is taken from the array, less the terminating NUL, since strlen would stop at the
    // NUL right after the first tag.
    torvHtml5ParserParseString(parser, markup, sizeof markup - 1);
    EXPECT_EQ(html5libTreeFormat(torvHtml5ParserGetDocument(parser)),
              "| <html>\n|   <head>\n|   <body>\n|     <pre>\n|       \"\nx\"\n|     <pre>\n"
              "|       \"\ny\"\n");
    torvHtml5ParserDestroy(parser);
}

TEST(Html5Parser, MarksTheDocumentAndEveryNode) {
    const char markup[] = "<!DOCTYPE html><svg viewbox='0 0 1 1'><a xlink:href=u></a></svg>"
                          "<template><td>x</td></template><math definitionurl=d></math>";
    TorvHtml5Parser *parser = torvHtml5ParserNew(TORV_HTML5_SCRIPTING);
    ASSERT_EQ(torvHtml5ParserParseString(parser, markup, sizeof markup - 1), 1);
    DomNodeRecord *document = torvHtml5ParserGetDocument(parser);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->nodeType, DOM_NODE_TYPE_DOCUMENT);
    // Comparing the whole flag field also shows that the quirks bits are clear, which this doctype
    // calls for.
    EXPECT_EQ(document->nodeFlags, DOM_NODE_FLAG_STANDARD_TREE | DOM_NODE_FLAG_SCRIPTING);
    EXPECT_EQ(torv_test::standardTreeProblem(document), "");
    const DomNodeRecord *doctype = document->firstChild;
    ASSERT_EQ(doctype->nodeType, DOM_NODE_TYPE_DOCUMENT_TYPE);
    EXPECT_STREQ(doctype->nodeName, "html");
    // A doctype without a public identifier reports an empty string here, not null. The cast is
    // needed because the getter takes a non-const node.
    EXPECT_STREQ(domElementGetAttribute(const_cast<DomNodeRecord *>(doctype), "publicId"), "");
    // Foreign attribute names get their proper case back (viewbox becomes viewBox, definitionurl
    // becomes definitionURL), and xlink:href is split into prefix and local name. The td survives
    // without a table because template contents accept it directly.
    EXPECT_EQ(html5libTreeFormat(document),
              "| <!DOCTYPE html>\n| <html>\n|   <head>\n|   <body>\n|     <svg svg>\n"
              "|       viewBox=\"0 0 1 1\"\n|       <svg a>\n|         xlink href=\"u\"\n"
              "|     <template>\n|       content\n|         <td>\n|           \"x\"\n"
              "|     <math math>\n|       definitionURL=\"d\"\n");
    torvHtml5ParserDestroy(parser);
}

TEST(Html5Parser, DecidesQuirksFromTheDoctype) {
    struct Case {
        const char *markup;
        uint8_t flags;
    };
    // A missing system identifier matters: the same HTML 4.01 Transitional public identifier gives
    // full quirks alone and limited quirks once "x" follows it. XHTML 1.0 Strict gives neither.
    const Case cases[] = {
        {"<!DOCTYPE html>", 0},
        {"<p>no doctype", DOM_NODE_FLAG_QUIRKS},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", DOM_NODE_FLAG_QUIRKS},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"x\">",
         DOM_NODE_FLAG_LIMITED_QUIRKS},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">", 0},
    };
    for (const Case &c : cases) {
        TorvHtml5Parser *parser = torvHtml5ParserNew(0);
        torvHtml5ParserParseString(parser, c.markup, strlen(c.markup));
        // The mask removes the other document flags, such as the one marking a standard tree, so
        // that 0 can stand for no quirks.
        EXPECT_EQ(torvHtml5ParserGetDocument(parser)->nodeFlags &
                      (DOM_NODE_FLAG_QUIRKS | DOM_NODE_FLAG_LIMITED_QUIRKS),
                  c.flags)
            << c.markup;
        torvHtml5ParserDestroy(parser);
    }
}

TEST(Html5Parser, ParsesFragmentsInTheirContext) {
    struct Case {
        const char *context;
        uint8_t ns;
        const char *markup;
        const char *tree;
    };
    // The context decides how the same kind of markup is read. Inside td a further td tag is
    // ignored and only its text stays, while inside tr it makes a cell. Inside title tags are
    // plain text, and inside an SVG path the new element is an SVG one. A null context still takes
    // ordinary markup.
    const Case cases[] = {
        {"td", DOM_NAMESPACE_HTML, "<td>a", "| \"a\"\n"},
        {nullptr, 0, "<p>a", "| <p>\n|   \"a\"\n"},
        {"title", DOM_NAMESPACE_HTML, "<b>a</b>", "| \"<b>a</b>\"\n"},
        {"path", DOM_NAMESPACE_SVG, "<circle/>", "| <svg circle>\n"},
        {"tr", DOM_NAMESPACE_HTML, "<td>x", "| <td>\n|   \"x\"\n"},
    };
    for (const Case &c : cases) {
        TorvHtml5Parser *parser = torvHtml5ParserNewFragment(c.context, c.ns, 0);
        ASSERT_EQ(torvHtml5ParserParseString(parser, c.markup, strlen(c.markup)), 1);
        // The root is a fragment node that holds the parsed nodes directly, with no html, head or
        // body around them, so the expected trees begin at depth zero.
        DomNodeRecord *fragment = torvHtml5ParserGetDocument(parser);
        EXPECT_EQ(fragment->nodeType, DOM_NODE_TYPE_DOCUMENT_FRAGMENT);
        EXPECT_EQ(torv_test::standardTreeProblem(fragment), "");
        EXPECT_EQ(html5libTreeFormat(fragment), c.tree) << c.markup;
        torvHtml5ParserDestroy(parser);
    }
}

// One parser goes through three parses in turn: one fed in pieces, one fed again after a finish,
// and one finished without any input.
TEST(Html5Parser, FeedsPiecesAndStartsAnewAfterEachFinish) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    EXPECT_EQ(torvHtml5ParserGetDocument(parser), nullptr);
    EXPECT_EQ(torvHtml5ParserFeed(parser, "<p>a", 4), 1);
    EXPECT_EQ(torvHtml5ParserGetDocument(parser), nullptr) << "no tree while a parse is open";
    // This piece ends in the middle of an end tag. The finish drops the incomplete tag, and the
    // "a" and "b" of the two pieces become a single text node.
    EXPECT_EQ(torvHtml5ParserFeed(parser, "b</p", 4), 1);
    // An empty piece, even with a null pointer, is accepted and changes nothing.
    EXPECT_EQ(torvHtml5ParserFeed(parser, nullptr, 0), 1);
    EXPECT_EQ(torvHtml5ParserFinish(parser), 1);
    EXPECT_EQ(html5libTreeFormat(torvHtml5ParserGetDocument(parser)),
              "| <html>\n|   <head>\n|   <body>\n|     <p>\n|       \"ab\"\n");
    // The first feed after a finish begins a new document, so the earlier paragraph is absent from
    // the next tree.
    EXPECT_EQ(torvHtml5ParserFeed(parser, "<i>", 3), 1);
    EXPECT_EQ(torvHtml5ParserFinish(parser), 1);
    EXPECT_EQ(html5libTreeFormat(torvHtml5ParserGetDocument(parser)),
              "| <html>\n|   <head>\n|   <body>\n|     <i>\n");
    EXPECT_EQ(torvHtml5ParserFinish(parser), 1) << "a finish alone gives an empty document";
    EXPECT_EQ(html5libTreeFormat(torvHtml5ParserGetDocument(parser)),
              "| <html>\n|   <head>\n|   <body>\n");
    torvHtml5ParserDestroy(parser);
}

TEST(Html5Parser, ReadsFiles) {
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("torv_html5_" + std::to_string(getpid()) + ".html");
    std::string markup = "<meta charset=latin1><title>t</title>";
    markup += std::string(200000, 'x');
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the parser opens it.
    std::ofstream(path, std::ios::binary) << markup;
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    ASSERT_EQ(torvHtml5ParserParseFile(parser, path.c_str()), 1);
    // Without a doctype, the document's first child is html, and its last child is body.
    const DomNodeRecord *body = torvHtml5ParserGetDocument(parser)->firstChild->lastChild;
    EXPECT_EQ(strlen(body->firstChild->nodeValue), 200000u);
    // The result is the encoding's standard name, not the label in the markup: latin1 is a label
    // of windows-1252.
    EXPECT_STREQ(torvHtml5ParserGetDeclaredEncoding(parser), "windows-1252");
    EXPECT_EQ(torvHtml5ParserParseFile(parser, (path.string() + ".missing").c_str()), 0);
    torvHtml5ParserDestroy(parser);
    std::filesystem::remove(path);
}

TEST(Html5Parser, ReportsTheDeclaredEncoding) {
    struct Case {
        std::string markup;
        const char *encoding; // null: none declared
    };
    // A byte order mark outranks the meta element. Labels match without regard to case or
    // surrounding spaces, a content attribute counts only beside http-equiv, and an unknown label
    // lets the search go on. A meta inside a comment or attribute value is passed over. The 1100
    // spaces push the last one beyond the first 1024 bytes, where the search ends.
    const Case cases[] = {
        {"<p>nothing", nullptr},
        {"\xEF\xBB\xBF<meta charset=latin1>", "UTF-8"},
        {"<meta charset=\"Shift_JIS\">", "Shift_JIS"},
        {"<META CHARSET=' utf8 '>", "UTF-8"},
        {"<meta http-equiv=Content-Type content='text/html; charset=koi8-r'>", "KOI8-R"},
        {"<meta content='text/html; charset=koi8-r'>", nullptr},
        {"<meta charset=utf-16le>", "UTF-8"},
        {"<meta charset=x-user-defined>", "windows-1252"},
        {"<meta charset=no-such-encoding><meta charset=gbk>", "GBK"},
        {"<!-- <meta charset=big5> --><meta charset=euc-kr>", "EUC-KR"},
        {"<div title='<meta charset=big5>'><meta charset=euc-jp>", "EUC-JP"},
        {std::string(1100, ' ') + "<meta charset=big5>", nullptr},
    };
    for (const Case &c : cases) {
        TorvHtml5Parser *parser = torvHtml5ParserNew(0);
        torvHtml5ParserParseString(parser, c.markup.data(), c.markup.size());
        const char *encoding = torvHtml5ParserGetDeclaredEncoding(parser);
        if (c.encoding == nullptr) {
            EXPECT_EQ(encoding, nullptr) << c.markup;
        } else {
            EXPECT_STREQ(encoding, c.encoding) << c.markup;
        }
        torvHtml5ParserDestroy(parser);
    }
}

// A null parser yields 0 or null from each call, and destroying it does nothing.
TEST(Html5Parser, TakesNullArgumentsQuietly) {
    EXPECT_EQ(torvHtml5ParserParseString(nullptr, "x", 1), 0);
    EXPECT_EQ(torvHtml5ParserFeed(nullptr, "x", 1), 0);
    EXPECT_EQ(torvHtml5ParserFinish(nullptr), 0);
    EXPECT_EQ(torvHtml5ParserGetDocument(nullptr), nullptr);
    EXPECT_EQ(torvHtml5ParserGetDeclaredEncoding(nullptr), nullptr);
    torvHtml5ParserDestroy(nullptr);
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    EXPECT_EQ(torvHtml5ParserParseFile(parser, nullptr), 0);
    // Null text of length 0 counts as empty input and succeeds, unlike the null path above.
    EXPECT_EQ(torvHtml5ParserParseString(parser, nullptr, 0), 1);
    torvHtml5ParserDestroy(parser);
}

// Nodes the caller takes out of the tree outlive it, and the rest is still released.
TEST(Html5Parser, NodesRemovedByTheCallerOutliveTheParser) {
    // The x cannot stay in the table and is moved in front of it, so the removed div also holds a
    // node that the tree construction placed elsewhere than the input did.
    const char markup[] = "<div><p>a</p><table>x<tr><td>c</table></div>";
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    torvHtml5ParserParseString(parser, markup, sizeof markup - 1);
    DomNodeRecord *body = torvHtml5ParserGetDocument(parser)->firstChild->lastChild;
    DomNodeRecord *div = body->firstChild;
    // From here the caller owns the div and its subtree, and must release it with domNodeDestroy.
    domNodeRemoveChild(body, div);
    // The parser goes first on purpose: serializing the div afterwards reads names and texts that
    // must not have been released with the document.
    torvHtml5ParserDestroy(parser);
    char *written = nullptr;
    domNodeSerializeToString(div, &written);
    EXPECT_NE(written, nullptr);
    free(written);
    domNodeDestroy(div);
}

// Texts of several runs (split by references and pieces) keep their strings where a release
// node by node frees them: every slab of a large document, released after a caller's edit.
TEST(Html5Parser, ReleasesTextsOfManyRunsNodeByNode) {
    std::string markup;
    for (int index = 0; index < 20000; ++index) {
        // The references split each text into several runs, and the run of c varies from 0 to 49
        // characters, so the joined strings differ in length.
        markup += "<p>a&amp;b&lt;" + std::string(index % 50, 'c') + "&gt;d";
    }
    markup += "<pre>" + std::string(3000, 'e') + "&amp;" + std::string(3000, 'f') + "</pre>";
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    // Pieces of 1000 bytes cut tags, references and texts wherever they fall; the last piece is
    // whatever remains.
    for (size_t at = 0; at < markup.size(); at += 1000) {
        torvHtml5ParserFeed(parser, markup.data() + at, std::min<size_t>(1000, markup.size() - at));
    }
    ASSERT_EQ(torvHtml5ParserFinish(parser), 1);
    DomNodeRecord *body = torvHtml5ParserGetDocument(parser)->firstChild->lastChild;
    // Paragraph 0 has no c at all, hence "a&b<>d". The pre text is 3000 + 1 + 3000 = 6001
    // characters, as the reference counts for one.
    EXPECT_STREQ(body->firstChild->firstChild->nodeValue, "a&b<>d");
    EXPECT_EQ(strlen(body->lastChild->firstChild->nodeValue), 6001u);
    DomNodeRecord *first = body->firstChild;
    // Taking out and destroying one paragraph is the caller's edit; the parser then releases the
    // remaining nodes.
    domNodeRemoveChild(body, first);
    domNodeDestroy(first);
    torvHtml5ParserDestroy(parser);
}

// Nodes the tree construction took out (a long text merged into a new node, a body replaced by a
// frameset, the old contents of a selectedcontent) go with the document, whether the next parse
// or the parser's end releases it.
TEST(Html5Parser, ReleasesTheNodesItTookOutWithTheDocument) {
    const std::string longText = std::string(5000, 'e') + "&amp;" + std::string(5000, 'f');
    const std::string markups[] = {
        "<pre>" + longText + "</pre><p>" + longText,
        "<div><p></p></div><frameset><frame>",
        "<select><button><selectedcontent>old</selectedcontent></button><option>new</select>",
    };
    // One parser serves all the inputs, so each parse releases the document before it and the
    // final destroy releases the last.
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    for (const std::string &markup : markups) {
        ASSERT_EQ(torvHtml5ParserParseString(parser, markup.data(), markup.size()), 1);
        EXPECT_EQ(torv_test::standardTreeProblem(torvHtml5ParserGetDocument(parser)), "");
    }
    // The tree left is that of the last input. The path runs from body through select, button and
    // selectedcontent to its text, where "new" has replaced "old".
    const DomNodeRecord *body = torvHtml5ParserGetDocument(parser)->firstChild->lastChild;
    EXPECT_STREQ(body->firstChild->firstChild->firstChild->firstChild->nodeValue, "new");
    torvHtml5ParserDestroy(parser);
}

} // namespace
