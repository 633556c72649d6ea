// The command on real documents, when the shared corpus is present.
#include "corpus.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_tool_test::runTool;

// Every corpus file goes through each command. An XML document that format wrote out formats to
// the same bytes again; HTML need not, since repaired markup can be repaired once more.
TEST(ToolCorpus, EveryCommandTakesEveryFile) {
    const auto files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
    }
    for (const std::string &file : files) {
        const bool xml = file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0;
        const std::string mode = xml ? "--xml" : "--html";
        for (const std::vector<std::string> &args : {std::vector<std::string>{"tree", mode, file},
                                                     {"stats", mode, file},
                                                     {"events", mode, file},
                                                     {"text", mode, file},
                                                     {"select", ":root", mode, file}}) {
            const auto run = runTool(args);
            EXPECT_EQ(run.status, 0) << args[0] << " " << file << ": " << run.err;
            EXPECT_FALSE(run.out.empty()) << args[0] << " " << file;
        }
        const auto formatted = runTool({"format", mode, file});
        EXPECT_EQ(formatted.status, 0) << file << ": " << formatted.err;
        const auto again = runTool({"format", mode}, formatted.out);
        EXPECT_EQ(again.status, 0) << file;
        if (xml) {
            EXPECT_TRUE(again.out == formatted.out) << file;
        }
    }
}

} // namespace
