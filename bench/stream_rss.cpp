// Peak resident memory of an events parse of a long stream fed through _torvParseChunk: the
// corpus files read again and again in fixed chunks (or a generated document, when the corpus is
// absent), so the stream itself is never held in memory.
//
//   torv_stream_rss [--gib=N] [--chunk=BYTES]   (defaults: 1 GiB in 65536-byte chunks)
#include "cpu_clock.h"
#include "heap.h"
#include "inputs.h"
#include "synthetic.h"
#include "torv_tasks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace torvbench {
namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kReportEvery = 256 * kMiB;
constexpr size_t kLimit = 16 * kMiB;

struct Options {
    double gib = 1;
    size_t chunk = 65536;
};

Options parseOptions(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gib=", 6) == 0) {
            options.gib = std::atof(argv[i] + 6);
        } else if (std::strncmp(argv[i], "--chunk=", 8) == 0) {
            options.chunk = static_cast<size_t>(std::atol(argv[i] + 8));
        }
    }
    if (options.chunk == 0) {
        options.chunk = 65536;
    }
    return options;
}

// Hands out the next chunk of an endless stream made of the files, or of the fallback bytes.
class Stream {
  public:
    Stream(std::vector<std::string> files, size_t chunk)
        : files_(std::move(files)), buffer_(chunk) {
        if (files_.empty()) {
            fallback_ = generateDocument(Shape::MarkupDense, 1'000'000);
        }
    }
    ~Stream() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    // The chunk's bytes, valid until the next call; its size is never 0.
    const char *next(size_t &size) {
        if (files_.empty()) {
            size = std::min(buffer_.size(), fallback_.size() - offset_);
            const char *bytes = fallback_.data() + offset_;
            offset_ = (offset_ + size) % fallback_.size();
            return bytes;
        }
        size_t emptyInARow = 0; // files that gave nothing since the last chunk
        while (emptyInARow <= files_.size()) {
            if (file_ == nullptr) {
                file_ = std::fopen(files_[index_].c_str(), "rb");
                index_ = (index_ + 1) % files_.size();
                if (file_ == nullptr) {
                    ++emptyInARow;
                    continue;
                }
            }
            size = std::fread(buffer_.data(), 1, buffer_.size(), file_);
            if (size > 0) {
                return buffer_.data();
            }
            std::fclose(file_);
            file_ = nullptr;
            ++emptyInARow;
        }
        files_.clear(); // none of them gives bytes any more: go on with a generated document
        fallback_ = generateDocument(Shape::MarkupDense, 1'000'000);
        return next(size);
    }

  private:
    std::vector<std::string> files_;
    std::vector<char> buffer_;
    std::string fallback_;
    size_t offset_ = 0;
    size_t index_ = 0;
    FILE *file_ = nullptr;
};

void printMemory(size_t fed) {
    double now = static_cast<double>(residentNow()) / kMiB;
    double peak = static_cast<double>(residentPeak()) / kMiB;
    std::printf("| %zu MiB | %.1f MiB | %.1f MiB |\n", fed / kMiB, now, peak);
}

} // namespace
} // namespace torvbench

int main(int argc, char **argv) {
    using namespace torvbench;
    Options options = parseOptions(argc, argv);
    const size_t total = static_cast<size_t>(options.gib * 1024 * static_cast<double>(kMiB));
    Stream stream(corpusFiles(), options.chunk);
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, noopHandlers(), nullptr);

    std::printf("Events parse of a %.2f GiB stream in %zu-byte chunks through _torvParseChunk.\n\n"
                "| fed | resident now | peak resident |\n|--:|--:|--:|\n",
                options.gib, options.chunk);
    printMemory(0);
    double start = cpuSeconds();
    size_t fed = 0;
    size_t nextReport = kReportEvery;
    while (fed < total) {
        size_t size = 0;
        const char *bytes = stream.next(size);
        size = std::min(size, total - fed);
        _torvParseChunk(&parser, bytes, static_cast<uint32_t>(size));
        fed += size;
        if (fed >= nextReport || fed == total) {
            printMemory(fed);
            nextReport += kReportEvery;
        }
    }
    double seconds = cpuSeconds() - start;
    torvParserParseString(&parser, "", 0); // releases the saved names and the text buffer
    torvParserDestroy(&parser, 0);
    size_t peak = residentPeak();
    std::printf("\n%.0f MB/s; peak resident %.1f MiB: %s the %zu MiB limit.\n",
                static_cast<double>(fed) / seconds / 1e6, peak / double(kMiB),
                peak < kLimit ? "under" : "OVER", kLimit / kMiB);
    return 0;
}
