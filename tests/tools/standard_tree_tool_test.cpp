// The torv command on the tree a browser builds (--html5, the default for HTML): what each
// command writes, the html5lib tree format, the options that only this tree takes, and input
// read in pieces, empty, binary or deep.
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/torv.hpp>
#include <vector>

namespace {

using torv_tool_test::expectOutputs;
using torv_tool_test::expectUsageErrors;
using torv_tool_test::OutputCase;
using torv_tool_test::runTool;
using torv_tool_test::ScratchDirectory;
using torv_tool_test::UsageCase;

const OutputCase outputCases[] = {
    // What a browser makes of the page: a class matches, a script keeps its text.
    {{"select", "li.active > a", "--attribute", "href"},
     "<ul><li class=\"active\"><a href=\"/a\">A</a></li></ul>",
     "/a\n",
     0},
    {{"format"},
     "<script>if (a < b) {}</script><p>x</p>",
     "<html><head><script>if (a < b) {}</script></head><body><p>x</p></body></html>",
     0},
    {{"format", "--html5"},
     "<p class=x>a <b>b</b>",
     "<html><head></head><body><p class=\"x\">a <b>b</b></p></body></html>",
     0},
    // Written as a browser serializes: escaped, quoted, void elements without an end tag, and
    // nothing added at the end, so that the output parses to the same tree.
    {{"format"},
     "<p title='a\"b'>1 &lt; 2 &amp;&nbsp;</p><br/><img src=x>",
     "<html><head></head><body><p title=\"a&quot;b\">1 &lt; 2 &amp;&nbsp;</p><br><img "
     "src=\"x\"></body></html>",
     0},
    {{"format"}, "<p>a</p>\n", "<html><head></head><body><p>a</p>\n</body></html>", 0},
    {{"format", "--fragment", "tr"}, "<td>x<td>y", "<td>x</td><td>y</td>", 0},
    {{"format"}, "", "<html><head></head><body></body></html>", 0},
    // tree: the DOCTYPE, the added elements, no empty texts.
    {{"tree"},
     "<!DOCTYPE html><p class=x>a <b>b</b>",
     "document\n  doctype html publicId=\"\" systemId=\"\"\n  element html\n    element head\n"
     "    element body\n      element p class=\"x\"\n        text \"a \"\n        element b\n"
     "          text \"b\"\n",
     0},
    {{"tree"},
     "<svg><g/></svg>",
     "document {quirks}\n  element html\n    element head\n    element body\n"
     "      element svg {svg}\n        element g {svg}\n",
     0},
    // The html5lib tests' format, on cases of the kinds the suite has.
    {{"tree", "--html5lib-format"},
     "<a><p>X<a>Y</a>Z</p></a>",
     "| <html>\n|   <head>\n|   <body>\n|     <a>\n|     <p>\n|       <a>\n|         \"X\"\n"
     "|       <a>\n|         \"Y\"\n|       \"Z\"\n",
     0},
    {{"tree", "--html5lib-format"},
     "<table><tr><td>1</td></tr>x</table>",
     "| <html>\n|   <head>\n|   <body>\n|     \"x\"\n|     <table>\n|       <tbody>\n"
     "|         <tr>\n|           <td>\n|             \"1\"\n",
     0},
    {{"tree", "--html5lib-format"},
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
     "\"http://www.w3.org/TR/html4/strict.dtd\"><template><b>x</b></template><!--c-->",
     "| <!DOCTYPE html \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
     "| <html>\n|   <head>\n|     <template>\n|       content\n|         <b>\n"
     "|           \"x\"\n|     <!-- c -->\n|   <body>\n",
     0},
    {{"tree", "--html5lib-format"},
     "<svg xlink:href=u viewbox=0><foreignobject><p>q</svg>",
     "| <html>\n|   <head>\n|   <body>\n|     <svg svg>\n|       viewBox=\"0\"\n"
     "|       xlink href=\"u\"\n|       <svg foreignObject>\n|         <p>\n|           \"q\"\n",
     0},
    {{"tree", "--html5lib-format", "--fragment", "tr"},
     "<td>x<td>y",
     "| <td>\n|   \"x\"\n| <td>\n|   \"y\"\n",
     0},
    {{"tree", "--html5lib-format", "--fragment=svg path"},
     "<circle r=1><p>",
     "| <svg circle>\n|   r=\"1\"\n| <p>\n",
     0},
    {{"tree", "--html5lib-format", "--scripting"},
     "<noscript><p>a</p></noscript>",
     "| <html>\n|   <head>\n|     <noscript>\n|       \"<p>a</p>\"\n|   <body>\n",
     0},
    {{"tree", "--html5lib-format"},
     "<noscript><p>a</p></noscript>",
     "| <html>\n|   <head>\n|     <noscript>\n|   <body>\n|     <p>\n|       \"a\"\n",
     0},
    // text: what a reader sees.
    {{"text"},
     "<title>T</title><h1>Fish &amp; chips</h1><p>a <b>b</b></p><script>x</script>"
     "<ul><li>1<li>2</ul><table><tr><td>a<td>b</table><pre> p  q</pre>",
     "Fish & chips\n\na b\n\n1\n2\na\tb\n p  q\n",
     0},
    {{"text"}, "<body><noscript>on</noscript><p>x", "on\n\nx\n", 0},
    {{"text", "--scripting"}, "<body><noscript>on</noscript><p>x", "x\n", 0},
    {{"text"}, "<p><!--c--></p>", "\n", 0},
    // find: HTML names in any case, foreign names as written, no DOCTYPE, no template contents.
    {{"find", "P"},
     "<svg><foreignObject/></svg><P>x</P><template><p>t</p></template><!--c-->",
     "<p>x</p>\n",
     0},
    {{"find", "foreignobject"}, "<svg><foreignObject/></svg>", "", 1},
    {{"find", "foreignObject"},
     "<svg><foreignObject/></svg>",
     "<foreignObject></foreignObject>\n",
     0},
    {{"find", "HTML"},
     "<!DOCTYPE html><HTML lang=en><p>x",
     "<html lang=\"en\"><head></head><body><p>x</p></body></html>\n",
     0},
    {{"find", "#comment", "-0"}, "<p>a<!--c-->", std::string("<!--c-->\0", 9), 0},
    // select: values hold characters; SVG names keep their case; :root is html.
    {{"select", "[viewBox] > rect"},
     "<svg viewBox=\"0 0 1 1\"><rect/></svg>",
     "<rect></rect>\n",
     0},
    {{"select", "[viewbox]"}, "<svg viewBox=\"0 0 1 1\"><rect/></svg>", "", 1},
    {{"select", ":root", "--text"}, "<svg><rect/></svg><p>x", "x\n", 0},
    {{"select", "p", "--attribute", "title"}, "<p title=\"1 &lt; 2\">a &amp;amp; b", "1 < 2\n", 0},
    {{"select", "p", "--text"}, "<p title=\"1 &lt; 2\">a &amp;amp; b", "a &amp; b\n", 0},
    {{"select", "td"}, "<td>x", "", 1}, // a cell outside a table is no cell
    {{"select", "td", "--fragment", "tr"}, "<td>x", "<td>x</td>\n", 0},
};

TEST(ToolStandardTree, WritesWhatEachCommandShows) {
    expectOutputs(outputCases);
}

TEST(ToolStandardTree, StatsNamesTheDeclaredEncoding) {
    const auto run = runTool({"stats"}, "<meta charset=latin1><p class=x>a<!--c--><b id=1 n>y</b>");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(testing::internal::RE::FullMatch(
        run.out, "bytes: 56\nelements: 6\nattributes: 4\ntexts: 2\ncomments: 1\ndepth: 4\n"
                 "declared encoding: windows-1252\nparse time: [0-9]+\\.[0-9][0-9][0-9] ms\n"))
        << run.out;
    EXPECT_NE(runTool({"stats"}, "<p>").out.find("\ndeclared encoding: none\n"), std::string::npos);
    // A template's contents are one more level of the tree, not one more element.
    EXPECT_NE(runTool({"stats"}, "<template><b>x</b></template>").out.find("\ndepth: 4\n"),
              std::string::npos);
}

const UsageCase usageCases[] = {
    {{"tree", "--html", "--html5"},
     "options '--html' and '--html5' exclude each other (see 'torv tree --help')"},
    {{"--html5", "format", "--xml"},
     "options '--html5' and '--xml' exclude each other (see 'torv format --help')"},
    {{"format", "--allow", "p"},
     "option '--allow' works only with --html, the forgiving HTML builder (see 'torv format "
     "--help')"},
    {{"format", "--html5", "--ignore-comments"},
     "option '--ignore-comments' works only with --html, the forgiving HTML builder (see 'torv "
     "format --help')"},
    {{"tree", "--html", "--scripting"},
     "option '--scripting' works only with --html5 (see 'torv tree --help')"},
    {{"tree", "--xml", "--html5lib-format"},
     "option '--html5lib-format' works only with --html5 (see 'torv tree --help')"},
    {{"--fragment=td", "stats", "--html"},
     "option '--fragment' works only with --html5 (see 'torv stats --help')"},
    {{"format", "--html5lib-format"},
     "unknown option '--html5lib-format' (see 'torv format --help')"},
    {{"tree", "--fragment", "xul tree"},
     "option '--fragment' takes an element name, or svg or math and a name, not 'xul tree' (see "
     "'torv tree --help')"},
    {{"tree", "--fragment="},
     "option '--fragment' takes an element name, or svg or math and a name, not '' (see 'torv "
     "tree --help')"},
    {{"tree", "--fragment"}, "option '--fragment' needs a value (see 'torv tree --help')"},
    {{"events", "--html5"},
     "option '--html5' does not apply: events shows the events of torv's own parser (see 'torv "
     "events --help')"},
    {{"events", "--scripting"}, "unknown option '--scripting' (see 'torv events --help')"},
};

TEST(ToolStandardTree, UsageErrorsGiveOneLineAndStatusTwo) {
    expectUsageErrors(usageCases);
}

// The command reads its input in pieces; the tree is that of one call however they fall.
TEST(ToolStandardTree, InputReadInPiecesGivesTheTreeOfOneCall) {
    std::string page = "<!DOCTYPE html><title>List</title><table>";
    for (int i = 0; i < 12000; ++i) {
        page += "<tr><td class=\"c" + std::to_string(i) + "\">caf&eacute; &amp; " +
                std::to_string(i) + "<td><script>if (a<b) x()</script>\xc3\xa9";
    }
    page += "</table>";
    ASSERT_GT(page.size(), size_t{4} * 64 * 1024);
    torv::Parser parser;
    const std::string expected = parser.parse(page).serialize();
    ScratchDirectory scratch;
    const std::string file = scratch.write("table.html", page);
    const auto fromFile = runTool({"format", file});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_TRUE(fromFile.out == expected) << fromFile.out.size() << " " << expected.size();
    EXPECT_TRUE(runTool({"format"}, page).out == expected);
}

// Bytes that are no markup, or not UTF-8, still give a tree; ill-formed UTF-8 reads as U+FFFD.
TEST(ToolStandardTree, BinaryInputGivesATree) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 167 + 13) % 256);
    }
    for (const std::string command : {"tree", "format", "text", "stats"}) {
        const auto run = runTool({command}, binary);
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        EXPECT_FALSE(run.out.empty()) << command;
    }
    const auto tree = runTool({"tree"}, std::string("a\xff\0b", 4));
    EXPECT_NE(tree.out.find("text \"a\xef\xbf\xbd"
                            "b\"\n"),
              std::string::npos)
        << tree.out;
}

// A million nested elements: built, counted and written without recursion.
TEST(ToolStandardTree, MillionDeepDocument) {
    constexpr int kDepth = 1000000;
    std::string nested;
    for (int i = 0; i < kDepth; ++i) {
        nested += "<div>";
    }
    const auto stats = runTool({"stats"}, nested);
    EXPECT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("elements: 1000003\n"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("depth: 1000002\n"), std::string::npos) << stats.out;
    const auto format = runTool({"format"}, nested);
    EXPECT_EQ(format.status, 0) << format.err;
    EXPECT_EQ(format.out.size(), std::string("<html><head></head><body></body></html>").size() +
                                     size_t{kDepth} * std::string("<div></div>").size());
}

} // namespace
