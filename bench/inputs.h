// The inputs every benchmark program measures: markup files and generated documents.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace torvbench {

enum class InputKind { Xml, Html };

struct Input {
    std::string name;  // row label: the file's base name, or "synthetic/<shape>.<kind>"
    InputKind kind;    // decides which tree and which peers apply
    bool fromFile;     // targets are judged on files, not on generated documents
    std::string bytes; // a NUL always follows the last byte, for parsers that need one
};

// ".html", ".htm" and ".xhtml" files are HTML; everything else is XML.
InputKind kindOfPath(const std::string &path);

// The file's bytes, or false when it cannot be read.
bool readFile(const std::string &path, std::string &bytes);

// The regular files of the shared corpus in name order, or nothing when it is absent.
std::vector<std::string> corpusFiles();

// The files named on the command line after the program's name (what startBenchmark leaves of
// it), or the corpus's files when none is.
std::vector<std::string> filesOrCorpus(const std::vector<char *> &arguments);

// Reads each path; a file that cannot be read is reported on stderr and left out.
std::vector<Input> loadFiles(const std::vector<std::string> &paths);

const char *kindName(InputKind kind);

} // namespace torvbench
