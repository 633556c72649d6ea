// Compares torv with the peer libraries on the same bytes in one run and prints the table.
//
//   torv_bench [benchmark flags] [--synthetic-mb=N] [files...]
//
// Without files it measures the shared corpus (when present); generated documents of N MB each
// (default 4, 0 for none) are always added. Progress goes to stderr, the table to stdout.
#include "benchmark_start.h"
#include "contender.h"
#include "contender_runs.h"
#include "heap.h"
#include "report.h"
#include "synthetic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace torvbench {
namespace {

const char *const kLibraryOrder[] = {
    "torv", "expat", "libxml2", "pugixml", "pugixml default", "RapidXML", "tinyxml2", "gumbo"};

struct Options {
    std::vector<std::string> files;
    size_t syntheticBytes = 4'000'000;
};

bool parseOwnArguments(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strncmp(argument, "--synthetic-mb=", 15) == 0) {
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

std::vector<std::string> librariesOf(const Contenders &contenders) {
    std::vector<std::string> libraries;
    for (const char *library : kLibraryOrder) {
        for (const Contender &contender : contenders) {
            if (library == std::string(contender.library)) {
                libraries.push_back(library);
                break;
            }
        }
    }
    return libraries;
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    std::vector<char *> arguments = startBenchmark(argc, argv);
    Options options;
    if (!parseOwnArguments(static_cast<int>(arguments.size()), arguments.data(), options)) {
        return 2;
    }
    std::vector<Input> inputs = loadFiles(options.files.empty() ? corpusFiles() : options.files);
    for (Input &input : syntheticInputs(options.syntheticBytes)) {
        inputs.push_back(std::move(input));
    }
    keepFreedMemory();
    const Contenders contenders = allContenders();
    Results results;
    std::map<std::string, CellKey> keys;
    registerAll(inputs, contenders, results, keys);

    runRegistered(results, keys);

    std::printf("Throughput in MB/s of input (MB = 10^6 bytes), CPU time, the fastest of the "
                "repetitions; in brackets torv/peer. Trees: build and destroy. Malloc keeps freed "
                "memory and serves blocks below 32 MiB from its heap.\nHeap rows: bytes a "
                "finished tree holds per input byte; below 1x torv holds less.\n\n");
    results.printTable(stdout, inputs, librariesOf(contenders));
    std::printf("\nTargets, each judged on the input files or on the files and the generated "
                "documents:\n\n");
    results.printTargets(stdout, inputs);
    return 0;
}
