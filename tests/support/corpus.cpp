/*
 * Finds and reads the test files that lie directly in TORV_CORPUS_DIR. The suffix overload filters
 * the full sorted list, and corpusSkipReason words the message for a search that found nothing.
 */
#include "corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace torv_test {

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator(TORV_CORPUS_DIR, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> corpusFiles(const std::string &suffix) {
    std::vector<std::string> matching;
    for (const auto &file : corpusFiles()) {
        // The size check comes first because the unsigned subtraction would wrap for a shorter
        // path.
        if (file.size() >= suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
            matching.push_back(file);
        }
    }
    return matching;
}

std::string corpusSkipReason(const std::string &suffix) {
    return "no " + (suffix.empty() ? std::string("corpus") : suffix) + " files in " +
           TORV_CORPUS_DIR + " (configure with -DTORV_CORPUS_DIR=DIR to read them elsewhere)";
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file fails the test but still returns an empty string.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace torv_test
