// torv rewrite and torv select --stream, run as a user runs them; and the rewrite of the
// corpus pages that changes only the tags it is asked to.
#include "corpus.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_tool_test::runTool;

const std::string kPage =
    "<!doctype html><p>Hi <a href=\"http://x\">x</a> <a href=/y>y</a><ul><li>one<li>two &amp; "
    "more</ul><img src=a.png><script>a<b</script>";

TEST(RewriteCommand, AppliesEachActionInOrderAndLeavesTheRestAsItWas) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case kCases[] = {
        {{"rewrite", "--set-attribute", "a[href^=\"http\"]", "rel", "noopener"},
         "<!doctype html><p>Hi <a href=\"http://x\" rel=\"noopener\">x</a> <a href=/y>y</a><ul>"
         "<li>one<li>two &amp; more</ul><img src=a.png><script>a<b</script>"},
        {{"rewrite", "--remove", "script", "--append", "li", "!", "--before", "img", "<hr>",
          "--replace-text", "p", "<new>"},
         "<!doctype html><p>&lt;new&gt;<ul><li>one!<li>two &amp; more!</ul><hr><img src=a.png>"},
        {{"rewrite", "--unwrap", "a", "--remove-attribute", "img", "src", "--rename", "ul", "ol"},
         "<!doctype html><p>Hi x y<ol><li>one<li>two &amp; more</ol><img><script>a<b</script>"},
        {{"rewrite"}, kPage},
    };
    for (const Case &test : kCases) {
        const torv_tool_test::ToolRun run = runTool(test.args, kPage);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, test.out);
    }
}

TEST(RewriteCommand, RefusesWhatItCannotDoBeforeReadingAnything) {
    const std::vector<std::string> kRefused[] = {
        {"rewrite", "--remove", "li:last-child"}, {"rewrite", "--set-attribute", "a", "rel"},
        {"rewrite", "--xml", "--remove", "a"},    {"rewrite", "--frobnicate"},
        {"select", "--stream", "p:has(a)"},
    };
    for (const std::vector<std::string> &args : kRefused) {
        const torv_tool_test::ToolRun run = runTool(args, kPage);
        EXPECT_EQ(run.status, 2) << args[1];
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("torv: "), std::string::npos);
    }
    const torv_tool_test::ToolRun run = runTool({"rewrite", "--remove", "li:last-child"});
    EXPECT_NE(run.err.find("':last-child' at offset 2"), std::string::npos) << run.err;
}

TEST(SelectStream, PrintsMatchesAsMarkupTextOrAttributeWithoutATree) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const Case kCases[] = {
        {{"select", "--stream", "li"}, "<li>one\n<li>two &amp; more\n", 0},
        {{"select", "--stream", "--text", "ul"}, "onetwo & more\n", 0},
        {{"select", "--stream", "--attribute", "href", "a"}, "http://x\n/y\n", 0},
        {{"select", "--stream", "-0", "img"}, std::string("<img src=a.png>\0", 16), 0},
        {{"select", "--stream", "table"}, "", 1},
    };
    for (const Case &test : kCases) {
        const torv_tool_test::ToolRun run = runTool(test.args, kPage);
        EXPECT_EQ(run.status, test.status) << run.err;
        EXPECT_EQ(run.out, test.out);
    }
}

// The command reads 64 KiB pieces: a match whose start tag begins in one piece and ends in the
// next, with no match open before it, is still written whole.
TEST(SelectStream, WritesAMatchWhoseStartTagCrossesAPiece) {
    const std::string page = std::string(65530, 'x') + "<p class=abcdef>y</p>";
    const torv_tool_test::ToolRun run = runTool({"select", "--stream", "p"}, page);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "<p class=abcdef>y</p>\n");
}

// The attribute task on the corpus pages: the output is the page with each matching start tag
// replaced by the same tag with rel="noopener", and nothing else changed.
TEST(RewriteCommand, ChangesOnlyTheMatchingTagsOfTheCorpusPages) {
    const std::vector<std::string> pages = torv_test::corpusFiles(".html");
    if (pages.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason(".html");
    }
    for (const std::string &path : pages) {
        const std::string page = torv_test::readFile(path);
        const torv_tool_test::ToolRun run =
            runTool({"rewrite", "--set-attribute", "a[href^=\"http\"]", "rel", "noopener", path});
        ASSERT_EQ(run.status, 0) << run.err;
        const torv_tool_test::ToolRun starts =
            runTool({"select", "--stream", "--attribute", "href", "a[href^=\"http\"]", path});
        size_t in = 0;
        size_t out = 0;
        size_t changed = 0;
        while (in < page.size()) {
            if (out < run.out.size() && page[in] == run.out[out]) {
                ++in;
                ++out;
                continue;
            }
            // A difference: it must be a rewritten a start tag, which ends where the input's does.
            const size_t tagStart = page.rfind('<', in);
            ASSERT_NE(tagStart, std::string::npos);
            ASSERT_EQ(page.compare(tagStart, 2, "<a"), 0) << path << " at " << in;
            const size_t inEnd = page.find('>', in);
            const size_t outEnd = run.out.find('>', out);
            ASSERT_NE(run.out.substr(out - (in - tagStart), outEnd - out + (in - tagStart))
                          .find("rel=\"noopener\""),
                      std::string::npos)
                << path << " at " << in;
            in = inEnd + 1;
            out = outEnd + 1;
            ++changed;
        }
        EXPECT_EQ(out, run.out.size()) << path;
        // As many changed tags as matches (none of the corpus's outside links has a rel).
        size_t matches = 0;
        for (char c : starts.out) {
            matches += c == '\n' ? 1 : 0;
        }
        EXPECT_EQ(changed, matches) << path;
    }
}

} // namespace
