// The html5lib tree-construction suite: every case, scripting off and on unless it names one,
// with its fragment context, its tree printed in the suite's format and compared exactly (parse
// errors are not compared). Runs listed in known_failures.txt ("tree FILE INDEX on|off # why")
// may fail; any other failing run fails the test, and listed runs that pass are reported so
// that the list can shrink. TORV_HTML5_VERBOSE=1 prints the counts of every file and each
// failing run's trees.
#include "tree_cases.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using torv_test::TreeCase;

using RunKey = std::tuple<std::string, int, bool>; // file, case index, scripting

std::set<RunKey> knownFailures() {
    std::set<RunKey> known;
    std::ifstream in(TORV_KNOWN_FAILURES_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string file;
        int index = -1;
        std::string scripting;
        if (words >> kind >> file >> index >> scripting && kind == "tree") {
            known.emplace(file, index, scripting == "on");
        }
    }
    return known;
}

bool verbose() {
    const char *value = getenv("TORV_HTML5_VERBOSE");
    return value != nullptr && *value != '\0' && *value != '0';
}

std::string folderOf(const std::string &file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "tree-construction"
                                      : "tree-construction/" + file.substr(0, slash);
}

struct Counts {
    int passed = 0;
    int failed = 0;
};

class TreeConstruction : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = torv_test::html5libTestsFolder();
        if (folder_.empty()) {
            GTEST_SKIP() << "no html5lib-tests beside the checkout (" TORV_HTML5LIB_TESTS_DIR
                            "); the tree-construction suite is skipped";
        }
        cases_ = torv_test::readTreeCases(folder_);
    }

    std::string folder_;
    std::vector<TreeCase> cases_;
};

TEST_F(TreeConstruction, EveryRunGivesTheExpectedTree) {
    const std::set<RunKey> known = knownFailures();
    std::map<std::string, Counts> byFolder;
    std::map<std::string, Counts> byFile;
    Counts documents;
    Counts fragments;
    Counts scriptingOff;
    Counts scriptingOn;
    std::vector<std::string> unexpected;
    std::vector<std::string> nowPassing;
    for (const TreeCase &treeCase : cases_) {
        for (int scripting = 0; scripting <= 1; ++scripting) {
            if (treeCase.scripting >= 0 && treeCase.scripting != scripting) {
                continue;
            }
            const std::string tree = torv_test::parseToHtml5libFormat(treeCase, scripting == 1);
            const bool passed = tree == treeCase.expected;
            const RunKey key{treeCase.file, treeCase.index, scripting == 1};
            const std::string name = treeCase.file + " " + std::to_string(treeCase.index) +
                                     (scripting == 1 ? " on" : " off");
            for (Counts *counts : {&byFolder[folderOf(treeCase.file)], &byFile[treeCase.file],
                                   treeCase.isFragment ? &fragments : &documents,
                                   scripting == 1 ? &scriptingOn : &scriptingOff}) {
                (passed ? counts->passed : counts->failed) += 1;
            }
            if (!passed && known.count(key) == 0) {
                unexpected.push_back(name);
                if (verbose()) {
                    printf("FAIL %s\n#data\n%s\n#expected\n%s#got\n%s\n", name.c_str(),
                           treeCase.data.c_str(), treeCase.expected.c_str(), tree.c_str());
                }
            } else if (passed && known.count(key) != 0) {
                nowPassing.push_back(name);
            }
        }
    }
    if (verbose()) {
        for (const auto &[file, counts] : byFile) {
            printf("%s: %d passed, %d failed\n", file.c_str(), counts.passed, counts.failed);
        }
    }
    printf("documents: %d passed, %d failed\n", documents.passed, documents.failed);
    printf("fragments: %d passed, %d failed\n", fragments.passed, fragments.failed);
    printf("scripting off: %d passed, %d failed\n", scriptingOff.passed, scriptingOff.failed);
    printf("scripting on: %d passed, %d failed\n", scriptingOn.passed, scriptingOn.failed);
    for (const auto &[folder, counts] : byFolder) {
        printf("%s: %d passed, %d failed\n", folder.c_str(), counts.passed, counts.failed);
    }
    for (const std::string &name : nowPassing) {
        printf("listed in known_failures.txt but passes now: tree %s\n", name.c_str());
    }
    for (const std::string &name : unexpected) {
        ADD_FAILURE() << "tree " << name << " fails and is not in known_failures.txt";
    }
}

// Pieces split anywhere give the tree of one call: every case split at every byte, and at
// random points.
TEST_F(TreeConstruction, ChunkedFeedGivesTheTreeOfOneCall) {
    std::mt19937 random(21);
    for (const TreeCase &treeCase : cases_) {
        const bool scripting = treeCase.scripting == 1;
        const std::string whole = torv_test::parseToHtml5libFormat(treeCase, scripting);
        EXPECT_EQ(torv_test::parseToHtml5libFormat(treeCase, scripting, {1}), whole)
            << treeCase.file << " " << treeCase.index << " byte by byte";
        for (size_t split = 1; split < treeCase.data.size(); ++split) {
            const std::string tree = torv_test::parseToHtml5libFormat(
                treeCase, scripting, {split, treeCase.data.size()});
            if (tree != whole) {
                ADD_FAILURE() << treeCase.file << " " << treeCase.index << " split at " << split;
                break;
            }
        }
        std::vector<size_t> pieces;
        for (int piece = 0; piece < 8; ++piece) {
            pieces.push_back(1 + random() % 7);
        }
        EXPECT_EQ(torv_test::parseToHtml5libFormat(treeCase, scripting, pieces), whole)
            << treeCase.file << " " << treeCase.index << " in random pieces";
    }
}

} // namespace
