// The html5lib tree-construction suite: every case, scripting off and on unless it names one,
// with its fragment context, its tree printed in the suite's format and compared exactly (parse
// errors are not compared). Runs listed in known_failures.txt ("tree FILE INDEX on|off # why")
// may fail; any other failing run fails the test, and so does a listed run that passes, so that
// the list only shrinks. TORV_HTML5_VERBOSE=1 prints the counts of every file and each
// failing run's trees.
#include "known_failures.h"
#include "round_trip.h"
#include "tree_cases.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>

namespace {

using torv_test::TreeCase;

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
    const torv_test::KnownFailures known = torv_test::readKnownFailures(TORV_KNOWN_FAILURES_FILE);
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
            const std::string name = treeCase.file + " " + std::to_string(treeCase.index) +
                                     (scripting == 1 ? " on" : " off");
            const bool listed = known.contains("tree " + name);
            for (Counts *counts : {&byFolder[folderOf(treeCase.file)], &byFile[treeCase.file],
                                   treeCase.isFragment ? &fragments : &documents,
                                   scripting == 1 ? &scriptingOn : &scriptingOff}) {
                (passed ? counts->passed : counts->failed) += 1;
            }
            if (!passed && !listed) {
                unexpected.push_back(name);
                if (verbose()) {
                    printf("FAIL %s\n#data\n%s\n#expected\n%s#got\n%s\n", name.c_str(),
                           treeCase.data.c_str(), treeCase.expected.c_str(), tree.c_str());
                }
            } else if (passed && listed) {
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
    printf("scripting-off: %d passed, %d failed\n", scriptingOff.passed, scriptingOff.failed);
    printf("scripting-on: %d passed, %d failed\n", scriptingOn.passed, scriptingOn.failed);
    for (const auto &[folder, counts] : byFolder) {
        printf("%s: %d passed, %d failed\n", folder.c_str(), counts.passed, counts.failed);
    }
    for (const std::string &name : nowPassing) {
        ADD_FAILURE() << "tree " << name << " passes now: take it off known_failures.txt";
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

// Every run's tree written out and parsed again gives the same tree, but for the trees that
// round_trip.h leaves out by rule (each rule's count is printed, and with TORV_HTML5_VERBOSE=1
// each run left out): no run needs an exception of its own, and every run a rule leaves out
// does read back differently, so that no rule is broader than the suite needs.
TEST_F(TreeConstruction, SerializedTreeParsesBackTheSame) {
    Counts counts;
    std::map<std::string, int> byRule;
    for (const TreeCase &treeCase : cases_) {
        for (int scripting = 0; scripting <= 1; ++scripting) {
            if (treeCase.scripting >= 0 && treeCase.scripting != scripting) {
                continue;
            }
            torv_test::ParseSetup setup;
            setup.scripting = scripting == 1;
            if (treeCase.isFragment) {
                setup.contextName = treeCase.contextName.c_str();
                setup.contextNamespace = treeCase.contextNamespace;
            }
            const torv_test::RoundTrip result = torv_test::roundTrip(treeCase.data, setup);
            const std::string name = treeCase.file + " " + std::to_string(treeCase.index) +
                                     (scripting == 1 ? " on" : " off");
            switch (result.outcome) {
                case torv_test::RoundTrip::Outcome::kSame:
                    counts.passed += 1;
                    break;
                case torv_test::RoundTrip::Outcome::kExcluded:
                    byRule[result.exclusion] += 1;
                    EXPECT_NE(result.first, result.second)
                        << name << " is left out (" << result.exclusion
                        << ") but reads back the same: the rule is broader than it needs to be";
                    if (verbose()) {
                        printf("left out: %s (%s)\n", name.c_str(), result.exclusion.c_str());
                    }
                    break;
                case torv_test::RoundTrip::Outcome::kDifferent:
                    counts.failed += 1;
                    ADD_FAILURE() << name << " reads back differently\n#data\n"
                                  << treeCase.data << "\n#markup\n"
                                  << result.markup << "\n#first\n"
                                  << result.first << "#second\n"
                                  << result.second;
                    break;
                case torv_test::RoundTrip::Outcome::kOutOfMemory:
                    ADD_FAILURE() << name << ": memory ran short";
                    break;
            }
        }
    }
    for (const auto &[rule, count] : byRule) {
        printf("left out, %s: %d\n", rule.c_str(), count);
    }
    printf("round-trip: %d passed, %d failed\n", counts.passed, counts.failed);
}

} // namespace
