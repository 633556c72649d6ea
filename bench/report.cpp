/*
 * Keeps one figure per input, row and library, and prints them as Markdown. CollectingReporter
 * fills cells through Results::set while the benchmarks run; printTable and printTargets look them
 * up with find, so they show only what was stored before the call. Both divide torv's figure by
 * the peer's: above 1 means torv is faster in a speed row, but holds more memory in the heap row.
 */
#include "report.h"

#include <algorithm>
#include <limits>

namespace torvbench {

namespace {

const char *rowLabel(Row row, InputKind kind) {
    switch (row) {
        case Row::Events:
            return "events";
        case Row::EventsLengths:
            return "events (lengths)";
        case Row::Tree:
            return kind == InputKind::Html ? "HTML tree" : "XML tree";
        case Row::Write:
            return "tree to string";
        case Row::Heap:
            return "tree heap B/B";
    }
    return "?";
}

// torv_bench's targets.
constexpr Target kTargets[] = {
    {"events, XML", Row::Events, InputKind::Xml, "libxml2", Bound::AtLeast, 4, Scope::Files, false},
    {"events, XML", Row::Events, InputKind::Xml, "expat", Bound::AtLeast, 6, Scope::Files, false},
    {"events, HTML", Row::Events, InputKind::Html, "libxml2", Bound::AtLeast, 12, Scope::Files,
     false},
    {"events (lengths), XML", Row::EventsLengths, InputKind::Xml, "libxml2", Bound::AtLeast, 4,
     Scope::Files, false},
    {"events (lengths), XML", Row::EventsLengths, InputKind::Xml, "expat", Bound::AtLeast, 8,
     Scope::Files, false},
    {"events (lengths), HTML", Row::EventsLengths, InputKind::Html, "libxml2", Bound::AtLeast, 14,
     Scope::Files, false},
    {"XML tree", Row::Tree, InputKind::Xml, "pugixml", Bound::AtLeast, 1, Scope::Documents, false},
    {"XML tree", Row::Tree, InputKind::Xml, "RapidXML", Bound::AtLeast, 1, Scope::Documents, false},
    {"XML tree", Row::Tree, InputKind::Xml, "tinyxml2", Bound::AtLeast, 2, Scope::Files, false},
    {"XML tree", Row::Tree, InputKind::Xml, "libxml2", Bound::AtLeast, 5, Scope::Files, false},
    {"HTML tree", Row::Tree, InputKind::Html, "libxml2", Bound::AtLeast, 12, Scope::Files, false},
    {"HTML tree", Row::Tree, InputKind::Html, "gumbo", Bound::AtLeast, 20, Scope::Files, false},
    {"tree to string, XML", Row::Write, InputKind::Xml, "pugixml", Bound::AtLeast, 1, Scope::Files,
     false},
    {"tree to string, HTML", Row::Write, InputKind::Html, "libxml2", Bound::AtLeast, 5,
     Scope::Files, false},
    {"tree heap per input byte, XML (aim)", Row::Heap, InputKind::Xml, "pugixml", Bound::AtMost,
     1.25, Scope::Documents, true},
    {"tree heap per input byte, XML", Row::Heap, InputKind::Xml, "libxml2", Bound::Below, 1,
     Scope::Documents, false},
    {"tree heap per input byte, HTML", Row::Heap, InputKind::Html, "libxml2", Bound::Below, 1,
     Scope::Documents, false},
    {"tree heap per input byte, HTML", Row::Heap, InputKind::Html, "gumbo", Bound::Below, 1,
     Scope::Documents, false},
};

const char *boundText(Bound bound) {
    switch (bound) {
        case Bound::AtLeast:
            return "at least ";
        case Bound::Below:
            return "below ";
        case Bound::AtMost:
            return "at most ";
    }
    return "";
}

bool reaches(Bound bound, double ratio, double needed) {
    switch (bound) {
        case Bound::AtLeast:
            return ratio >= needed;
        case Bound::Below:
            return ratio < needed;
        case Bound::AtMost:
            return ratio <= needed;
    }
    return false;
}

// The peers have one way to deliver events: torv's events with lengths are held to it too.
Row peerRowOf(Row row) {
    return row == Row::EventsLengths ? Row::Events : row;
}

} // namespace

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

std::string ratioText(double ratio) {
    return numberText(ratio) + "x";
}

std::string megabytesText(size_t bytes) {
    double value = static_cast<double>(bytes) / 1e6;
    // 12,345 bytes print as "0.01"; 4,200 bytes fall under the limit and print as "0.0042", where
    // two decimals would show "0.00".
    if (value >= 0.01) {
        return numberText(value);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value); // small files keep a visible size
    return text;
}

Row rowOf(Task task) {
    switch (task) {
        case Task::Events:
            return Row::Events;
        case Task::EventsLengths:
            return Row::EventsLengths;
        case Task::Tree:
            return Row::Tree;
        case Task::Write:
            return Row::Write;
    }
    return Row::Events;
}

// Null means nothing was stored, which differs from a stored cell marked rejected, so callers test
// for both. The pointer leads into the map: it stays valid when other cells are added, and a later
// set on the same key changes what it shows.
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
        for (Row row : {Row::Events, Row::EventsLengths, Row::Tree, Row::Write, Row::Heap}) {
            const Cell *torv = find({input.name, row, "torv"});
            bool any = false;
            std::string line = "| " + input.name + " | " + megabytesText(input.bytes.size()) +
                               " | " + rowLabel(row, input.kind) + " |";
            for (const std::string &library : libraries) {
                const Cell *cell =
                    find({input.name, library == "torv" ? row : peerRowOf(row), library});
                std::string text = "–";
                if (cell != nullptr && cell->rejected) {
                    text = "rejected";
                } else if (cell != nullptr) {
                    any = true;
                    text = numberText(cell->value);
                    // torv's own column gets no ratio, and a peer's value of zero must not become
                    // a divisor. With torv at 800 and a peer at 200 the cell reads "200 (4.00x)".
                    if (library != "torv" && torv != nullptr && !torv->rejected &&
                        cell->value > 0) {
                        text += " (" + ratioText(torv->value / cell->value) + ")";
                    }
                }
                line += " " + text + " |";
            }
            // A row in which no library has an accepted figure is dropped, even if some of its
            // cells say "rejected". That is known only after the last column, so the line is built
            // first and printed here.
            if (any) {
                std::fprintf(out, "%s\n", line.c_str());
            }
        }
    }
}

void Results::printTargets(FILE *out, const std::vector<Input> &inputs) const {
    printTargets(out, inputs, kTargets);
}

void Results::printTargets(FILE *out, const std::vector<Input> &inputs,
                           std::span<const Target> targets) const {
    std::fprintf(out, "| target | peer | torv/peer needed | judged on | worst torv/peer | "
                      "verdict |\n|---|---|--:|---|---|---|\n");
    for (const Target &target : targets) {
        // The worst ratio is the lowest speed-up, or the largest heap.
        const bool lowestIsWorst = target.bound == Bound::AtLeast;
        // Starts at the best possible end, so that a measured ratio can only make it worse: 5, 3.2
        // and 6 under AtLeast end at 3.2; 0.7 and 0.9 under Below end at 0.9.
        double worst = lowestIsWorst ? std::numeric_limits<double>::infinity() : 0;
        std::string worstInput;
        for (const Input &input : inputs) {
            if ((!input.fromFile && target.scope == Scope::Files) || input.kind != target.kind) {
                continue;
            }
            const Cell *torv = find({input.name, target.row, "torv"});
            const Cell *peer = find({input.name, peerRowOf(target.row), target.peer});
            // An input counts only when both sides have an accepted figure, so a file that the
            // peer rejected does not decide the verdict. The last test keeps zero out of the
            // division below.
            if (torv == nullptr || peer == nullptr || torv->rejected || peer->rejected ||
                peer->value <= 0) {
                continue;
            }
            double ratio = torv->value / peer->value;
            // Strict comparisons keep the first of equal ratios, so the order of the inputs
            // decides which name is shown.
            if (lowestIsWorst ? ratio < worst : ratio > worst) {
                worst = ratio;
                worstInput = input.name;
            }
        }
        const std::string needed = boundText(target.bound) + numberText(target.needed);
        const char *scope = target.scope == Scope::Files ? "files" : "files and generated";
        // An empty name is the sign that no input set a worst ratio. worst still holds its start
        // value then, and without this exit an infinite speed-up would count as met.
        if (worstInput.empty()) {
            std::fprintf(out, "| %s | %s | %s | %s | nothing measured | – |\n", target.task,
                         target.peer, needed.c_str(), scope);
            continue;
        }
        // The unrounded ratio is judged: 3.996 against "at least 4.00" prints as "4.00x" and is
        // still missed.
        const bool met = reaches(target.bound, worst, target.needed);
        const char *verdict = met ? "met" : target.aim ? "not yet" : "MISSED";
        std::fprintf(out, "| %s | %s | %s | %s | %s (%s) | %s |\n", target.task, target.peer,
                     needed.c_str(), scope, ratioText(worst).c_str(), worstInput.c_str(), verdict);
    }
}

void CollectingReporter::ReportRuns(const std::vector<Run> &runs) {
    // The base class prints first, so the progress also shows runs that the loop below leaves out
    // of the results.
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // function_name carries no repetition suffix, so all repetitions of a benchmark fall on
        // one key and each set replaces the figure before it.
        auto key = keys_.find(run.run_name.function_name);
        if (key == keys_.end() || run.error_occurred) {
            continue;
        }
        // Of the aggregates only "max" is taken. It is not one of Google Benchmark's built-in
        // statistics, so a benchmark has to register it under that name with ComputeStatistics.
        bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "max";
        bool single = run.run_type == Run::RT_Iteration;
        // A run without this counter has no throughput to store and is skipped. The counter is in
        // bytes per second, so 250,000,000 is stored as 250 MB/s.
        auto rate = run.counters.find("bytes_per_second");
        if ((!fastest && !single) || rate == run.counters.end()) {
            continue;
        }
        // Without repetitions each run stands for itself; with them the highest rate arrives last.
        results_.set(key->second, rate->second.value / 1e6);
    }
}

} // namespace torvbench
