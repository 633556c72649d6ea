/*
 * Turns paths into the named byte strings that the benchmarks parse. The paths come from the
 * command line or from a sorted listing of the corpus directory; loadFiles reads each file whole
 * and labels it with its base name and the kind its suffix gives. A path that fails to open or
 * read is dropped, so the result can be shorter than the list, or empty.
 */
#include "inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace torvbench {

namespace {

bool endsWith(const std::string &text, const char *suffix) {
    std::string tail(suffix);
    if (text.size() < tail.size()) {
        return false;
    }
    // Compares from the end and lowers only the text's characters, so the suffix must be given in
    // lower case: "A.HTM" ends with ".htm".
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

std::string baseName(const std::string &path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

InputKind kindOfPath(const std::string &path) {
    if (endsWith(path, ".html") || endsWith(path, ".htm") || endsWith(path, ".xhtml")) {
        return InputKind::Html;
    }
    return InputKind::Xml;
}

bool readFile(const std::string &path, std::string &bytes) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, got);
    }
    // fread returns 0 at the end and on an error alike; only ferror tells them apart. After a
    // failure, bytes may hold part of the file.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a missing directory gives an empty range instead of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(TORV_BENCH_CORPUS_DIR, error)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> filesOrCorpus(const std::vector<char *> &arguments) {
    if (arguments.size() <= 1) {
        return corpusFiles();
    }
    return std::vector<std::string>(arguments.begin() + 1, arguments.end());
}

std::vector<Input> loadFiles(const std::vector<std::string> &paths) {
    std::vector<Input> inputs;
    for (const std::string &path : paths) {
        Input input{baseName(path), kindOfPath(path), true, {}};
        if (!readFile(path, input.bytes)) {
            std::fprintf(stderr, "cannot read %s, left out\n", path.c_str());
            continue;
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

const char *kindName(InputKind kind) {
    return kind == InputKind::Html ? "html" : "xml";
}

} // namespace torvbench
