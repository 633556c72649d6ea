// The torv command end to end: what each command writes, its exit status, and its messages.
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using torv_tool_test::expectOutputs;
using torv_tool_test::expectUsageErrors;
using torv_tool_test::OutputCase;
using torv_tool_test::readFile;
using torv_tool_test::runTool;
using torv_tool_test::ScratchDirectory;
using torv_tool_test::UsageCase;

// Each row holds the arguments, the standard input, the expected standard output and the exit
// status. Rows that build a tree name --html or --xml, because without either an HTML page goes to
// the browser-like builder, whose trees differ; only the events rows go without, since no tree is
// built there. Outputs with NUL bytes need an explicit length, as a plain literal would end at its
// first NUL: "a\nb\0c\0" with length 6 is the two records "a\nb" and "c".
const OutputCase outputCases[] = {
    // tree: type, name, attributes and flags, indented by depth.
    {{"tree", "--html"},
     "<p class=x>Hi</p>",
     "document\n  text \"\"\n  element p class=\"x\" {autoclose}\n  text \"Hi\"\n",
     0},
    {{"tree", "--html"},
     "<b><i>x</b>y</i>z",
     "document\n  text \"\"\n  element b {closed}\n    text \"\"\n    element i\n"
     "      text \"x\"\n      text \"y\"\n  text \"z\"\n",
     0},
    {{"tree", "--xml"},
     "<a><b>x</a>y<c>",
     "document\n  text \"\"\n  element a\n    text \"\"\n    element b\n      text \"x\"\n"
     "    text \"y\"\n    element c\n",
     0},
    {{"tree", "--allow=b", "--html"}, "<b>x</b>", "", 2}, // tree knows no allow-list
    {{"tree", "--html"},
     "<input checked disabled=\"\"><!--\tnote\n-->",
     "document\n  text \"\"\n  element input checked=\"\" disabled=\"\" {autoclose}\n"
     "  text \"\"\n  comment \"\\tnote\\n\"\n",
     0},
    // A backslash escapes nothing in markup: the value ends at the second quote.
    {{"tree", "--html"},
     "<a title=\"x\\\"y\">t\x01\x7f\xc2\xa0\xc3\xa9\xff<b>",
     "document\n  text \"\"\n  element a title=\"x\\\\\" \"y\\\"\"=\"\"\n    text "
     "\"t\\x01\\x7f\\u{00a0}\xc3\xa9\\xff\"\n"
     "    element b\n",
     0},
    {{"tree", "--html"}, "no tags at all", "document\n  text \"no tags at all\"\n", 0},
    // The words of an instruction are set on no node.
    {{"tree", "--xml"},
     "<a></a><?pi x=\"1\"?>",
     "document\n  text \"\"\n  element a\n    text \"\"\n  text \"\"\n",
     0},
    // events: the handlers' names and their quoted strings.
    {{"events"},
     "<a href=\"x\">t</a>",
     "initialize\ntextNew \"\"\nelementBegin \"a\"\nattributeNew \"href\" \"x\"\ntextNew \"t\"\n"
     "elementEnd \"a\"\ndeinitialize\n",
     0},
    {{"events"},
     "<br/> <!-- x -->\r\n<a b>",
     "initialize\ntextNew \"\"\nelementBegin \"br\"\nelementEnd \"br\"\ntextNew \" \"\n"
     "commentNew \" x \"\ntextNew \"\\r\\n\"\nelementBegin \"a\"\nattributeNew \"b\" \"\"\n"
     "deinitialize\n",
     0},
    {{"events"}, "", "initialize\ndeinitialize\n", 0},
    // Without a builder the mode changes nothing, so events takes either and ignores it.
    {{"events", "--xml"},
     "<?x?>",
     "initialize\ntextNew \"\"\nelementBegin \"?x?\"\ndeinitialize\n",
     0},
    {{"--html", "events"},
     "<?x?>",
     "initialize\ntextNew \"\"\nelementBegin \"?x?\"\ndeinitialize\n",
     0},
    // format: the repaired markup with one line break at the end.
    {{"format", "--html"}, "<ul><li>x<li>y</ul>\n", "<ul><li>x<li>y</ul>\n", 0},
    {{"format", "--html"}, "<b><i>x</b>y</i>z", "<b><i>xy</i></b>z\n", 0},
    // The text after the last tag is kept; a line break that ends it is not doubled.
    {{"format", "--html"}, "Hello <b>world</b>!\n", "Hello <b>world</b>!\n", 0},
    {{"format", "--html"}, "hello\n", "hello\n", 0},
    {{"format", "--html"}, "<b>x</b>\n\n", "<b>x</b>\n\n", 0},
    {{"format", "--html"}, "<p>a\n", "<p>a\n", 0},
    {{"format", "--html"}, "<p>a\n<!--c-->", "<p>a\n<!--c-->\n", 0},
    {{"format", "--html"}, "<p>\n", "<p>\n", 0},
    {{"format", "--html"}, "<p>", "<p/>\n", 0},
    {{"format", "--xml"}, "<a><b>x</a>y<c>", "<a><b>x</b>y<c/></a>\n", 0},
    {{"format", "--allow", "b,i", "--html"},
     "<b>x</b><script>y</script>",
     "<b>x</b>&lt;script&gt;y&lt;/script&gt;\n",
     0},
    {{"format", "--allow=", "--html"}, "<b>x</b>", "&lt;b&gt;x&lt;/b&gt;\n", 0},
    {{"format", "--ignore-comments", "--html"}, "<div>a<!--c--></div>", "<div>a</div>\n", 0},
    {{"format", "--ignore-blank-text", "--html"}, "<ul>\n  <li>x\n</ul>", "<ul><li>x\n</ul>\n", 0},
    {{"format", "--ignore-text", "--html"}, "<p>a<b>x</b><!--c-->", "<p/><b/><!--c-->\n", 0},
    {{"format", "--ignore-elements", "--html"}, "<p>a <b>x</b><!--c--></p>", "a x<!--c-->\n", 0},
    {{"format", "--html"}, "plain text", "plain text\n", 0},
    // find: every match written out, one per line; status 1 without a match.
    {{"find", "a", "--html"},
     "<p><a href=1>x</a><A>y</A></p>",
     "<a href=\"1\">x</a>\n<A>y</A>\n",
     0},
    {{"find", "div", "--html"},
     "<div><div>x</div></div>",
     "<div><div>x</div></div>\n<div>x</div>\n",
     0},
    {{"find", "#comment", "--xml"}, "<a><!--c--></a>", "<!--c-->\n", 0},
    {{"find", "table", "--html"}, "<p>x</p>", "", 1},
    {{"--html", "find", "--", "-a"}, "<-a>x</-a>", "<-a>x</-a>\n", 0},
    // One match per line: the line breaks and backslashes inside a match are escaped.
    {{"find", "p", "--xml"},
     "<p>a\nb</p><p t=\"\r\\\">c\\n</p>",
     "<p>a\\nb</p>\n<p t=\"\\r\\\\\">c\\\\n</p>\n",
     0},
    // -0: each match as it is, followed by a NUL byte.
    {{"find", "-0", "p", "--xml"},
     "<p>a\nb</p><p t=\"\r\\\">c\\n</p>",
     std::string("<p>a\nb</p>\0<p t=\"\r\\\">c\\n</p>\0", 29),
     0},
    {{"find", "--null", "#text", "--html"}, "<a>x\n<b>", std::string("\0x\n\0", 4), 0},
    // text: the text nodes joined, references decoded by the builder's rules, a line break added.
    {{"text", "--html"},
     "<h1>Fish &amp; chips</h1><!--c--><p title=\"&lt;\">caf&eacute; &copy 2024</p>",
     "Fish & chipscaf\u00e9 \u00a9 2024\n",
     0},
    {{"text", "--xml"}, "<r>&lt;&eacute;&#65;<a>b\n</a></r>", "<&eacute;Ab\n", 0},
    // No text at all is one empty line, as the help promises.
    {{"text", "--html"}, "<br/><!--only a comment-->", "\n", 0},
    {{"text", "--xml"}, "<r><e/><!--c--></r>", "\n", 0},
    {{"text", "--xml"}, "", "\n", 0},
    {{"text", "--xml"}, "<r>a\n</r>", "a\n", 0},
    {{"text", "--ignore-text", "--html"}, "<p>x", "", 2}, // text has no builder options
    // select: the elements a CSS selector matches, as markup, text or an attribute's value.
    {{"select", "li.on", "--xml"},
     "<ul><li class='on'>a</li><li>b</li><li class='x on'>c</li></ul>",
     "<li class=\"on\">a</li>\n<li class=\"x on\">c</li>\n",
     0},
    {{"select", "div p, div > p", "--xml"},
     "<div><p>a<p>b</p></p></div>",
     "<p>a<p>b</p></p>\n<p>b</p>\n",
     0},
    {{"select", "b", "--text", "--html"},
     "<b>Fish &amp; chips</b><b>caf&eacute;</b>",
     "Fish & chips\ncaf\u00e9\n",
     0},
    {{"select", "a", "--attribute", "href", "--html"},
     "<a href=\"/x?a=1&amp;b=2\">x</a><a>y</a><a href=\"&copy=2&copy;\">z</a>",
     "/x?a=1&b=2\n&copy=2\u00a9\n",
     0},
    {{"select", "r", "--xml", "--attribute=t"}, "<r t=\"&eacute;&amp;\"/>", "&eacute;&\n", 0},
    {{"select", "[t='&']", "--xml"}, "<r t=\"&amp;\"/>", "<r t=\"&amp;\"/>\n", 0},
    {{"select", "table", "--html"}, "<p>x</p>", "", 1},
    {{"select", "a", "--attribute", "href", "--html"},
     "<a>x</a>",
     "",
     1}, // matched, nothing written
    {{"select", "p", "--xml"},
     "<p>a\nb</p><p t=\"\\\">c</p>",
     "<p>a\\nb</p>\n<p t=\"\\\\\">c</p>\n",
     0},
    {{"select", "-0", "p", "--text", "--xml"},
     "<p>a\nb</p><p>c</p>",
     std::string("a\nb\0c\0", 6),
     0},
    {{"--xml", "select", "--", "-x"}, "<-x>1</-x>", "<-x>1</-x>\n", 0},
    // Options stand before or after the command, and before or after its arguments.
    {{"--xml", "tree"},
     "<a><b>x</a>y",
     "document\n  text \"\"\n  element a\n    text \"\"\n"
     "    element b\n      text \"x\"\n    text \"y\"\n",
     0},
    {{"--ignore-text", "format", "--allow", "p", "--html"}, "<p>a<b>x", "<p/>&lt;b/&gt;\n", 0},
    {{"-0", "find", "--xml", "b"}, "<a><b>x</b>", std::string("<b>x</b>\0", 9), 0},
    {{"--html", "--", "find", "-0"}, "<-0>", "<-0/>\n", 0},
};

// Standard error is shown when a status differs but is not compared, so a row with status 2 proves
// the refusal and the empty output, not the wording of the message.
TEST(Tool, WritesWhatEachCommandShows) {
    expectOutputs(outputCases);
}

// How the numbers come about: the page has 35 bytes, the elements p and b, and the attributes
// class, id and n. The four texts are the empty one before p, "a", the empty one between the
// comment and b, and "y", because this builder keeps a text node before each tag or comment even
// when it is empty. The depth is 1 because p is closed automatically and b becomes its sibling,
// not its child.
TEST(Tool, StatsCountsTheTreeAndTimesTheParse) {
    const auto run = runTool({"stats", "--html"}, "<p class=x>a<!--c--><b id=1 n>y</b>");
    EXPECT_EQ(run.status, 0) << run.err;
    // The parse time changes from run to run, so only its form is fixed: digits, a point and three
    // decimals. FullMatch must cover the whole output, so a missing or an extra line fails as
    // well.
    EXPECT_TRUE(testing::internal::RE::FullMatch(
        run.out, "bytes: 35\nelements: 2\nattributes: 3\ntexts: 4\ncomments: 1\ndepth: 1\n"
                 "parse time: [0-9]+\\.[0-9][0-9][0-9] ms\n"))
        << run.out;
}

// The hint at the end of a message names the command even when the bad option stands before it:
// "--frob tree" points to 'torv tree --help', while "--frob" alone points to 'torv --help'. Two
// options that exclude each other are named in the order given, and repeating --xml is no error by
// itself. In the row with "-o", out.html is taken as the option's value, which leaves page.html in
// the command's place. Selector offsets count from 0: in ":is(a, )" the closing parenthesis is at
// 7, and "p >" ends at 3.
const UsageCase usageCases[] = {
    {{}, "missing command (see 'torv --help')"},
    {{"frobnicate"}, "unknown command 'frobnicate' (see 'torv --help')"},
    {{"--frob"}, "unknown option '--frob' (see 'torv --help')"},
    {{"help", "frob"}, "unknown command 'frob' (see 'torv --help')"},
    {{"tree", "--frob"}, "unknown option '--frob' (see 'torv tree --help')"},
    {{"events", "--allow", "b"}, "unknown option '--allow' (see 'torv events --help')"},
    {{"tree", "-0"}, "unknown option '-0' (see 'torv tree --help')"},
    {{"--frob", "tree"}, "unknown option '--frob' (see 'torv tree --help')"},
    {{"--allow", "b", "stats"}, "unknown option '--allow' (see 'torv stats --help')"},
    {{"--html"}, "missing command (see 'torv --help')"},
    {{"-o", "out.html", "page.html"}, "unknown command 'page.html' (see 'torv --help')"},
    {{"tree", "--html", "--xml"},
     "options '--html' and '--xml' exclude each other (see 'torv tree --help')"},
    {{"--xml", "format", "--html"},
     "options '--xml' and '--html' exclude each other (see 'torv format --help')"},
    {{"events", "--xml", "x.html", "--html"},
     "options '--xml' and '--html' exclude each other (see 'torv events --help')"},
    {{"--xml", "format", "--xml", "--ignore-text"},
     "option '--ignore-text' works only in HTML mode (see 'torv format --help')"},
    {{"stats", "--allow", "b"}, "unknown option '--allow' (see 'torv stats --help')"},
    {{"format", "--allow"}, "option '--allow' needs a value (see 'torv format --help')"},
    {{"format", "--xml", "--ignore-text"},
     "option '--ignore-text' works only in HTML mode (see 'torv format --help')"},
    {{"format", "--allow=a", "--xml"},
     "option '--allow' works only in HTML mode (see 'torv format --help')"},
    {{"find"}, "missing the NAME to find (see 'torv find --help')"},
    {{"find", "a", "x.html", "y.html"}, "unexpected argument 'y.html' (see 'torv find --help')"},
    {{"tree", "a.html", "b.html"}, "unexpected argument 'b.html' (see 'torv tree --help')"},
    {{"select"}, "missing the SELECTOR to match (see 'torv select --help')"},
    {{"select", ":is(a, )"}, "invalid selector: unexpected ')' at offset 7"},
    {{"select", "p >", "--xml"}, "invalid selector: unexpected end of selector at offset 3"},
    {{"select", "a", "--text", "--attribute", "href"},
     "options '--text' and '--attribute' exclude each other (see 'torv select --help')"},
    {{"select", "a", "--attribute"},
     "option '--attribute' needs a value (see 'torv select --help')"},
    {{"select", "a", "--attribute="},
     "option '--attribute' needs a name (see 'torv select --help')"},
    {{"select", "a", "--allow", "b"}, "unknown option '--allow' (see 'torv select --help')"},
    {{"select", "a", "x.html", "y.html"},
     "unexpected argument 'y.html' (see 'torv select --help')"},
    {{"find", "a", "--text"}, "unknown option '--text' (see 'torv find --help')"},
    {{"tree", "-o"}, "option '-o' needs a value (see 'torv tree --help')"},
    {{"tree", "--output="}, "option '--output=' needs a file name (see 'torv tree --help')"},
};

// Status 2 keeps a refused call apart from status 1, which find and select give when they have
// nothing to write. A script can therefore tell "no match" from "wrong call".
TEST(Tool, UsageErrorsGiveOneLineAndStatusTwo) {
    expectUsageErrors(usageCases);
}

TEST(Tool, HelpForTheToolAndEachCommand) {
    const auto tool = runTool({"--help"});
    EXPECT_EQ(tool.status, 0);
    // rfind with position 0 can only match at the very start, so this is a prefix test; any other
    // place gives npos.
    EXPECT_EQ(tool.out.rfind("Usage: torv COMMAND", 0), 0u) << tool.out;
    EXPECT_EQ(runTool({"help"}).out, tool.out);
    for (const std::string command :
         {"tree", "events", "format", "find", "stats", "text", "select"}) {
        // No file x.html is created here, so the help has to come without the input being opened.
        const auto run = runTool({command, "x.html", "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.out.rfind("Usage: torv " + command, 0), 0u) << run.out;
        EXPECT_EQ(runTool({"help", command}).out, run.out);
        // Help wins wherever it stands, over other options too.
        EXPECT_EQ(runTool({"--help", command}).out, run.out);
        // The unknown option alone would be a usage error with status 2; asking for help takes
        // precedence over it.
        EXPECT_EQ(runTool({command, "--frob", "-h"}).out, run.out);
    }
    // The option takes x.html as its value, so no command is left and the general help is shown.
    EXPECT_EQ(runTool({"-o", "x.html", "--help"}).out, tool.out);
    EXPECT_EQ(runTool({"tree", "--", "--help"}).status, 2); // a file named --help
}

TEST(Tool, Version) {
    // The first element spells out its type so that the element type of the list can be deduced;
    // the bare braces after it are converted to that type.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--version"}, {"-V"}, {"tree", "--version"}}) {
        const auto run = runTool(args);
        EXPECT_EQ(run.status, 0) << args[0];
        // TORV_VERSION is a string literal that the compiler joins with its neighbours, so the
        // expected line follows the version this test is built with.
        EXPECT_EQ(run.out, "torv " TORV_VERSION "\n");
    }
}

// The escaped lines and the NUL-terminated records carry the same matches: undoing the escapes
// of each line gives each record back, whatever backslashes and line breaks the markup holds.
TEST(Tool, FindLinesAndNulRecordsHoldTheSameMatches) {
    // The page mixes real line breaks with a backslash followed by the letter n or r, the pairs
    // that a careless escape would confuse. A real line break is written as \n, while a backslash
    // and an n in the markup are written as \\n.
    const std::string page = "<div>a\r\n<pre>x\\ny\\\nz</pre>\\</div>\n<pre t='\n\\\\'>\\r</pre>"
                             "<!--\n\\-->";
    for (const std::string name : {"div", "pre", "#text", "#comment"}) {
        const auto lines = runTool({"find", name, "--xml"}, page);
        const auto records = runTool({"find", name, "--xml", "-0"}, page);
        // Without a match both runs would write nothing and the comparison below would pass on two
        // empty strings; status 0 proves that there was something to compare.
        ASSERT_EQ(lines.status, 0) << name;
        ASSERT_EQ(records.status, 0) << name;
        std::string unescaped;
        for (size_t i = 0; i < lines.out.size(); ++i) {
            const char c = lines.out[i];
            // Both characters of an escape are consumed together, so the second backslash of a
            // pair cannot start another escape. For \\n the pair gives one backslash and the n is
            // then copied as it is; for \n the result is a line break.
            if (c == '\\' && i + 1 < lines.out.size()) {
                const char next = lines.out[++i];
                unescaped += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
            } else {
                // A line break that is not escaped can only be the end of a match, so it becomes
                // the NUL byte that ends a record in the -0 output.
                unescaped += c == '\n' ? '\0' : c;
            }
        }
        EXPECT_EQ(unescaped, records.out) << name;
    }
}

TEST(Tool, ReadsANamedFileOrStandardInputAlike) {
    ScratchDirectory scratch;
    std::string page;
    for (int i = 0; i < 20000; ++i) { // several read pieces, cut inside tags and texts
        page += "<li class=\"item-" + std::to_string(i) + "\">entry " + std::to_string(i);
    }
    const std::string file = scratch.write("list.html", page);
    // The three ways to give the input are a file name, "-" and no argument at all. Their outputs
    // are compared with each other, not with a fixed text.
    const auto fromFile = runTool({"format", file});
    const auto fromDash = runTool({"format", "-"}, page);
    const auto fromNothing = runTool({"format"}, page);
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out, fromDash.out);
    EXPECT_EQ(fromFile.out, fromNothing.out);
    // The count shows that no piece is lost or read twice: each entry has 24 fixed characters and
    // its number twice, 657780 bytes in all. The line break after the number keeps a longer number
    // with the same first digits from passing.
    EXPECT_EQ(runTool({"stats", file}).out.rfind("bytes: " + std::to_string(page.size()) + "\n", 0),
              0u);
}

TEST(Tool, InputThatCannotBeOpenedIsNamed) {
    ScratchDirectory scratch;
    const std::string missing = scratch.path("missing.html");
    const auto run = runTool({"tree", missing});
    EXPECT_EQ(run.status, 2);
    // The reason after the colon is the system's own text for the error, so it depends on the
    // platform's wording.
    EXPECT_EQ(run.err, "torv: cannot open '" + missing + "': No such file or directory\n");
    EXPECT_EQ(run.out, "");

    // An empty name gives the scratch directory itself with a slash at the end. On Linux a
    // directory can be opened for reading and fails only when read, so a successful open is not
    // enough to accept an input.
    const auto directory = runTool({"format", scratch.path("")});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "torv: cannot open '" + scratch.path("") + "': Is a directory\n");
}

TEST(Tool, OutputFileReceivesEverythingOrNothing) {
    ScratchDirectory scratch;
    const std::string input = scratch.write("in.html", "<p>a<p>b");
    const std::string output = scratch.path("out.html");

    const auto written = runTool({"format", "--html", input, "-o", output});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(readFile(output), "<p>a<p>b\n");
    // In XML mode the second p nests in the first, so the result differs from the one before. That
    // proves the file was really rewritten and that -o also works ahead of the command.
    const auto optionFirst = runTool({"-o", output, "--xml", "format", input});
    EXPECT_EQ(optionFirst.status, 0) << optionFirst.err;
    EXPECT_EQ(readFile(output), "<p>a<p>b</p></p>\n");
    // This brings back the HTML result, the known content that the failing run below must leave
    // untouched.
    EXPECT_EQ(runTool({"--output=" + output, "format", "--html", input}).status, 0);
    EXPECT_EQ(readFile(output), "<p>a<p>b\n");

    // A failing run leaves the earlier output as it was and no temporary file behind.
    const auto failed =
        runTool({"format", "--html", scratch.path("missing.html"), "--output", output});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(readFile(output), "<p>a<p>b\n");
    // The list is sorted and complete, so a leftover temporary file under whatever name would show
    // up here.
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"in.html", "out.html"}));

    // find without a match still writes its (empty) output.
    EXPECT_EQ(runTool({"find", "b", input, "-o", output}).status, 1);
    // Status 1 means that nothing matched, which is a valid result: the earlier content is
    // replaced by nothing, whereas the run with status 2 above kept it.
    EXPECT_EQ(readFile(output), "");
}

TEST(Tool, OutputThatCannotBeOpenedIsNamedBeforeAnyWork) {
    ScratchDirectory scratch;
    const std::string input = scratch.write("in.html", "<p>");
    // The directory "none" does not exist, and the tool is expected to report that, not to create
    // it.
    const std::string nowhere = scratch.path("none/out.html");
    const auto run = runTool({"tree", input, "-o", nowhere});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "torv: cannot open '" + nowhere + "': No such file or directory\n");
    // The refused run must leave the directory as it was, with neither an output nor a temporary
    // file added.
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"in.html"});

    const auto directory = runTool({"tree", input, "-o", scratch.path("")});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "torv: cannot open '" + scratch.path("") + "': Is a directory\n");
}

// Output that cannot be written, whether the first write or the final flush fails, ends the run
// with status 2 and one line naming the reason.
TEST(Tool, OutputThatCannotBeWrittenIsReported) {
    // /dev/full is a Linux device on which every write fails with "No space left on device".
    // Systems without it skip the test.
    struct stat status {};
    if (stat("/dev/full", &status) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    ScratchDirectory scratch;
    const std::string small = scratch.write("small.html", "<p>hello</p>");
    // The two sizes reach the error in different places. The few bytes of the small page can wait
    // in a buffer until the final flush, while more than 1 MiB of text is meant to force a write
    // during the run.
    const std::string large = scratch.write("large.html", std::string(1 << 20, 'x') + "<p>");
    for (const std::string command : {"format", "tree", "find"}) {
        for (const std::string &input : {small, large}) {
            std::vector<std::string> args{command, input, "-o", "/dev/full"};
            if (command == "find") {
                // find needs a NAME right after the command. Both pages contain text, so #text
                // gives it something to write; without a match there would be no output that could
                // fail.
                args.insert(args.begin() + 1, "#text");
            }
            const auto run = runTool(args);
            EXPECT_EQ(run.status, 2) << command << " " << input;
            EXPECT_EQ(run.err, "torv: cannot write '/dev/full': No space left on device\n")
                << command << " " << input;
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(Tool, OutputMayReplaceItsOwnInputAndKeepsItsMode) {
    ScratchDirectory scratch;
    const std::string page = scratch.write("page.html", "<b><i>x</b></i>");
    // The mode 0640 is neither the 0644 that a new file usually gets under the common umask 022
    // nor the 0600 of a file made by mkstemp, so finding it afterwards shows that it was carried
    // over.
    ASSERT_EQ(chmod(page.c_str(), 0640), 0);
    const auto run = runTool({"format", "--html", "-o", page, page});
    EXPECT_EQ(run.status, 0) << run.err;
    // The repaired order of the end tags proves that the file was rewritten. It also proves that
    // the input was read before its content was replaced; truncating the file first would have
    // lost the page.
    EXPECT_EQ(readFile(page), "<b><i>x</i></b>\n");
    struct stat status {};
    ASSERT_EQ(stat(page.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode, which leaves the permissions alone.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"page.html"});
}

// A device cannot be treated like a regular file that a finished copy replaces: the bytes have to
// go to the device itself, and so its write error reaches the user.
TEST(Tool, OutputToADeviceIsWrittenDirectly) {
    EXPECT_EQ(runTool({"tree", "-o", "/dev/null"}, "<p>").status, 0);
    const auto full = runTool({"format", "-o", "/dev/full"}, "<p>");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "torv: cannot write '/dev/full': No space left on device\n");
}

// A million nested elements: the tool walks, counts and writes them without recursion.
TEST(Tool, MillionDeepDocument) {
    constexpr int kDepth = 1000000;
    std::string nested;
    for (int i = 0; i < kDepth; ++i) {
        nested += "<a>";
    }
    // The document node is not counted as a level: the outermost a has depth 1 and the innermost
    // 1000000. In this mode a is not closed automatically, so each one nests in the one before.
    const auto stats = runTool({"stats", "--html"}, nested);
    EXPECT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("elements: 1000000\n"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("depth: 1000000\n"), std::string::npos) << stats.out;

    // The innermost element is empty and is written as one tag, so there are 999999 start tags,
    // one <a/> and 999999 end tags. With a depth of 3 this would be <a><a><a/></a></a>.
    std::string expected;
    for (int i = 1; i < kDepth; ++i) {
        expected += "<a>";
    }
    expected += "<a/>";
    for (int i = 1; i < kDepth; ++i) {
        expected += "</a>";
    }
    const auto format = runTool({"format", "--xml"}, nested);
    EXPECT_EQ(format.status, 0) << format.err;
    // A plain comparison is used because EXPECT_EQ would print both strings of about 7 MB on
    // failure; the size is enough to start from.
    EXPECT_TRUE(format.out == expected + "\n") << format.out.size();

    // Each "<a>" takes 3 bytes, so this keeps the first 100000 elements. Deep lines stop at 80
    // spaces and state their depth instead; at two spaces a level, the indentation alone would
    // come to about 10 GB for this input.
    const auto tree = runTool({"tree", "--html"}, nested.substr(0, 3 * 100000));
    EXPECT_EQ(tree.status, 0) << tree.err;
    const std::string lastLine = std::string(80, ' ') + "[depth 100000] element a\n";
    // The sizes are unsigned, so with a shorter output the subtraction below would wrap around and
    // substr would throw instead of reporting a failed check.
    ASSERT_GE(tree.out.size(), lastLine.size());
    EXPECT_EQ(tree.out.substr(tree.out.size() - lastLine.size()), lastLine);
}

} // namespace
