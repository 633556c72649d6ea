// Collects the medians of the benchmark runs and prints the comparison table and the targets.
#pragma once

#include "contender.h"
#include "inputs.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace torvbench {

// A table row of one input: four timed tasks and the heap a finished tree holds.
enum class Row { Events, EventsLengths, Tree, Write, Heap };

struct CellKey {
    std::string input;
    Row row;
    std::string library;
    auto operator<=>(const CellKey &) const = default;
};

// How a target compares the ratio torv/peer with the number it names.
enum class Bound {
    AtLeast, // torv at least this many times as fast
    Below,   // torv's heap below this many times the peer's
    AtMost,  // torv's heap at most this many times the peer's, or the peer's time over torv's
};

// Which inputs a target is judged on.
enum class Scope {
    Files,     // the input files
    Documents, // the input files and the generated documents
};

// A target of a comparison table, judged on the worst ratio torv/peer of a row.
struct Target {
    const char *task;
    Row row;
    InputKind kind;
    const char *peer;
    Bound bound;
    double needed;
    Scope scope;
    bool aim; // a goal beyond the targets: reported, never "missed"
};

struct Cell {
    double value = 0; // MB/s (10^6 bytes of input per second), or heap bytes per input byte
    bool rejected = false;
};

class Results {
  public:
    void set(const CellKey &key, double value) { cells_[key] = Cell{value, false}; }
    void reject(const CellKey &key) { cells_[key] = Cell{0, true}; }
    const Cell *find(const CellKey &key) const;

    // A Markdown table: one row per input and task, torv's value and each peer's with the ratio
    // torv/peer.
    void printTable(FILE *out, const std::vector<Input> &inputs,
                    const std::vector<std::string> &libraries) const;
    // Each target against the worst ratio over the inputs it is judged on: the files, or the files
    // and the generated documents. Without targets: torv_bench's.
    void printTargets(FILE *out, const std::vector<Input> &inputs) const;
    void printTargets(FILE *out, const std::vector<Input> &inputs,
                      std::span<const Target> targets) const;

  private:
    std::map<CellKey, Cell> cells_;
};

// Shows progress on its stream like the console reporter and stores each benchmark's median
// throughput (or its single run's, without repetitions) in the results.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    CollectingReporter(Results &results, const std::map<std::string, CellKey> &keys)
        : benchmark::ConsoleReporter(OO_None), results_(results), keys_(keys) {}
    void ReportRuns(const std::vector<Run> &runs) override;

  private:
    Results &results_;
    const std::map<std::string, CellKey> &keys_;
};

Row rowOf(Task task);

// A table's number: no decimals from 100, one from 10, two below.
std::string numberText(double value);
// A ratio: the number and "x".
std::string ratioText(double ratio);
// Bytes as MB (10^6 bytes), a small file with four decimals so that its size stays visible.
std::string megabytesText(size_t bytes);

} // namespace torvbench
