// What releasing a parser's tree costs on its own, for each corpus file (or the given ones): the
// tree of a fresh parse released by torvParserDestroy right after it was built, as the tree rows
// of the comparison table do. "release" is a tree as its builder left it; "release edited" the
// same tree after one name was set through the tree functions, which makes the parser release
// it node by node. Each is shown beside "tree", the comparison table's row (built and
// destroyed), and with the time per record of the tree (nodes and attributes).
//
//   torv_bench_release [benchmark flags] [files...]
//
// Google Benchmark's own report, on stdout; CPU time. Take the min rows: the fastest of the
// repetitions, which run interleaved at random.
#include "benchmark_start.h"
#include "heap.h"
#include "inputs.h"
#include "torv_tasks.h"

#include <benchmark/benchmark.h>
#include <string>
#include <torv/dom.h>
#include <torv/parser.h>
#include <vector>

namespace torvbench {
namespace {

// Each release needs a fresh tree, built while the clock is stopped: the releases run this many
// times per repetition instead of for a minimum time.
constexpr benchmark::IterationCount kReleasesPerRepetition = 10;

int32_t extensionOf(const Input &input) {
    return input.kind == InputKind::Html ? TORV_EXTENSION_HTML : TORV_EXTENSION_XML;
}

TorvParserRecord *build(const Input &input) {
    return torvBuildTree(extensionOf(input), input.bytes.data(),
                         static_cast<uint32_t>(input.bytes.size()));
}

DomNodeRecord *documentOf(TorvParserRecord *parser) {
    return parser->extensionType == TORV_EXTENSION_HTML ? torvExtensionHtmlGetDocument(parser)
                                                        : torvExtensionXmlGetDocument(parser);
}

// The nodes and attributes of the tree.
double recordsOf(const Input &input) {
    TorvParserRecord *parser = build(input);
    DomNodeRecord *document = documentOf(parser);
    double records = 0;
    for (DomNodeRecord *node = document; node != nullptr;) {
        ++records;
        for (DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
            ++records;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->nextSibling == nullptr) {
            node = node->parentNode;
        }
        node = node != nullptr ? node->nextSibling : nullptr;
    }
    torvDestroyTree(parser);
    return records;
}

void perRecord(benchmark::State &state, double records) {
    state.counters["records"] = records;
    state.counters["per record"] = benchmark::Counter(
        records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void release(benchmark::State &state, const Input *input, bool edited, double records) {
    for (auto _ : state) {
        state.PauseTiming();
        TorvParserRecord *parser = build(*input);
        if (edited) {
            domNodeSetName(documentOf(parser), "#document");
        }
        state.ResumeTiming();
        torvDestroyTree(parser);
    }
    perRecord(state, records);
}

void tree(benchmark::State &state, const Input *input, double records) {
    for (auto _ : state) {
        torvDestroyTree(build(*input));
    }
    perRecord(state, records);
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    const std::vector<char *> arguments = startBenchmark(argc, argv);
    keepFreedMemory();
    const std::vector<Input> inputs = loadFiles(filesOrCorpus(arguments));
    for (const Input &input : inputs) {
        const double records = recordsOf(input);
        benchmark::RegisterBenchmark(("release/" + input.name).c_str(), release, &input, false,
                                     records)
            ->Iterations(kReleasesPerRepetition)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", smallestOf);
        benchmark::RegisterBenchmark(("release edited/" + input.name).c_str(), release, &input,
                                     true, records)
            ->Iterations(kReleasesPerRepetition)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", smallestOf);
        benchmark::RegisterBenchmark(("tree/" + input.name).c_str(), tree, &input, records)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", smallestOf);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
