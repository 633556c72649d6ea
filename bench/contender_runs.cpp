#include "contender_runs.h"

#include "benchmark_start.h"
#include "heap.h"

#include <climits>
#include <iostream>
#include <regex>
#include <torv/dom.h>

namespace torvbench {

namespace {

// One untimed run that checks the library accepts the input and, for a tree, measures the heap
// the finished tree holds. False when the library rejects the input.
bool tryOnce(const Contender &contender, const Input &input, bool measurable, Results &results) {
    switch (contender.task) {
        case Task::Events:
        case Task::EventsLengths:
            return contender.parseEvents(input);
        case Task::Tree:
        case Task::TreeWithoutEmptyTexts: {
            // The slabs of trees released before wait in torv's cache, and a new tree would be
            // built in them without a byte more in use: the cache goes first, so that the
            // difference is what the tree holds.
            domReleaseCachedMemory();
            size_t before = heapInUse();
            void *tree = contender.buildTree(input);
            size_t after = heapInUse();
            if (tree == nullptr) {
                return false;
            }
            contender.destroyTree(tree);
            if (measurable) {
                double held = after > before ? static_cast<double>(after - before) : 0;
                const Row heap =
                    contender.task == Task::Tree ? Row::Heap : Row::HeapWithoutEmptyTexts;
                results.set({input.name, heap, contender.library},
                            held / static_cast<double>(input.bytes.size()));
            }
            return true;
        }
        case Task::Write: {
            void *tree = contender.buildTree(input);
            if (tree == nullptr) {
                return false;
            }
            size_t written = contender.writeTree(tree);
            contender.destroyTree(tree);
            return written > 0;
        }
    }
    return false;
}

void measure(benchmark::State &state, const Contender &contender, const Input &input) {
    switch (contender.task) {
        case Task::Events:
        case Task::EventsLengths:
            for (auto _ : state) {
                benchmark::DoNotOptimize(contender.parseEvents(input));
            }
            break;
        case Task::Tree:
        case Task::TreeWithoutEmptyTexts:
            for (auto _ : state) {
                void *tree = contender.buildTree(input);
                benchmark::DoNotOptimize(tree);
                contender.destroyTree(tree);
            }
            break;
        case Task::Write: {
            void *tree = contender.buildTree(input); // built outside the timing
            for (auto _ : state) {
                benchmark::DoNotOptimize(contender.writeTree(tree));
            }
            contender.destroyTree(tree);
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input.bytes.size()));
}

const char *taskName(Task task) {
    switch (task) {
        case Task::Events:
            return "events";
        case Task::EventsLengths:
            return "events-lengths";
        case Task::Tree:
            return "tree";
        case Task::TreeWithoutEmptyTexts:
            return "tree-no-empty-texts";
        case Task::Write:
            return "write";
    }
    return "?";
}

// Google Benchmark's own --benchmark_filter, applied before the untimed runs so that a filtered
// run (under a profiler, say) does only the work it names.
bool selected(const std::string &name, const std::string &filter) {
    if (filter.empty() || filter == "." || filter == "all") {
        return true;
    }
    bool negative = filter[0] == '-';
    std::regex pattern(negative ? filter.substr(1) : filter, std::regex::extended);
    return std::regex_search(name, pattern) != negative;
}

} // namespace

void registerAll(const std::vector<Input> &inputs, const Contenders &contenders, Results &results,
                 std::map<std::string, CellKey> &keys) {
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool measurable = heapMeasurable();
    for (const Input &input : inputs) {
        for (const Contender &contender : contenders) {
            if (contender.kind != input.kind) {
                continue;
            }
            std::string name =
                std::string(taskName(contender.task)) + "/" + contender.library + "/" + input.name;
            if (!selected(name, filter)) {
                continue;
            }
            CellKey key{input.name, rowOf(contender.task), contender.library};
            if (input.bytes.size() > INT_MAX || !tryOnce(contender, input, measurable, results)) {
                results.reject(key);
                continue;
            }
            keys[name] = key;
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&contender, &input](benchmark::State &s) { measure(s, contender, input); })
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("max", largestOf);
        }
    }
}

void runRegistered(Results &results, const std::map<std::string, CellKey> &keys) {
    CollectingReporter reporter(results, keys);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace torvbench
