// What decoding costs next to copying: for each corpus file (or the given ones), the text content
// of its tree raw and decoded, and the file's bytes decoded as one text, beside a plain copy of
// the same bytes; then generated texts dense with references of each kind.
//
//   torv_bench_text [benchmark flags] [files...]
#include "inputs.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <torv/parser.h>
#include <torv/text.h>
#include <vector>

namespace torvbench {
namespace {

// A parsed tree that stays for the whole run.
struct ParsedInput {
    // The benchmarks keep pointers to this entry and to its bytes, so it must stay at one address
    // until the run ends.
    Input input;
    TorvParserRecord *parser = nullptr;
    // Belongs to the parser and stays valid only until that parser parses again or is destroyed.
    DomNodeRecord *document = nullptr;
};

// Call it after the timing loop, when the iteration count is final. With 1000 iterations over 2048
// bytes it reports 2,048,000 bytes, from which the library derives the rate.
void setBytes(benchmark::State &state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Both modes are charged for the raw length, so the raw and decoded rates of one tree share a
// denominator and compare directly, even where decoding shortens the text.
void textContent(benchmark::State &state, const ParsedInput *parsed, int32_t mode) {
    size_t length = 0;
    // This extra raw call only measures the length; it runs before the loop, so it is not timed.
    char *probe = torvTextContent(parsed->document, TORV_TEXT_RAW, &length);
    std::free(probe);
    for (auto _ : state) {
        char *text = torvTextContent(parsed->document, mode, nullptr);
        benchmark::DoNotOptimize(text);
        // Each call hands over a new block, so releasing it is part of the timed work, as it is in
        // the other loops.
        std::free(text);
    }
    setBytes(state, length);
}

// The string is borrowed and must outlive the run. The rate counts input bytes, not the decoded
// output.
void decodeBytes(benchmark::State &state, const std::string *bytes, int32_t mode) {
    for (auto _ : state) {
        char *text = torvTextDecode(bytes->data(), bytes->size(), mode, nullptr);
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
    setBytes(state, bytes->size());
}

// The floor decoding is measured against: a new block and one copy.
void copyBytes(benchmark::State &state, const std::string *bytes) {
    for (auto _ : state) {
        // The extra byte holds the terminator, so even an empty input asks for one byte.
        auto *copy = static_cast<char *>(std::malloc(bytes->size() + 1));
        std::memcpy(copy, bytes->data(), bytes->size());
        copy[bytes->size()] = '\0';
        benchmark::DoNotOptimize(copy);
        std::free(copy);
    }
    setBytes(state, bytes->size());
}

// About a megabyte of prose with one reference per sixteen bytes or so.
std::string denseText(const char *reference) {
    // The size is tested before each round, so the text ends on a whole reference at or just past
    // the limit. With "&amp; " a round adds 11 + 6 = 17 bytes, and 58,824 rounds give 1,000,008.
    std::string text;
    while (text.size() < 1000000) {
        text += "some words ";
        text += reference;
    }
    return text;
}

// One generated text: the label ends the benchmark's name, the reference is repeated between the
// words, and the mode picks the decoding rules.
struct Dense {
    const char *label;
    const char *reference;
    int32_t mode;
};

// The first row has no ampersand and serves as the baseline; the "AT&T" row has ampersands that
// start no reference.
const Dense kDense[] = {
    {"no references", "and ", TORV_TEXT_HTML},
    {"&amp;", "&amp; ", TORV_TEXT_HTML},
    {"&eacute; &rarr; &nbsp;", "&eacute;&rarr;&nbsp; ", TORV_TEXT_HTML},
    {"&CounterClockwiseContourIntegral;", "&CounterClockwiseContourIntegral; ", TORV_TEXT_HTML},
    {"legacy &copy", "&copy ", TORV_TEXT_HTML},
    {"&#233; &#x2192;", "&#233;&#x2192; ", TORV_TEXT_HTML},
    {"AT&T (no reference)", "AT&T ", TORV_TEXT_HTML},
    {"xml &lt; &#233;", "&lt;&#233; ", TORV_TEXT_XML},
};

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    // Removes the flags it recognizes from argv, so it must run before the remaining arguments are
    // taken as paths.
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) {
        paths = corpusFiles();
    }

    // Filled completely before any benchmark is registered, because growing the vector moves its
    // entries and would leave registered pointers dangling.
    std::vector<ParsedInput> parsed;
    for (Input &input : loadFiles(paths)) {
        ParsedInput entry;
        // Moves the bytes out of the loaded input, so everything below reads entry.input instead.
        entry.input = std::move(input);
        const bool html = entry.input.kind == InputKind::Html;
        entry.parser = torvParserNew();
        if (entry.parser == nullptr ||
            torvParserInitialize(entry.parser, html ? TORV_EXTENSION_HTML : TORV_EXTENSION_XML,
                                 nullptr, nullptr) == 0) {
            std::fprintf(stderr, "out of memory\n");
            return 1;
        }
        torvParserParseString(entry.parser, entry.input.bytes.data(),
                              static_cast<uint32_t>(entry.input.bytes.size()));
        entry.document = html ? torvExtensionHtmlGetDocument(entry.parser)
                              : torvExtensionXmlGetDocument(entry.parser);
        parsed.push_back(std::move(entry));
    }

    // From here on the vector must not change: the entries' addresses go into the benchmarks.
    for (const ParsedInput &entry : parsed) {
        const std::string &name = entry.input.name;
        const int32_t mode = entry.input.kind == InputKind::Html ? TORV_TEXT_HTML : TORV_TEXT_XML;
        benchmark::RegisterBenchmark((name + "/text content raw").c_str(), textContent, &entry,
                                     TORV_TEXT_RAW);
        benchmark::RegisterBenchmark((name + "/text content decoded").c_str(), textContent, &entry,
                                     mode);
        benchmark::RegisterBenchmark((name + "/whole file copied").c_str(), copyBytes,
                                     &entry.input.bytes);
        benchmark::RegisterBenchmark((name + "/whole file decoded").c_str(), decodeBytes,
                                     &entry.input.bytes, mode);
    }

    // Built in full first, then registered in a second loop by index, so the pointers to these
    // strings stay good.
    std::vector<std::string> dense;
    dense.reserve(std::size(kDense));
    for (const Dense &kind : kDense) {
        dense.push_back(denseText(kind.reference));
    }
    for (size_t i = 0; i < std::size(kDense); ++i) {
        benchmark::RegisterBenchmark((std::string("dense/") + kDense[i].label).c_str(), decodeBytes,
                                     &dense[i], kDense[i].mode);
    }
    // The registered functions run here, while the parsers and both vectors are still alive.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (ParsedInput &entry : parsed) {
        // The 1 also frees the record, which came from torvParserNew.
        torvParserDestroy(entry.parser, 1);
    }
    return 0;
}
