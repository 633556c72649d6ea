// Compares torv with the peer libraries on the same bytes in one run and prints the table.
//
//   torv_bench [benchmark flags] [--synthetic-mb=N] [files...]
//
// Without files it measures the shared corpus (when present); generated documents of N MB each
// (default 4, 0 for none) are always added. Progress goes to stderr, the table to stdout.
#include "benchmark_start.h"
#include "contender.h"
#include "heap.h"
#include "report.h"
#include "synthetic.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <regex>
#include <string>

namespace torvbench {
namespace {

const char *const kLibraryOrder[] = {
    "torv", "expat", "libxml2", "pugixml", "pugixml default", "RapidXML", "tinyxml2", "gumbo"};

struct Options {
    std::vector<std::string> files;
    // A megabyte is 10^6 bytes here, as in the printed throughputs.
    size_t syntheticBytes = 4'000'000;
};

bool parseOwnArguments(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strncmp(argument, "--synthetic-mb=", 15) == 0) {
            // 15 is the length of the prefix. Fractions work: 0.5 gives 500,000 bytes.
            options.syntheticBytes = static_cast<size_t>(std::atof(argument + 15) * 1e6);
        } else if (std::strncmp(argument, "--", 2) == 0) {
            std::fprintf(stderr, "unknown option %s\n", argument);
            return false;
        } else {
            options.files.push_back(argument);
        }
    }
    return true;
}

// torv is always present; a peer's function is called only when its macro is defined, so a build
// without that library does not need the function to link.
Contenders allContenders() {
    Contenders contenders;
    addTorvContenders(contenders);
#ifdef TORV_BENCH_WITH_EXPAT
    addExpatContenders(contenders);
#endif
#ifdef TORV_BENCH_WITH_LIBXML2
    addLibxml2Contenders(contenders);
#endif
#ifdef TORV_BENCH_WITH_PUGIXML
    addPugixmlContenders(contenders);
#endif
#ifdef TORV_BENCH_WITH_RAPIDXML
    addRapidxmlContenders(contenders);
#endif
#ifdef TORV_BENCH_WITH_TINYXML2
    addTinyxml2Contenders(contenders);
#endif
#ifdef TORV_BENCH_WITH_GUMBO
    addGumboContenders(contenders);
#endif
    return contenders;
}

// Gives the columns in the order of kLibraryOrder, each library once however many tasks it has. A
// contender whose name is not in that list gets no column.
std::vector<std::string> librariesOf(const Contenders &contenders) {
    std::vector<std::string> libraries;
    for (const char *library : kLibraryOrder) {
        for (const Contender &contender : contenders) {
            // The std::string makes this a comparison of characters; two const char pointers would
            // compare addresses.
            if (library == std::string(contender.library)) {
                libraries.push_back(library);
                break;
            }
        }
    }
    return libraries;
}

// One untimed run that checks the library accepts the input and, for a tree, measures the heap
// the finished tree holds. False when the library rejects the input.
bool tryOnce(const Contender &contender, const Input &input, bool measurable, Results &results) {
    switch (contender.task) {
        case Task::Events:
        case Task::EventsLengths:
            return contender.parseEvents(input);
        case Task::Tree: {
            size_t before = heapInUse();
            void *tree = contender.buildTree(input);
            size_t after = heapInUse();
            // Checked after both heap readings, so that nothing else runs between them and the
            // build. A rejected input leaves no tree to destroy and no heap figure.
            if (tree == nullptr) {
                return false;
            }
            contender.destroyTree(tree);
            // Where the heap cannot be measured, heapInUse may return 0 both times, and storing
            // the difference would show a tree that costs nothing. The acceptance check still
            // counts.
            if (measurable) {
                // The sizes are unsigned, so a heap that shrank would wrap to a huge number; it
                // counts as 0 instead. Growth from 1,000,000 to 5,000,000 bytes on an input of
                // 2,000,000 is stored as 2.0.
                double held = after > before ? static_cast<double>(after - before) : 0;
                results.set({input.name, Row::Heap, contender.library},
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
            // A tree that writes out as nothing counts as a rejection, so no time is reported for
            // it.
            return written > 0;
        }
    }
    return false;
}

// Expects a pair that tryOnce accepted: the built trees are used without a null check.
void measure(benchmark::State &state, const Contender &contender, const Input &input) {
    switch (contender.task) {
        case Task::Events:
        case Task::EventsLengths:
            for (auto _ : state) {
                benchmark::DoNotOptimize(contender.parseEvents(input));
            }
            break;
        case Task::Tree:
            for (auto _ : state) {
                // Building and destroying both fall inside the timing, since the task is a tree's
                // whole lifetime.
                void *tree = contender.buildTree(input);
                benchmark::DoNotOptimize(tree);
                contender.destroyTree(tree);
            }
            break;
        case Task::Write: {
            void *tree = contender.buildTree(input); // built outside the timing
            // One tree serves all iterations, so writeTree must leave it fit to be written again.
            for (auto _ : state) {
                benchmark::DoNotOptimize(contender.writeTree(tree));
            }
            contender.destroyTree(tree);
            break;
        }
    }
    // Google Benchmark derives bytes per second from this total: 10 iterations over 4,000,000
    // bytes count as 40,000,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input.bytes.size()));
}

// The first part of a benchmark's name, and so part of what a filter matches: renaming a task
// changes which benchmarks an existing filter selects.
const char *taskName(Task task) {
    switch (task) {
        case Task::Events:
            return "events";
        case Task::EventsLengths:
            return "events-lengths";
        case Task::Tree:
            return "tree";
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
    // A leading minus inverts the choice. With "-^tree/", the name "tree/torv/a.xml" matches the
    // pattern and is left out, while "write/torv/a.xml" does not match and stays. The search finds
    // the pattern anywhere in the name unless it is anchored.
    bool negative = filter[0] == '-';
    std::regex pattern(negative ? filter.substr(1) : filter, std::regex::extended);
    return std::regex_search(name, pattern) != negative;
}

void registerAll(const std::vector<Input> &inputs, const Contenders &contenders, Results &results,
                 std::map<std::string, CellKey> &keys) {
    // Holds the caller's filter only after startBenchmark has initialised the library.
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
            // The size is tested first, so an input longer than an int can count is never handed
            // to a library; it is marked as rejected, like one the library refuses.
            if (input.bytes.size() > INT_MAX || !tryOnce(contender, input, measurable, results)) {
                results.reject(key);
                continue;
            }
            // The reporter finds the table cell through this name, so task, library and input
            // together must be unique; a second entry of the same name would replace the first.
            keys[name] = key;
            // The lambda holds references to elements of the two vectors and runs only later, in
            // RunSpecifiedBenchmarks. Until then the caller must keep both vectors alive and
            // unchanged. The extra statistic takes the largest value over the repetitions:
            // throughputs of 90, 100 and 95 MB/s give 100.
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&contender, &input](benchmark::State &s) { measure(s, contender, input); })
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("max", largestOf);
        }
    }
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    // Comes first because it removes Google Benchmark's flags from the arguments and sets the
    // filter that registerAll asks for.
    std::vector<char *> arguments = startBenchmark(argc, argv);
    Options options;
    if (!parseOwnArguments(static_cast<int>(arguments.size()), arguments.data(), options)) {
        return 2;
    }
    std::vector<Input> inputs = loadFiles(options.files.empty() ? corpusFiles() : options.files);
    // Added before registration, because growing the vector afterwards could move the inputs that
    // the benchmarks refer to.
    for (Input &input : syntheticInputs(options.syntheticBytes)) {
        inputs.push_back(std::move(input));
    }
    // Set before the first tree is built, so that the untimed runs and the timed ones use malloc
    // under the same settings.
    keepFreedMemory();
    const Contenders contenders = allContenders();
    Results results;
    std::map<std::string, CellKey> keys;
    registerAll(inputs, contenders, results, keys);

    CollectingReporter reporter(results, keys);
    // Both streams go to stderr, which leaves stdout to the table and the targets.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("Throughput in MB/s of input (MB = 10^6 bytes), CPU time, the fastest of the "
                "repetitions; in brackets torv/peer. Trees: build and destroy. Malloc keeps freed "
                "memory and serves blocks below 32 MiB from its heap.\nHeap rows: bytes a "
                "finished tree holds per input byte; below 1x torv holds less.\n\n");
    // Columns come from the contenders built in, so a peer whose macro is undefined takes no
    // space.
    results.printTable(stdout, inputs, librariesOf(contenders));
    std::printf("\nTargets, each judged on the input files or on the files and the generated "
                "documents:\n\n");
    results.printTargets(stdout, inputs);
    return 0;
}
