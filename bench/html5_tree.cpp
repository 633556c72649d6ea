// The standard HTML tree (torv/html5.h) on the corpus HTML files beside torv's specified HTML
// builder: one call, and the same bytes fed in 64 KiB pieces; and the hostile inputs whose cost
// must stay linear, at two sizes each (time per byte should not grow with the size).
//
//   torv_bench_html5 [FILE...] [--benchmark_* flags]
#include "benchmark_start.h"
#include "heap.h"
#include "inputs.h"
#include "torv_tasks.h"

#include <string>
#include <torv/html5.h>
#include <vector>

namespace {

using torvbench::Input;

constexpr size_t kPiece = 64 * 1024;

void parseWhole(benchmark::State &state, const Input *input) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    for (auto _ : state) {
        torvHtml5ParserParseString(parser, input->bytes.data(), input->bytes.size());
        benchmark::DoNotOptimize(torvHtml5ParserGetDocument(parser));
    }
    torvHtml5ParserDestroy(parser);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

void parseInPieces(benchmark::State &state, const Input *input) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    for (auto _ : state) {
        for (size_t at = 0; at < input->bytes.size(); at += kPiece) {
            const size_t size = std::min(kPiece, input->bytes.size() - at);
            torvHtml5ParserFeed(parser, input->bytes.data() + at, size);
        }
        torvHtml5ParserFinish(parser);
        benchmark::DoNotOptimize(torvHtml5ParserGetDocument(parser));
    }
    torvHtml5ParserDestroy(parser);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

void specifiedBuilder(benchmark::State &state, const Input *input) {
    for (auto _ : state) {
        TorvParserRecord *parser = torvbench::torvBuildTree(
            TORV_EXTENSION_HTML, input->bytes.data(), static_cast<uint32_t>(input->bytes.size()));
        torvbench::torvDestroyTree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

std::string repeat(const std::string &piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t index = 0; index < times; ++index) {
        out += piece;
    }
    return out;
}

std::string reopenedFormatting(size_t count) {
    std::string markup = "<p>";
    for (size_t index = 0; index < count; ++index) {
        markup += "<b id=" + std::to_string(index) + ">";
    }
    return markup + repeat("</p>x", count / 100);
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
        add("nested-div", repeat("<div>", n));
        add("inline-under-special", "<span><div>" + repeat("<x>", n) + repeat("</span>", n));
        add("reopened-formatting", reopenedFormatting(n));
        add("adoption-deep", "<b>" + repeat("<div>", n) + repeat("</b>", n));
        add("adoption-in-reach",
            repeat("<b>" + repeat("<div>", 250) + repeat("</b>", 40), n / 250));
        add("foster-parented", "<table>" + repeat("<b>x<tr><td>y</td></tr>", n) + "</table>");
    }
    return inputs;
}

} // namespace

int main(int argc, char **argv) {
    torvbench::keepFreedMemory(); // as the comparison program measures trees
    std::vector<char *> arguments = torvbench::startBenchmark(argc, argv);
    std::vector<std::string> paths(arguments.begin() + 1, arguments.end());
    if (paths.empty()) {
        paths = torvbench::corpusFiles();
    }
    std::vector<Input> inputs;
    for (Input &input : torvbench::loadFiles(paths)) {
        if (input.kind == torvbench::InputKind::Html) {
            inputs.push_back(std::move(input));
        }
    }
    const size_t files = inputs.size();
    for (Input &input : hostileInputs()) {
        inputs.push_back(std::move(input));
    }
    for (size_t index = 0; index < inputs.size(); ++index) {
        const Input *input = &inputs[index];
        benchmark::RegisterBenchmark(("html5/whole/" + input->name).c_str(), parseWhole, input);
        if (index < files) {
            benchmark::RegisterBenchmark(("html5/64KiB-pieces/" + input->name).c_str(),
                                         parseInPieces, input);
            benchmark::RegisterBenchmark(("specified-html/" + input->name).c_str(),
                                         specifiedBuilder, input);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
