// torv's standard HTML tree beside the trees other HTML parsers build, on the same files in one
// run: torv's tree in one call and in 64 KiB pieces, torv's forgiving builder and gumbo measured
// here, html5ever, parse5, html5lib and lxml by programs of their own (bench/html5_peers), whose
// figures --peers reads.
//
//   torv_bench_html5 [benchmark flags] [--peers=FILE] [files...]
//
// Without files it measures the corpus's HTML files. Progress goes to stderr, the table to stdout.
#include "benchmark_start.h"
#include "contender.h"
#include "contender_runs.h"
#include "heap.h"
#include "peer_results.h"
#include "report.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace torvbench {
namespace {

constexpr const char *kForgivingBuilder = "forgiving builder";

// Column order of the table. A contender's library string has to match its entry here letter for
// letter, which is why the names shared with other code are constants.
const std::vector<std::string> kLibraryOrder = {kTorvStandard,     kTorvStandardInPieces,
                                                kForgivingBuilder, "gumbo",
                                                "html5ever",       "parse5",
                                                "html5lib",        "lxml"};

// A throughput ratio is torv's MB/s over the peer's, so AtLeast 0.5 allows at most twice the time:
// 100 MB/s against the builder's 200 gives 0.5 and just meets it. For the pieces the bound turns
// round: one call at 110 MB/s against pieces at 100 gives 1.1, the most allowed. The entries
// labelled as aims are the ones whose last field is true.
constexpr Target kHtml5Targets[] = {
    {"standard tree", Row::Tree, InputKind::Html, "gumbo", Bound::AtLeast, 15, Scope::Files, false},
    {"standard tree", Row::Tree, InputKind::Html, "html5ever", Bound::AtLeast, 6, Scope::Files,
     false},
    {"standard tree in at most twice the builder's time (aim)", Row::Tree, InputKind::Html,
     kForgivingBuilder, Bound::AtLeast, 0.5, Scope::Files, true},
    {"standard tree heap per input byte (aim)", Row::Heap, InputKind::Html, kForgivingBuilder,
     Bound::AtMost, 1.5, Scope::Files, true},
    // torv/peer is here the time of the pieces over the time of one call.
    {"64 KiB pieces within 10% of one call's time", Row::Tree, InputKind::Html,
     kTorvStandardInPieces, Bound::AtMost, 1.1, Scope::Files, false},
};

struct Options {
    std::vector<std::string> files;
    std::vector<std::string> peerFiles;
};

// Works on what startBenchmark leaves, so the Google Benchmark flags it recognised are already
// gone and an unknown argument starting with two dashes is refused. On false, main exits with
// status 2 before anything is measured.
bool parseOwnArguments(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strncmp(argument, "--peers=", 8) == 0) {
            // 8 is the length of the prefix, so the rest of the argument is the path. The option
            // may be repeated, and the files are read in the order given.
            options.peerFiles.push_back(argument + 8);
        } else if (std::strncmp(argument, "--", 2) == 0) {
            std::fprintf(stderr, "unknown option %s\n", argument);
            return false;
        } else {
            options.files.push_back(argument);
        }
    }
    return true;
}

// Filters the corpus only: files named on the command line go to loadFiles whatever their suffix.
// The name order of corpusFiles is kept.
std::vector<std::string> corpusHtmlFiles() {
    std::vector<std::string> html;
    for (const std::string &path : corpusFiles()) {
        if (kindOfPath(path) == InputKind::Html) {
            html.push_back(path);
        }
    }
    return html;
}

Contenders treeContenders() {
    Contenders contenders;
#ifdef TORV_BENCH_WITH_HTML5
    addTorvHtml5Contenders(contenders);
#endif
    Contenders torv;
    addTorvContenders(torv);
    // Each contender is copied, so the new library name changes only this table's entry. The name
    // keeps the builder's cells apart from those of kTorvStandard, since a cell is keyed by input,
    // row and library.
    for (Contender contender : torv) {
        if (contender.task == Task::Tree && contender.kind == InputKind::Html) {
            contender.library = kForgivingBuilder;
            contenders.push_back(contender);
        }
    }
#ifdef TORV_BENCH_WITH_GUMBO
    addGumboContenders(contenders);
#endif
    return contenders;
}

void printNotes(const PeerNotes &notes) {
#ifndef TORV_BENCH_WITH_HTML5
    std::printf("- torv's standard tree: not in this build (TORV_BENCH_HTML5 is off, or AUTO found "
                "no definition of torv/html5.h's functions in the library's sources)\n");
#endif
#ifndef TORV_BENCH_WITH_GUMBO
    std::printf("- gumbo: not found when the benchmarks were configured (Debian libgumbo-dev)\n");
#endif
    for (const std::string &skipped : notes.skipped) {
        std::printf("- skipped %s\n", skipped.c_str());
    }
    for (const std::string &version : notes.versions) {
        std::printf("- %s\n", version.c_str());
    }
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
    std::vector<Input> inputs =
        loadFiles(options.files.empty() ? corpusHtmlFiles() : options.files);
    // Has to come before registerAll, whose untimed runs already build trees.
    keepFreedMemory();
    const Contenders contenders = treeContenders();
    Results results;
    std::map<std::string, CellKey> keys;
    // The registered benchmarks refer to elements of inputs and contenders, so neither vector may
    // change or go away until runRegistered returns.
    registerAll(inputs, contenders, results, keys);
    runRegistered(results, keys);
    PeerNotes notes;
    // Peer figures join the same results after torv's own run. A file that cannot be read costs
    // only a message, and the table is still printed.
    for (const std::string &path : options.peerFiles) {
        if (!readPeerResults(path, results, notes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
        }
    }

    std::printf(
        "Throughput in MB/s of input (MB = 10^6 bytes), CPU time of the parsing thread, "
        "the fastest of the repetitions; in brackets torv/peer, torv being the standard "
        "tree in one call. A tree's whole lifetime: parse, build, destroy (or release to "
        "the garbage collector). Heap rows: bytes a finished tree holds per input byte.\n\n");
    results.printTable(stdout, inputs, kLibraryOrder);
    std::printf("\n");
    printNotes(notes);
    std::printf("\nTargets, each judged on every input file:\n\n");
    results.printTargets(stdout, inputs, kHtml5Targets);
    return 0;
}
