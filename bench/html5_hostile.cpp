// The standard HTML tree (torv/html5.h) on inputs built to make it slow: each at two sizes, four
// times apart, so that a time per byte that stays flat shows the cost is linear. The corpus and
// the peers are measured by torv_bench_html5.
//
//   torv_bench_html5_hostile [--benchmark_* flags]
#include "benchmark_start.h"
#include "heap.h"
#include "inputs.h"
#include "synthetic.h"

#include <string>
#include <torv/html5.h>
#include <vector>

namespace {

using torvbench::Input;
using torvbench::repeated;

void parseWhole(benchmark::State &state, const Input *input) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    for (auto _ : state) {
        torvHtml5ParserParseString(parser, input->bytes.data(), input->bytes.size());
        benchmark::DoNotOptimize(torvHtml5ParserGetDocument(parser));
    }
    torvHtml5ParserDestroy(parser);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

std::string reopenedFormatting(size_t count) {
    std::string markup = "<p>";
    for (size_t index = 0; index < count; ++index) {
        markup += "<b id=" + std::to_string(index) + ">";
    }
    return markup + repeated("</p>x", count / 100);
}

// Hostile inputs at n and 4n units.
std::vector<Input> hostileInputs() {
    std::vector<Input> inputs;
    for (size_t n : {size_t{50000}, size_t{200000}}) {
        const std::string size = std::to_string(n);
        auto add = [&](const std::string &name, std::string bytes) {
            inputs.push_back(Input{"hostile/" + name + "/" + size, torvbench::InputKind::Html,
                                   false, std::move(bytes)});
        };
        add("nested-div", repeated("<div>", n));
        add("inline-under-special", "<span><div>" + repeated("<x>", n) + repeated("</span>", n));
        add("reopened-formatting", reopenedFormatting(n));
        add("adoption-deep", "<b>" + repeated("<div>", n) + repeated("</b>", n));
        add("adoption-in-reach",
            repeated("<b>" + repeated("<div>", 250) + repeated("</b>", 40), n / 250));
        add("foster-parented", "<table>" + repeated("<b>x<tr><td>y</td></tr>", n) + "</table>");
    }
    return inputs;
}

} // namespace

int main(int argc, char **argv) {
    torvbench::keepFreedMemory(); // as the comparison programs measure trees
    torvbench::startBenchmark(argc, argv);
    const std::vector<Input> inputs = hostileInputs();
    for (const Input &input : inputs) {
        benchmark::RegisterBenchmark(("html5/" + input.name).c_str(), parseWhole, &input);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
