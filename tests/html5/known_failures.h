// The conformance runs that are known to fail, read from tests/html5/known_failures.txt: one run
// a line, its identifier (words separated by spaces) then "#" and the reason. Blank lines and
// lines that start with "#" are comments.
#pragma once

#include <fstream>
#include <set>
#include <string>

namespace torv_test {

struct KnownFailures {
    std::set<std::string> runs;
    bool contains(const std::string &run) const { return runs.count(run) != 0; }
};

inline KnownFailures readKnownFailures(const char *path) {
    KnownFailures known;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const size_t hash = line.find('#');
        std::string run = line.substr(0, hash);
        while (!run.empty() && (run.back() == ' ' || run.back() == '\t' || run.back() == '\r')) {
            run.pop_back();
        }
        if (!run.empty()) {
            known.runs.insert(run);
        }
    }
    return known;
}

} // namespace torv_test
