// The command on real documents, when the shared corpus is present.
#include "corpus.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_tool_test::runTool;

// Every corpus file goes through each command, HTML with both HTML builders. An XML document
// that format wrote out formats to the same bytes again; HTML need not, since repaired markup can
// be repaired once more and not every tree a browser builds is one its markup gives again.
TEST(ToolCorpus, EveryCommandTakesEveryFile) {
    const auto files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
    }
    for (const std::string &file : files) {
        const bool xml = file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0;
        const std::vector<std::string> modes =
            xml ? std::vector<std::string>{"--xml"} : std::vector<std::string>{"--html", "--html5"};
        for (const std::string &mode : modes) {
            for (const std::vector<std::string> &args :
                 {std::vector<std::string>{"tree", mode, file},
                  {"stats", mode, file},
                  {"text", mode, file},
                  {"select", ":root", mode, file},
                  {"find", "#text", mode, file}}) {
                const auto run = runTool(args);
                EXPECT_EQ(run.status, 0)
                    << args[0] << " " << mode << " " << file << ": " << run.err;
                EXPECT_FALSE(run.out.empty()) << args[0] << " " << mode << " " << file;
            }
            const auto formatted = runTool({"format", mode, file});
            EXPECT_EQ(formatted.status, 0) << file << ": " << formatted.err;
            const auto again = runTool({"format", mode}, formatted.out);
            EXPECT_EQ(again.status, 0) << file;
            if (xml) {
                EXPECT_TRUE(again.out == formatted.out) << file;
            }
        }
        const auto events = runTool({"events", file});
        EXPECT_EQ(events.status, 0) << file << ": " << events.err;
        EXPECT_FALSE(events.out.empty()) << file;
    }
}

} // namespace
