// What selecting costs next to parsing: for each corpus file (or the given ones), the time to
// parse it into a tree, and the time each selector takes to list its matches in that tree, as a
// share of the parse. The target: a[href] and div.section > h2 + p over nodejs-api-all.html take
// at most a tenth of its parse each. Parsing is measured as the comparison table measures its
// tree rows, malloc in a long-running process's steady state, but without destroying the tree;
// the table's tree row (build and destroy) is shown beside it.
//
//   torv_bench_select [benchmark flags] [files...]
//
// A second table shows how a selection's time grows with the selector: chains of 50 to 400
// compounds whose leftmost compound matches nothing, so that every walk runs to its end, over
// 10,000 siblings ("~") or 10,000 nested elements (a blank). Each doubling of the chain should
// about double the time, not square it.
//
// Progress goes to stderr, the tables to stdout. Times are CPU time, the fastest of the
// repetitions, which run interleaved at random.
#include "benchmark_start.h"
#include "heap.h"
#include "inputs.h"
#include "synthetic.h"
#include "torv_tasks.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <torv/select.h>
#include <vector>

namespace torvbench {
namespace {

// The two the target names first, then one of each kind of work a selector can ask for.
const char *const kSelectors[] = {
    "a[href]",
    "div.section > h2 + p",
    "p",
    "div p",
    "h2 ~ p",
    "a[href*=http i]",
    "li:nth-child(2n+1)",
    ":is(h2, h3):has(+ p)",
};
constexpr size_t kTargetSelectors = 2;
constexpr const char *kTargetFile = "nodejs-api-all.html";
constexpr double kTargetShare = 0.10;

struct ParsedInput {
    Input input;
    TorvParserRecord *parser = nullptr;
    DomNodeRecord *document = nullptr;
};

int32_t extensionOf(const Input &input) {
    return input.kind == InputKind::Html ? TORV_EXTENSION_HTML : TORV_EXTENSION_XML;
}

DomNodeRecord *documentOf(TorvParserRecord *parser) {
    return parser->extensionType == TORV_EXTENSION_HTML ? torvExtensionHtmlGetDocument(parser)
                                                        : torvExtensionXmlGetDocument(parser);
}

// Parsing into a new tree; destroying it is timed only when asked.
void parse(benchmark::State &state, const Input *input, bool destroyToo) {
    for (auto _ : state) {
        TorvParserRecord *parser = torvBuildTree(extensionOf(*input), input->bytes.data(),
                                                 static_cast<uint32_t>(input->bytes.size()));
        benchmark::DoNotOptimize(parser);
        if (!destroyToo) {
            state.PauseTiming();
        }
        torvDestroyTree(parser);
        if (!destroyToo) {
            state.ResumeTiming();
        }
    }
}

// The selection alone: releasing its list is not timed.
void selectAll(benchmark::State &state, DomNodeRecord *document,
               const DomSelectorRecord *selector) {
    for (auto _ : state) {
        DomNodeListRecord *matches = domNodeSelectAll(document, selector);
        benchmark::DoNotOptimize(matches);
        state.PauseTiming();
        domNodeListDestroy(matches);
        state.ResumeTiming();
    }
}

// The nth selection (1 or 2) on a tree just built, the earlier ones and everything else untimed:
// the first walks the tree, the second builds the index of its elements that later ones scan.
void selectOnFreshTree(benchmark::State &state, const Input *input,
                       const DomSelectorRecord *selector, int nth) {
    for (auto _ : state) {
        state.PauseTiming();
        TorvParserRecord *parser = torvBuildTree(extensionOf(*input), input->bytes.data(),
                                                 static_cast<uint32_t>(input->bytes.size()));
        DomNodeRecord *document = documentOf(parser);
        for (int i = 1; i < nth; ++i) {
            domNodeListDestroy(domNodeSelectAll(document, selector));
        }
        state.ResumeTiming();
        DomNodeListRecord *matches = domNodeSelectAll(document, selector);
        benchmark::DoNotOptimize(matches);
        state.PauseTiming();
        domNodeListDestroy(matches);
        torvDestroyTree(parser);
        state.ResumeTiming();
    }
}

// The fastest CPU time of each benchmark, in milliseconds per iteration.
class FastestReporter : public benchmark::ConsoleReporter {
  public:
    FastestReporter() : benchmark::ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (fastest || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                milliseconds[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
    }
    std::map<std::string, double> milliseconds;
};

// The chains: each over a generated tree of kChainElements elements that only its last
// compound, b, matches at the end.
struct Chain {
    const char *label;
    const char *combinator; // between the compounds
    const char *shown;      // the combinator as the table names it
    Input input;
    TorvParserRecord *parser = nullptr;
    DomNodeRecord *document = nullptr;
};

constexpr int kChainElements = 10000;
constexpr int kChainLengths[] = {50, 100, 200, 400};

// "x ~ a ~ ... ~ a ~ b": x matches nothing.
std::string chainSelector(const Chain &chain, int compounds) {
    std::string text = "x";
    text += repeated(std::string(chain.combinator) + "a", compounds - 2);
    text += chain.combinator;
    text += "b";
    return text;
}

std::vector<Chain> makeChains() {
    std::vector<Chain> chains;
    const std::string siblings = "<r>" + repeated("<a/>", kChainElements - 1) + "<b/></r>";
    const std::string nested =
        repeated("<a>", kChainElements - 1) + "<b/>" + repeated("</a>", kChainElements - 1);
    chains.push_back({"siblings", " ~ ", "~", {"siblings", InputKind::Xml, false, siblings}});
    chains.push_back({"nested", " ", "blank", {"nested", InputKind::Xml, false, nested}});
    return chains;
}

std::string chainName(const Chain &chain, int compounds) {
    return "chain/" + std::string(chain.label) + "/" + std::to_string(compounds);
}

std::string parseName(const Input &input) {
    return "parse/" + input.name;
}

std::string treeName(const Input &input) {
    return "tree/" + input.name;
}

std::string selectName(const Input &input, const char *selector) {
    return "select/" + input.name + "/" + selector;
}

std::string freshName(const Input &input, const char *selector, int nth) {
    return "fresh/" + input.name + "/" + selector + "/" + std::to_string(nth);
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    const std::vector<char *> arguments = startBenchmark(argc, argv);

    keepFreedMemory();
    std::vector<ParsedInput> parsed;
    for (Input &input : loadFiles(filesOrCorpus(arguments))) {
        ParsedInput entry;
        entry.input = std::move(input);
        entry.parser = torvBuildTree(extensionOf(entry.input), entry.input.bytes.data(),
                                     static_cast<uint32_t>(entry.input.bytes.size()));
        if (entry.parser == nullptr) {
            std::fprintf(stderr, "out of memory\n");
            return 1;
        }
        entry.document = documentOf(entry.parser);
        parsed.push_back(std::move(entry));
    }
    std::vector<DomSelectorRecord *> selectors;
    for (const char *text : kSelectors) {
        selectors.push_back(domSelectorNew(text, DOM_SELECTOR_HTML, nullptr));
    }

    for (const ParsedInput &entry : parsed) {
        benchmark::RegisterBenchmark(parseName(entry.input).c_str(), parse, &entry.input, false)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", smallestOf);
        benchmark::RegisterBenchmark(treeName(entry.input).c_str(), parse, &entry.input, true)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", smallestOf);
        for (size_t i = 0; i < selectors.size(); ++i) {
            benchmark::RegisterBenchmark(selectName(entry.input, kSelectors[i]).c_str(), selectAll,
                                         entry.document, selectors[i])
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", smallestOf);
            for (int nth = 1; nth <= 2 && i < kTargetSelectors && entry.input.name == kTargetFile;
                 ++nth) {
                benchmark::RegisterBenchmark(freshName(entry.input, kSelectors[i], nth).c_str(),
                                             selectOnFreshTree, &entry.input, selectors[i], nth)
                    ->Unit(benchmark::kMillisecond)
                    ->ComputeStatistics("min", smallestOf);
            }
        }
    }
    std::vector<Chain> chains = makeChains();
    std::vector<DomSelectorRecord *> chainSelectors;
    for (Chain &chain : chains) {
        chain.parser = torvBuildTree(TORV_EXTENSION_XML, chain.input.bytes.data(),
                                     static_cast<uint32_t>(chain.input.bytes.size()));
        if (chain.parser == nullptr) {
            std::fprintf(stderr, "out of memory\n");
            return 1;
        }
        chain.document = documentOf(chain.parser);
        for (const int compounds : kChainLengths) {
            chainSelectors.push_back(
                domSelectorNew(chainSelector(chain, compounds).c_str(), DOM_SELECTOR_XML, nullptr));
            benchmark::RegisterBenchmark(chainName(chain, compounds).c_str(), selectAll,
                                         chain.document, chainSelectors.back())
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", smallestOf);
        }
    }
    FastestReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("Selecting every match below the document (domNodeSelectAll) beside parsing the "
                "file into a tree (parse: the tree kept; tree: built and destroyed, as in the "
                "comparison table); CPU time, the fastest of the repetitions. The target is judged "
                "on the parse.\n\n"
                "| file | selector | matches | select ms | parse ms | share of parse | tree ms "
                "| share of tree |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
    int missed = 0;
    const auto timeOf = [&](const std::string &name) {
        const auto found = reporter.milliseconds.find(name);
        return found != reporter.milliseconds.end() ? found->second : 0.0;
    };
    for (const ParsedInput &entry : parsed) {
        const double parseTime = timeOf(parseName(entry.input));
        const double treeTime = timeOf(treeName(entry.input));
        for (size_t i = 0; i < selectors.size(); ++i) {
            const double selectTime = timeOf(selectName(entry.input, kSelectors[i]));
            if (parseTime == 0 || treeTime == 0 || selectTime == 0) {
                continue; // filtered out
            }
            DomNodeListRecord *matches = domNodeSelectAll(entry.document, selectors[i]);
            const double share = selectTime / parseTime;
            const bool target = i < kTargetSelectors && entry.input.name == kTargetFile;
            missed += target && share > kTargetShare ? 1 : 0;
            std::printf(
                "| %s | `%s` | %d | %.3f | %.2f | %.1f%%%s | %.2f | %.1f%% |\n",
                entry.input.name.c_str(), kSelectors[i],
                matches != nullptr ? matches->numEntries : -1, selectTime, parseTime, 100 * share,
                target ? (share <= kTargetShare ? " (target: met)" : " (target: MISSED)") : "",
                treeTime, 100 * selectTime / treeTime);
            domNodeListDestroy(matches);
        }
    }
    if (missed > 0) {
        std::printf("\n%d target row%s missed.\n", missed, missed == 1 ? "" : "s");
    }

    std::printf("\nThe table above selects again and again in one tree: from its second selection "
                "on, a parsed document holds an index of its elements, which selections scan "
                "instead of the tree. The first selections on a tree just built, each timed "
                "alone: the first walks the tree, the second walks it to build the index and then "
                "scans that.\n\n"
                "| file | selector | first ms | share of parse | second ms | share of parse | "
                "later ms |\n|---|---|---:|---:|---:|---:|---:|\n");
    for (const ParsedInput &entry : parsed) {
        const double parseTime = timeOf(parseName(entry.input));
        for (size_t i = 0; i < kTargetSelectors; ++i) {
            const double first = timeOf(freshName(entry.input, kSelectors[i], 1));
            const double second = timeOf(freshName(entry.input, kSelectors[i], 2));
            if (parseTime == 0 || first == 0 || second == 0) {
                continue; // filtered out, or not the target file
            }
            std::printf("| %s | `%s` | %.3f | %.1f%% | %.3f | %.1f%% | %.3f |\n",
                        entry.input.name.c_str(), kSelectors[i], first, 100 * first / parseTime,
                        second, 100 * second / parseTime,
                        timeOf(selectName(entry.input, kSelectors[i])));
        }
    }

    std::printf("\nLong chains whose leftmost compound, x, matches nothing (`x ~ a ~ ... ~ b`, "
                "`x a ... b`), selected below a generated document of %d elements: siblings "
                "under one root, or each nested in the one before. CPU time, the fastest of the "
                "repetitions; linear growth doubles it with the chain.\n\n"
                "| tree | combinator | compounds | select ms | time / the chain half as long |\n"
                "|---|---|---:|---:|---:|\n",
                kChainElements);
    for (const Chain &chain : chains) {
        double shorter = 0;
        for (const int compounds : kChainLengths) {
            const double selectTime = timeOf(chainName(chain, compounds));
            if (selectTime == 0) {
                continue; // filtered out
            }
            std::string growth;
            if (shorter > 0) {
                char ratio[32];
                std::snprintf(ratio, sizeof ratio, "%.2f", selectTime / shorter);
                growth = ratio;
            }
            std::printf("| %s | %s | %d | %.3f | %s |\n", chain.label, chain.shown, compounds,
                        selectTime, growth.c_str());
            shorter = selectTime;
        }
    }
    for (DomSelectorRecord *selector : selectors) {
        domSelectorDestroy(selector);
    }
    for (DomSelectorRecord *selector : chainSelectors) {
        domSelectorDestroy(selector);
    }
    for (Chain &chain : chains) {
        torvDestroyTree(chain.parser);
    }
    for (ParsedInput &entry : parsed) {
        torvDestroyTree(entry.parser);
    }
    return 0;
}
