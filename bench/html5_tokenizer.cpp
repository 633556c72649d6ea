// The HTML standard's tokenizer on its own: for each HTML file of the corpus (or the given
// ones), its tokens fed as one piece and in 64 KiB pieces, in MB/s with the number of tokens;
// then hostile inputs at two sizes each, whose equal MB/s shows that the time stays linear.
//
//   torv_bench_html5_tokenizer [benchmark flags] [files...]
#include "benchmark_start.h"
#include "html5_tokenizer/tokenizer_impl.h"
#include "inputs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvbench {
namespace {

// Counts what it receives, touching each string's length so that nothing is optimized away.
struct CountingSink {
    uint64_t tokens = 0;
    uint64_t bytes = 0;

    void startTag(torv::html5::TagToken &tag) {
        ++tokens;
        bytes += tag.name.size() + tag.attributeCount;
    }
    void endTag(torv::html5::TagToken &tag) {
        ++tokens;
        bytes += tag.name.size();
    }
    void characters(std::string_view text, torv::html5::SourceSpan) {
        ++tokens;
        bytes += text.size();
    }
    void nullCharacter(torv::html5::SourceSpan) { ++tokens; }
    void comment(const torv::html5::CommentToken &comment) {
        ++tokens;
        bytes += comment.text.size();
    }
    void doctype(const torv::html5::DoctypeToken &) { ++tokens; }
    void endOfFile() {}
    bool inForeignContent() { return false; }
};

uint64_t tokenize(const std::string &bytes, size_t pieceSize) {
    CountingSink sink;
    torv::html5::Tokenizer<CountingSink> tokenizer(sink);
    for (size_t at = 0; at < bytes.size(); at += pieceSize) {
        const size_t length = bytes.size() - at < pieceSize ? bytes.size() - at : pieceSize;
        tokenizer.feed(bytes.data() + at, length);
    }
    tokenizer.finish();
    benchmark::DoNotOptimize(sink.bytes);
    return sink.tokens;
}

void measure(benchmark::State &state, const std::string *bytes, size_t pieceSize) {
    uint64_t tokens = 0;
    for (auto _ : state) {
        tokens = tokenize(*bytes, pieceSize);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes->size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}

std::string repeated(const std::string &unit, size_t bytes) {
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) {
        out += unit;
    }
    return out;
}

// Inputs that make a tokenizer slow where it is not linear: a huge text, a tag with a huge
// number of attributes, a huge attribute value, and constructs never closed.
std::vector<std::pair<std::string, std::string>> hostileInputs(size_t megabytes) {
    const size_t size = megabytes << 20;
    std::vector<std::pair<std::string, std::string>> inputs;
    const std::string suffix = std::to_string(megabytes) + "MB";
    const auto named = [&](const char *name) {
        return std::string(name).append("/").append(suffix);
    };
    inputs.emplace_back(named("text"), repeated("plain text with no markup at all ", size));
    std::string attributes = "<p";
    for (size_t i = 0; attributes.size() < size; ++i) {
        attributes.append(" a").append(std::to_string(i)).append("=v");
    }
    inputs.emplace_back(named("distinct-attributes"), attributes + ">");
    inputs.emplace_back(named("repeated-attribute"), "<p" + repeated(" a=v", size) + ">");
    inputs.emplace_back(named("attribute-value"), "<p a=\"" + repeated("value ", size) + "\">");
    inputs.emplace_back(named("unclosed-comment"), "<!--" + repeated("- -> <!- ", size));
    inputs.emplace_back(named("unclosed-doctype"),
                        "<!DOCTYPE html PUBLIC \"" + repeated("x", size));
    inputs.emplace_back(named("unclosed-script"),
                        "<script><!--<script>" + repeated("</scrip <!-- -->", size));
    inputs.emplace_back(named("references"), repeated("&amp;&notin&#x41;&bogus; ", size));
    inputs.emplace_back(named("unclosed-tags"), repeated("<a <b c=\"<", size));
    // Not hostile, but every character checked as UTF-8 of more than one byte.
    inputs.emplace_back(named("utf8-text"),
                        repeated("<p>\u8fd9\u662f\u4e00\u6bb5\u5f88\u957f\u7684\u4e2d\u6587"
                                 "\u6587\u5b57\uff0c\u00e9\u00e8 \U0001F600.</p>\n",
                                 size));
    return inputs;
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    std::vector<char *> arguments = startBenchmark(argc, argv);
    static std::vector<Input> files;
    for (Input &input : loadFiles(filesOrCorpus(arguments))) {
        if (input.kind == InputKind::Html) {
            files.push_back(std::move(input));
        }
    }
    for (const Input &input : files) {
        benchmark::RegisterBenchmark(("html5_tokenizer/" + input.name + "/one_piece").c_str(),
                                     measure, &input.bytes, input.bytes.size() + 1);
        benchmark::RegisterBenchmark(("html5_tokenizer/" + input.name + "/64KiB_pieces").c_str(),
                                     measure, &input.bytes, size_t{64} << 10);
    }
    static std::vector<std::pair<std::string, std::string>> hostile;
    for (size_t megabytes : {8, 16}) {
        for (auto &input : hostileInputs(megabytes)) {
            hostile.push_back(std::move(input));
        }
    }
    // The 100 MB text the tokenizer must stream without holding it.
    hostile.emplace_back("text/100MB", std::string(size_t{100} << 20, 'x'));
    for (const auto &input : hostile) {
        benchmark::RegisterBenchmark(("html5_tokenizer_hostile/" + input.first).c_str(), measure,
                                     &input.second, size_t{64} << 10)
            ->Repetitions(1)
            ->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
