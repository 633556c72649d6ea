// Time per input byte of torv's tasks on inputs from 1 MiB to 1 GiB, all with the same mix of
// markup: the corpus files of a kind (or the generated documents, when there are none), whole and
// one after another, make the kind's corpus. An input at least as long as the corpus repeats it up
// to the size; a shorter size cuts the corpus into pieces of that size and parses each on its own,
// so it still covers the whole mix. Each task has its own sizes and is held to its own tolerance
// against the smallest of them: trees from 16 MiB on (below that the tree fits the cache), the
// others from 1 MiB up to 256 MiB.
//
//   torv_scaling [--min-mib=N] [--max-mib=N] [--only=TEXT]
//
// measures the sizes from N to N MiB (default all) of the tasks whose name holds TEXT (default
// all).
#include "cpu_clock.h"
#include "heap.h"
#include "inputs.h"
#include "synthetic.h"
#include "torv_tasks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace torvbench {
namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kSizesMiB[] = {1, 16, 64, 256, 1024};
constexpr double kMinSeconds = 0.3; // per measured input
constexpr int kMinRuns = 3;
constexpr int kMaxRuns = 50;
constexpr int kRounds = 3; // every size is measured this often, the sizes taking turns

// The corpus of a kind: its files one after another, each complete, or every generated shape when
// it has none.
std::string corpusOf(InputKind kind) {
    std::string corpus;
    for (const Input &input : loadFiles(corpusFiles())) {
        if (input.kind == kind) {
            corpus += input.bytes;
        }
    }
    if (corpus.empty()) {
        for (Shape shape :
             {Shape::MarkupDense, Shape::TextDense, Shape::AttributeHeavy, Shape::DeeplyNested}) {
            corpus += generateDocument(shape, 1'000'000);
        }
    }
    return corpus;
}

std::string repeatedTo(const std::string &corpus, size_t size) {
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        bytes.append(corpus, 0, std::min(corpus.size(), size - bytes.size()));
    }
    return bytes;
}

// CPU seconds of the fastest run of the task over the bytes: other jobs on the machine and
// frequency changes only ever add time, so the fastest run is the one least disturbed.
double fastestSeconds(const std::function<void()> &run) {
    std::vector<double> times;
    double total = 0;
    while (static_cast<int>(times.size()) < kMaxRuns &&
           (static_cast<int>(times.size()) < kMinRuns || total < kMinSeconds)) {
        double start = cpuSeconds();
        run();
        double spent = cpuSeconds() - start;
        times.push_back(spent);
        total += spent;
    }
    return *std::min_element(times.begin(), times.end());
}

struct Task {
    const char *name;
    InputKind kind;
    // Seconds of the fastest run over the bytes; a write builds its tree before and destroys it
    // after.
    double (*secondsPerRun)(const std::string &bytes);
    size_t smallestMiB; // the sizes measured and compared, from this one
    size_t largestMiB;
    double tolerance; // widest gap allowed to the smallest size; 0: none, only shown
};

// Nanoseconds per byte of the task at the size, with the corpus as the mix.
double nsPerByte(const Task &task, const std::string &corpus, size_t size) {
    if (size >= corpus.size()) {
        std::string bytes = repeatedTo(corpus, size);
        return task.secondsPerRun(bytes) * 1e9 / static_cast<double>(bytes.size());
    }
    double seconds = 0;
    for (size_t start = 0; start < corpus.size(); start += size) {
        seconds += task.secondsPerRun(corpus.substr(start, size));
    }
    return seconds * 1e9 / static_cast<double>(corpus.size());
}

uint32_t size32(const std::string &bytes) {
    return static_cast<uint32_t>(bytes.size());
}

double events(const std::string &bytes) {
    return fastestSeconds([&] { torvParseEvents(bytes.data(), size32(bytes)); });
}

double treeOf(int32_t type, const std::string &bytes) {
    return fastestSeconds(
        [&] { torvDestroyTree(torvBuildTree(type, bytes.data(), size32(bytes))); });
}

double writeOf(int32_t type, const std::string &bytes) {
    TorvParserRecord *parser = torvBuildTree(type, bytes.data(), size32(bytes));
    if (parser == nullptr) {
        return NAN;
    }
    double seconds = fastestSeconds([&] { torvWriteTree(parser); });
    torvDestroyTree(parser);
    return seconds;
}

// Writing to a stream on /dev/null: the walk and the formatting without a growing output block,
// which a large string takes fresh from the kernel page by page.
double streamOf(int32_t type, const std::string &bytes) {
    FILE *sink = std::fopen("/dev/null", "w");
    TorvParserRecord *parser = torvBuildTree(type, bytes.data(), size32(bytes));
    double seconds = NAN;
    if (sink != nullptr && parser != nullptr) {
        seconds = fastestSeconds([&] { torvWriteTreeTo(parser, sink); });
    }
    if (parser != nullptr) {
        torvDestroyTree(parser);
    }
    if (sink != nullptr) {
        std::fclose(sink);
    }
    return seconds;
}

double xmlTree(const std::string &bytes) {
    return treeOf(TORV_EXTENSION_XML, bytes);
}
double htmlTree(const std::string &bytes) {
    return treeOf(TORV_EXTENSION_HTML, bytes);
}
double xmlWrite(const std::string &bytes) {
    return writeOf(TORV_EXTENSION_XML, bytes);
}
double htmlWrite(const std::string &bytes) {
    return writeOf(TORV_EXTENSION_HTML, bytes);
}
double xmlStream(const std::string &bytes) {
    return streamOf(TORV_EXTENSION_XML, bytes);
}
double htmlStream(const std::string &bytes) {
    return streamOf(TORV_EXTENSION_HTML, bytes);
}

constexpr Task kTasks[] = {
    {"events, XML", InputKind::Xml, events, 1, 256, 0.10},
    {"events, HTML", InputKind::Html, events, 1, 256, 0.10},
    {"XML tree", InputKind::Xml, xmlTree, 16, 1024, 0.10},
    {"HTML tree", InputKind::Html, htmlTree, 16, 1024, 0.10},
    {"XML tree to string", InputKind::Xml, xmlWrite, 1, 256, 0.25},
    {"HTML tree to string", InputKind::Html, htmlWrite, 1, 256, 0.25},
    {"XML tree to /dev/null", InputKind::Xml, xmlStream, 1, 256, 0},
    {"HTML tree to /dev/null", InputKind::Html, htmlStream, 1, 256, 0},
};

struct Options {
    size_t minMiB = 0;
    size_t maxMiB = 1024;
    std::string only; // measure only the tasks whose name holds it
};

Options parseOptions(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--min-mib=", 10) == 0) {
            options.minMiB = static_cast<size_t>(std::atol(argv[i] + 10));
        } else if (std::strncmp(argv[i], "--max-mib=", 10) == 0) {
            options.maxMiB = static_cast<size_t>(std::atol(argv[i] + 10));
        } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
            options.only = argv[i] + 7;
        }
    }
    return options;
}

void printHeader(const std::vector<size_t> &sizes) {
    std::printf("Time per input byte (ns/B, CPU time, fastest of at least %d runs in each of %d "
                "rounds that take the sizes in turn); a tree's time "
                "includes destroying it; malloc keeps freed memory and serves blocks below 32 MiB "
                "from its heap. Each task is compared with the smallest size it is measured at.\n\n"
                "| task |",
                kMinRuns, kRounds);
    for (size_t mib : sizes) {
        std::printf(mib >= 1024 ? " %zu GiB |" : " %zu MiB |", mib >= 1024 ? mib / 1024 : mib);
    }
    std::printf(" widest gap to the smallest | allowed | within |\n|---|");
    for (size_t i = 0; i < sizes.size() + 3; ++i) {
        std::printf("--:|");
    }
    std::printf("\n");
}

// The sizes of the table that the task is measured at.
std::vector<size_t> sizesOf(const Task &task, const std::vector<size_t> &sizes) {
    std::vector<size_t> own;
    for (size_t mib : sizes) {
        if (mib >= task.smallestMiB && mib <= task.largestMiB) {
            own.push_back(mib);
        }
    }
    return own;
}

void measureTask(const Task &task, const std::string &corpus, const std::vector<size_t> &sizes) {
    const std::vector<size_t> own = sizesOf(task, sizes);
    if (own.empty()) {
        return;
    }
    std::vector<double> perByte(own.size(), INFINITY);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < own.size(); ++i) {
            const double measured = nsPerByte(task, corpus, own[i] * kMiB);
            perByte[i] = std::min(perByte[i], measured);
            std::fprintf(stderr, "%s, %zu MiB: %.2f ns/B\n", task.name, own[i], measured);
        }
    }
    double widest = 0;
    std::printf("| %s |", task.name);
    size_t next = 0;
    for (size_t mib : sizes) {
        if (next < own.size() && own[next] == mib) {
            widest = std::max(widest, std::fabs(perByte[next] / perByte.front() - 1));
            std::printf(" %.2f |", perByte[next++]);
        } else {
            std::printf(" – |");
        }
    }
    if (task.tolerance > 0) {
        std::printf(" %+.1f%% | %.0f%% | %s |\n", widest * 100, task.tolerance * 100,
                    widest <= task.tolerance ? "yes" : "NO");
    } else {
        std::printf(" %+.1f%% | – | – |\n", widest * 100);
    }
    std::fflush(stdout);
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    // Every size runs on heap pages that earlier runs touched, as the small sizes do anyway;
    // otherwise large trees would pay first-touch page faults on every run and the comparison
    // would measure the kernel.
    keepFreedMemory();
    Options options = parseOptions(argc, argv);
    std::vector<size_t> sizes;
    for (size_t mib : kSizesMiB) {
        if (mib >= options.minMiB && mib <= options.maxMiB) {
            sizes.push_back(mib);
        }
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "no size between --min-mib and --max-mib\n");
        return 2;
    }
    const std::string corpora[] = {corpusOf(InputKind::Xml), corpusOf(InputKind::Html)};
    printHeader(sizes);
    for (const Task &task : kTasks) {
        if (std::string(task.name).find(options.only) != std::string::npos) {
            measureTask(task, corpora[task.kind == InputKind::Html ? 1 : 0], sizes);
        }
    }
    return 0;
}
