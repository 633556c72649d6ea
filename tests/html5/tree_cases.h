// The cases of the html5lib tree-construction tests (tree-construction/**/*.dat), read as bytes:
// the input, the fragment context, the scripting flag and the expected tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torv_test {

struct TreeCase {
    std::string file; // relative to the tree-construction folder, e.g. "tests1.dat"
    int index;        // from 0, in the file
    std::string data;
    bool isFragment;
    std::string contextName;
    uint8_t contextNamespace; // DOM_NAMESPACE_*
    int scripting;            // -1 both, 0 off only, 1 on only
    std::string expected;     // the "| " lines, each ended by "\n"
};

// The folder of the suite beside the checkout, or "" when it is not there.
std::string html5libTestsFolder();
// Every case of every .dat file under the folder's tree-construction/, sorted by file.
std::vector<TreeCase> readTreeCases(const std::string &suiteFolder);

// The tree of one run in the suite's format, parsed in one call or in pieces of the sizes given
// (cycled; empty: one call).
std::string parseToHtml5libFormat(const TreeCase &treeCase, bool scripting,
                                  const std::vector<size_t> &pieces = {});

} // namespace torv_test
