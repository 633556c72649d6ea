#include "report.h"

#include <algorithm>
#include <limits>

namespace torvbench {

namespace {

const char *rowLabel(Row row, InputKind kind) {
    switch (row) {
        case Row::Events:
            return "events";
        case Row::Tree:
            return kind == InputKind::Html ? "HTML tree" : "XML tree";
        case Row::Write:
            return "tree to string";
        case Row::Heap:
            return "tree heap B/B";
    }
    return "?";
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

std::string ratioText(double ratio) {
    return number(ratio) + "x";
}

std::string megabytes(size_t bytes) {
    double value = static_cast<double>(bytes) / 1e6;
    if (value >= 0.01) {
        return number(value);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value); // small files keep a visible size
    return text;
}

struct Target {
    const char *task;
    Row row;
    InputKind kind;
    const char *peer;
    double needed; // torv/peer must reach it, or for the heap stay below it
    bool aim;      // a goal beyond the targets: reported, never "missed"
};

constexpr Target kTargets[] = {
    {"events, XML files", Row::Events, InputKind::Xml, "libxml2", 3, false},
    {"events, XML files", Row::Events, InputKind::Xml, "expat", 3, false},
    {"events, HTML files", Row::Events, InputKind::Html, "libxml2", 10, false},
    {"XML tree", Row::Tree, InputKind::Xml, "tinyxml2", 2, false},
    {"XML tree", Row::Tree, InputKind::Xml, "libxml2", 5, false},
    {"XML tree (aim)", Row::Tree, InputKind::Xml, "pugixml", 1, true},
    {"HTML tree", Row::Tree, InputKind::Html, "libxml2", 10, false},
    {"HTML tree", Row::Tree, InputKind::Html, "gumbo", 20, false},
    {"tree to string, XML", Row::Write, InputKind::Xml, "pugixml", 1, false},
    {"tree to string, HTML", Row::Write, InputKind::Html, "libxml2", 5, false},
    {"tree heap per input byte, XML", Row::Heap, InputKind::Xml, "libxml2", 1, false},
    {"tree heap per input byte, HTML", Row::Heap, InputKind::Html, "libxml2", 1, false},
    {"tree heap per input byte, HTML", Row::Heap, InputKind::Html, "gumbo", 1, false},
};

} // namespace

Row rowOf(Task task) {
    switch (task) {
        case Task::Events:
            return Row::Events;
        case Task::Tree:
            return Row::Tree;
        case Task::Write:
            return Row::Write;
    }
    return Row::Events;
}

const Cell *Results::find(const CellKey &key) const {
    auto found = cells_.find(key);
    return found == cells_.end() ? nullptr : &found->second;
}

void Results::printTable(FILE *out, const std::vector<Input> &inputs,
                         const std::vector<std::string> &libraries) const {
    std::fprintf(out, "| input | MB | task |");
    for (const std::string &library : libraries) {
        std::fprintf(out, " %s |", library.c_str());
    }
    std::fprintf(out, "\n|---|--:|---|");
    for (size_t i = 0; i < libraries.size(); ++i) {
        std::fprintf(out, "--:|");
    }
    std::fprintf(out, "\n");
    for (const Input &input : inputs) {
        for (Row row : {Row::Events, Row::Tree, Row::Write, Row::Heap}) {
            const Cell *torv = find({input.name, row, "torv"});
            bool any = false;
            std::string line = "| " + input.name + " | " + megabytes(input.bytes.size()) + " | " +
                               rowLabel(row, input.kind) + " |";
            for (const std::string &library : libraries) {
                const Cell *cell = find({input.name, row, library});
                std::string text = "–";
                if (cell != nullptr && cell->rejected) {
                    text = "rejected";
                } else if (cell != nullptr) {
                    any = true;
                    text = number(cell->value);
                    if (library != "torv" && torv != nullptr && !torv->rejected &&
                        cell->value > 0) {
                        text += " (" + ratioText(torv->value / cell->value) + ")";
                    }
                }
                line += " " + text + " |";
            }
            if (any) {
                std::fprintf(out, "%s\n", line.c_str());
            }
        }
    }
}

void Results::printTargets(FILE *out, const std::vector<Input> &inputs) const {
    std::fprintf(out, "| target | peer | torv/peer needed | worst torv/peer on the files | "
                      "verdict |\n|---|---|--:|---|---|\n");
    for (const Target &target : kTargets) {
        bool heap = target.row == Row::Heap;
        double worst = heap ? 0 : std::numeric_limits<double>::infinity();
        std::string worstFile;
        for (const Input &input : inputs) {
            if (!input.fromFile || input.kind != target.kind) {
                continue;
            }
            const Cell *torv = find({input.name, target.row, "torv"});
            const Cell *peer = find({input.name, target.row, target.peer});
            if (torv == nullptr || peer == nullptr || torv->rejected || peer->rejected ||
                peer->value <= 0) {
                continue;
            }
            double ratio = torv->value / peer->value;
            if (heap ? ratio > worst : ratio < worst) {
                worst = ratio;
                worstFile = input.name;
            }
        }
        std::string needed = std::string(heap ? "below " : "at least ") + number(target.needed);
        if (worstFile.empty()) {
            std::fprintf(out, "| %s | %s | %s | no file measured | – |\n", target.task, target.peer,
                         needed.c_str());
            continue;
        }
        bool met = heap ? worst < target.needed : worst >= target.needed;
        const char *verdict = met ? "met" : target.aim ? "not yet" : "MISSED";
        std::fprintf(out, "| %s | %s | %s | %s (%s) | %s |\n", target.task, target.peer,
                     needed.c_str(), ratioText(worst).c_str(), worstFile.c_str(), verdict);
    }
}

void CollectingReporter::ReportRuns(const std::vector<Run> &runs) {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        auto key = keys_.find(run.run_name.function_name);
        if (key == keys_.end() || run.error_occurred) {
            continue;
        }
        bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        bool single = run.run_type == Run::RT_Iteration;
        auto rate = run.counters.find("bytes_per_second");
        if ((!median && !single) || rate == run.counters.end()) {
            continue;
        }
        // Without repetitions each run stands for itself; with them the median arrives last.
        results_.set(key->second, rate->second.value / 1e6);
    }
}

} // namespace torvbench
