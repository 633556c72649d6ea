// Access to the shared corpus of real HTML and XML files, when it is present.
#pragma once

#include <string>
#include <vector>

namespace torv_test {

// Paths of every corpus file, sorted; empty when the corpus is absent.
std::vector<std::string> corpusFiles();

// Corpus files whose name ends with the given suffix (".xml", ".html").
std::vector<std::string> corpusFiles(const std::string &suffix);

// Why a corpus test is skipped when corpusFiles(suffix) is empty: where it looked and how to
// point it elsewhere.
std::string corpusSkipReason(const std::string &suffix = "");

// The whole file as bytes; fails the current test when it cannot be read.
std::string readFile(const std::string &path);

} // namespace torv_test
