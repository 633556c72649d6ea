// How torv's Google Benchmark programs start: with the flags every table is measured with, and
// the statistic each table reads.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace torvbench {

// Repetitions run in random order across all benchmarks, so a busy spell on the machine spoils
// single repetitions of many benchmarks rather than all of one; the tables take each
// benchmark's fastest repetition, since other jobs on the machine only ever slow a run down.
inline constexpr const char *kDefaultFlags[] = {
    "--benchmark_repetitions=7", "--benchmark_min_time=0.2",
    "--benchmark_display_aggregates_only=true", "--benchmark_enable_random_interleaving=true"};

// Starts Google Benchmark with the default flags and then the caller's, which win. Returns the
// arguments it leaves, the program's name first.
inline std::vector<char *> startBenchmark(int argc, char **argv) {
    std::vector<char *> arguments{argv[0]};
    for (const char *flag : kDefaultFlags) {
        arguments.push_back(const_cast<char *>(flag));
    }
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    arguments.resize(static_cast<size_t>(count));
    return arguments;
}

// Statistics of the repetitions, applied to every measure alike: a table reads the largest
// from a throughput and the smallest from a time.
inline double largestOf(const std::vector<double> &values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

inline double smallestOf(const std::vector<double> &values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

} // namespace torvbench
