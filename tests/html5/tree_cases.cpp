// Reading the tree-construction .dat files and parsing one case.
#include "tree_cases.h"

#include "html5lib_tree_format.h"
#include "standard_tree_checks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <torv/html5.h>

namespace torv_test {
namespace {

// Binary mode keeps "\r" and other control bytes as they are in the file. A file that cannot be
// opened reads as empty and so gives no cases.
std::string readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The file split into lines (without their "\n").
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The start may equal the size, so a text ending in "\n" yields a last empty line: "a\n" gives
    // "a" and "". parseFile uses that line as the blank one that ends the file's last tree.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Walks the lines with a single cursor, one section after the other, and appends to cases, so that
// several files can share the vector. The index restarts at 0 for each file.
void parseFile(const std::string &name, const std::string &text, std::vector<TreeCase> &cases) {
    const std::vector<std::string> lines = linesOf(text);
    size_t at = 0;
    int index = 0;
    while (at < lines.size()) {
        if (lines[at] != "#data") {
            ++at;
            continue;
        }
        // Unless the section lines below change it, a case is a whole document with context
        // namespace 1, to be run with scripting both off and on.
        TreeCase treeCase{name, index++, "", false, "", 1, -1, ""};
        ++at;
        std::string data;
        // A flag rather than a test for empty data, because the first line may itself be empty:
        // the lines "" and "a" must give "\na". No newline is added after the last line.
        bool first = true;
        while (at < lines.size() && lines[at] != "#errors") {
            if (!first) {
                data += '\n';
            }
            data += lines[at++];
            first = false;
        }
        treeCase.data = data;
        // Lines that match no branch, such as the error messages, are passed over.
        while (at < lines.size() && lines[at] != "#document") {
            if (lines[at] == "#document-fragment" && at + 1 < lines.size()) {
                treeCase.isFragment = true;
                std::string context = lines[++at];
                // The prefix selects the namespace and is cut off: "svg path" becomes namespace 2
                // with the name "path". A context without a prefix keeps namespace 1.
                if (context.rfind("svg ", 0) == 0) {
                    treeCase.contextNamespace = 2;
                    context = context.substr(4);
                } else if (context.rfind("math ", 0) == 0) {
                    treeCase.contextNamespace = 3;
                    context = context.substr(5);
                }
                treeCase.contextName = context;
            } else if (lines[at] == "#script-on") {
                treeCase.scripting = 1;
            } else if (lines[at] == "#script-off") {
                treeCase.scripting = 0;
            }
            ++at;
        }
        ++at;
        // The tree runs to the blank line before the next "#data" (texts may hold blank lines).
        std::string expected;
        while (at < lines.size() &&
               !(lines[at].empty() && (at + 1 >= lines.size() || lines[at + 1] == "#data"))) {
            expected += lines[at++];
            expected += '\n';
        }
        treeCase.expected = expected;
        cases.push_back(std::move(treeCase));
    }
}

} // namespace

// The error_code overload reports a missing folder as false instead of throwing, so callers can
// test for "" and skip.
std::string html5libTestsFolder() {
    const std::filesystem::path folder(TORV_HTML5LIB_TESTS_DIR);
    std::error_code error;
    return std::filesystem::is_directory(folder / "tree-construction", error) ? folder.string()
                                                                              : std::string();
}

// The folder must exist, as the directory iterator throws otherwise; html5libTestsFolder checks
// this first.
std::vector<TreeCase> readTreeCases(const std::string &suiteFolder) {
    const std::filesystem::path root = std::filesystem::path(suiteFolder) / "tree-construction";
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dat") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order, so sorting keeps the order of the cases the same
    // between runs.
    std::sort(files.begin(), files.end());
    std::vector<TreeCase> cases;
    for (const auto &path : files) {
        // The generic form uses "/" on every platform, which keeps the names the same as those in
        // the list of known failures.
        parseFile(std::filesystem::relative(path, root).generic_string(), readBytes(path), cases);
    }
    return cases;
}

std::string parseToHtml5libFormat(const TreeCase &treeCase, bool scripting,
                                  const std::vector<size_t> &pieces) {
    const uint32_t options = scripting ? TORV_HTML5_SCRIPTING : 0;
    TorvHtml5Parser *parser = treeCase.isFragment
                                  ? torvHtml5ParserNewFragment(treeCase.contextName.c_str(),
                                                               treeCase.contextNamespace, options)
                                  : torvHtml5ParserNew(options);
    if (pieces.empty()) {
        torvHtml5ParserParseString(parser, treeCase.data.data(), treeCase.data.size());
    } else {
        size_t at = 0;
        // The sizes are cycled and the last piece is cut to what is left: 10 bytes with {3, 4} are
        // fed as 3, 4, 3. The sizes must be above zero, or the cursor would not advance.
        for (size_t piece = 0; at < treeCase.data.size(); ++piece) {
            const size_t size = std::min(pieces[piece % pieces.size()], treeCase.data.size() - at);
            torvHtml5ParserFeed(parser, treeCase.data.data() + at, size);
            at += size;
        }
        torvHtml5ParserFinish(parser);
    }
    const DomNodeRecord *document = torvHtml5ParserGetDocument(parser);
    std::string tree = torv::tools::html5libTreeFormat(document);
    // A broken invariant is appended to the tree as an extra line, so the caller's plain string
    // comparison fails and its output names the problem.
    const std::string problem = standardTreeProblem(document);
    if (!problem.empty()) {
        tree += "#broken invariant: " + problem + "\n";
    }
    // Comes last because both the printing and the check read the document obtained from this
    // parser.
    torvHtml5ParserDestroy(parser);
    return tree;
}

} // namespace torv_test
