// torv tree --html5lib-format against cases of the html5lib tree-construction tests beside the
// checkout: the command, given each case's input, fragment context as the suite writes it and
// scripting flag, prints the suite's expected tree. Skipped without the suite.
#include "tool_runner.h"
#include "tree_cases.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace {

using torv_tool_test::runTool;

// The context as the suite writes it: "td", "svg path", "math mi".
std::string contextArgument(const torv_test::TreeCase &treeCase) {
    switch (treeCase.contextNamespace) {
        case DOM_NAMESPACE_SVG:
            return "svg " + treeCase.contextName;
        case DOM_NAMESPACE_MATHML:
            return "math " + treeCase.contextName;
        default:
            return treeCase.contextName;
    }
}

TEST(ToolHtml5libFormat, PrintsTheTreesTheSuiteExpects) {
    const std::string suite = torv_test::html5libTestsFolder();
    if (suite.empty()) {
        GTEST_SKIP() << "no html5lib-tests beside the checkout";
    }
    // Documents, fragments in HTML, SVG and MathML contexts, templates and both scripting flags.
    const std::set<std::string> files{"tests1.dat",           "tests_innerHTML_1.dat",
                                      "foreign-fragment.dat", "template.dat",
                                      "noscript01.dat",       "svg.dat"};
    size_t runs = 0;
    for (const torv_test::TreeCase &treeCase : torv_test::readTreeCases(suite)) {
        if (files.count(treeCase.file) == 0) {
            continue;
        }
        for (const bool scripting : {false, true}) {
            if (treeCase.scripting != -1 && treeCase.scripting != int(scripting)) {
                continue;
            }
            std::vector<std::string> args{"tree", "--html5lib-format"};
            if (treeCase.isFragment) {
                args.push_back("--fragment=" + contextArgument(treeCase));
            }
            if (scripting) {
                args.push_back("--scripting");
            }
            const auto run = runTool(args, treeCase.data);
            EXPECT_EQ(run.status, 0) << treeCase.file << " " << treeCase.index << ": " << run.err;
            EXPECT_EQ(run.out, treeCase.expected)
                << treeCase.file << " " << treeCase.index << (scripting ? " on" : " off");
            ++runs;
        }
    }
    EXPECT_GT(runs, size_t{500});
}

} // namespace
