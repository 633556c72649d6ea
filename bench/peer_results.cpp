/*
 * Turns a tab-separated text file into table cells and notes. readPeerResults loads the whole
 * file, splits each line with fieldsOf and hands the fields to addLine, which decides by the first
 * field and the number of fields where they go. Results and notes are added to, not cleared, so
 * several files can be read into the same pair.
 */
#include "peer_results.h"

#include "inputs.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace torvbench {

namespace {

std::vector<std::string> fieldsOf(const std::string &line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// A number from a figure field, or false for "-" and anything that is not one.
bool figureOf(const std::string &field, double &value) {
    char *end = nullptr;
    value = std::strtod(field.c_str(), &end);
    // An empty field also leaves end at a NUL, hence the separate test; "12x" stops at the x and
    // is refused.
    return !field.empty() && *end == '\0';
}

bool addLine(const std::vector<std::string> &fields, Results &results, PeerNotes &notes) {
    if (fields.size() == 3 && (fields[0] == "version" || fields[0] == "skipped")) {
        auto &list = fields[0] == "version" ? notes.versions : notes.skipped;
        list.push_back(fields[1] + ": " + fields[2]);
        return true;
    }
    if (fields.size() != 5 || fields[0] != "result") {
        return false;
    }
    double value = 0;
    // Each figure stands alone: with "-" for speed and 0.9 for heap, only the heap cell is set.
    if (figureOf(fields[3], value)) {
        results.set({fields[2], Row::Tree, fields[1]}, value);
    }
    if (figureOf(fields[4], value)) {
        results.set({fields[2], Row::Heap, fields[1]}, value);
    }
    return true;
}

} // namespace

bool readPeerResults(const std::string &path, Results &results, PeerNotes &notes) {
    std::string text;
    if (!readFile(path, text)) {
        return false;
    }
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && !addLine(fieldsOf(line), results, notes)) {
            std::fprintf(stderr, "%s: line left out: %s\n", path.c_str(), line.c_str());
        }
    }
    return true;
}

} // namespace torvbench
