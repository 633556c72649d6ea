// Streams very large inputs through the parser and accounts for every byte (run by hand; it
// needs gigabytes of disk and minutes):
//
//   torv_stress_large_input [--events-gib N] [--file-gib N] [--long-text-gib N] [--dir DIR]
//
// Events mode feeds N GiB (default 1) of generated markup to _torvParseChunk in uneven chunks,
// once with the default hooks and once with counting hooks, and checks that the peak resident
// memory stays flat. File mode writes a file of N GiB (default
// 4.25, so that sizes and counts pass 32 bits) into DIR (default /tmp), parses it with
// torvParserParseFile, and checks that the bytes handed to the divert hook, the transition
// bytes, the comment dashes the rules drop and the text after the last tag add up to the file
// size, and that every record of the input produced its events. Long-text mode feeds a text of
// N GiB (default 4.25) between two tags and checks that it arrives as the empty text, with the
// events around it intact. Exit status 0 when every check holds.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <torv/parser.h>

namespace {

// One record of the generated input. It holds no blank that the rules drop without a hook call
// (a blank before a tag name, or between attributes after a quoted value), so every byte shows
// up in some hook call. Its events: 14 texts, 9 begins, 5 ends, 6 attributes, 1 comment.
std::string record(uint64_t number) {
    const std::string n = std::to_string(number);
    return "<div class=item id=n" + n + ">text " + n +
           " &amp; more<br/><img src=a.png alt=\"a picture\"><!-- a comment -- with dashes "
           "---><p>para<b>bold</b></p><input checked disabled>\n<ul><li>one<li>two</ul>\n</div>\n";
}

constexpr uint64_t kTextsPerRecord = 14;
constexpr uint64_t kBeginsPerRecord = 9;
constexpr uint64_t kEndsPerRecord = 5;
constexpr uint64_t kAttributesPerRecord = 6;
constexpr uint64_t kCommentsPerRecord = 1;

// A block of whole records, about 1 MiB, so that records straddle the driver's chunks.
struct Block {
    std::string bytes;
    uint64_t records = 0;
};

Block makeBlock(uint64_t firstNumber) {
    Block block;
    while (block.bytes.size() < (1u << 20)) {
        block.bytes += record(firstNumber + block.records);
        ++block.records;
    }
    return block;
}

struct Tally {
    uint64_t divertBytes = 0;
    uint64_t diverts = 0;
    uint64_t droppedDashes = 0;
    uint64_t leftAtEnd = 0;
    uint64_t texts = 0;
    uint64_t finalTexts = 0; // delivered at the end of the input
    uint64_t begins = 0;
    uint64_t ends = 0;
    uint64_t attributes = 0;
    uint64_t comments = 0;

    uint64_t accountedBytes() const { return divertBytes + diverts + droppedDashes + leftAtEnd; }
};

Tally &tallyOf(void *context) {
    return *static_cast<Tally *>(context);
}

const TorvHandlerSet kCountingHandlers = {
    nullptr,
    // Text that the input left inside a tag is released right after this handler.
    [](TorvParserRecord *parser, void *c) { tallyOf(c).leftAtEnd += parser->textLength; },
    [](TorvParserRecord *, void *c, const char *) { ++tallyOf(c).begins; },
    [](TorvParserRecord *, void *c, const char *) { ++tallyOf(c).ends; },
    [](TorvParserRecord *, void *c, const char *, const char *) { ++tallyOf(c).attributes; },
    // Every text comes at a "<", in the tag name state, but the one after the last tag, which
    // comes at the end of the input.
    [](TorvParserRecord *parser, void *c, const char *) {
        Tally &tally = tallyOf(c);
        if (parser->currentState == &parser->stateTable[TORV_STATE_CONTENT]) {
            ++tally.finalTexts;
            tally.leftAtEnd += parser->textLength;
        } else {
            ++tally.texts;
        }
    },
    [](TorvParserRecord *, void *c, const char *) { ++tallyOf(c).comments; },
};

// Inside a comment, a rule that newly sets a dash flag is one that drops its "-".
void countDroppedDashes(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags) {
    const uint32_t dashes = TORV_FLAG_DASH1 | TORV_FLAG_DASH2;
    if (parser->currentState == &parser->stateTable[TORV_STATE_COMMENT] &&
        (newFlags & ~oldFlags & dashes) != 0) {
        ++tallyOf(parser->userContext).droppedDashes;
    }
}

void countDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags, uint32_t newFlags,
                 char *text, uint32_t length) {
    Tally &tally = tallyOf(parser->userContext);
    ++tally.diverts;
    tally.divertBytes += length;
    _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
}

void installCounting(TorvParserRecord *parser, Tally *tally) {
    torvParserInitialize(parser, TORV_EXTENSION_NONE, &kCountingHandlers, tally);
    parser->onStateChange = countDroppedDashes;
    parser->onDivert = countDivert;
}

long peakResidentKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool check(bool holds, const char *what) {
    std::printf("  %-60s %s\n", what, holds ? "ok" : "FAILED");
    return holds;
}

bool checkEvents(const Tally &tally, uint64_t records) {
    bool ok = check(tally.texts == records * kTextsPerRecord, "text events: 14 per record");
    ok &= check(tally.begins == records * kBeginsPerRecord, "element begins: 9 per record");
    ok &= check(tally.ends == records * kEndsPerRecord, "element ends: 5 per record");
    ok &= check(tally.attributes == records * kAttributesPerRecord, "attributes: 6 per record");
    ok &= check(tally.comments == records * kCommentsPerRecord, "comments: 1 per record");
    return ok;
}

// The record's accounting must be exact on one block before it can vouch for gigabytes.
bool selfCheck() {
    const Block block = makeBlock(0);
    Tally tally;
    TorvParserRecord parser;
    installCounting(&parser, &tally);
    torvParserParseString(&parser, block.bytes.data(), static_cast<uint32_t>(block.bytes.size()));
    torvParserDestroy(&parser, 0);
    std::printf("self-check on one block of %zu bytes:\n", block.bytes.size());
    bool ok = check(tally.accountedBytes() == block.bytes.size(), "every byte accounted for");
    ok &= check(tally.finalTexts == 1, "the text after the last tag delivered at the end");
    return checkEvents(tally, block.records) && ok;
}

// With the counting hooks every byte is accounted for; with the default hooks (the scanner may
// then skip what changes nothing) the events are counted all the same.
bool streamEvents(uint64_t totalBytes, bool countingHooks) {
    std::printf("events mode, %s hooks: %" PRIu64 " bytes through _torvParseChunk\n",
                countingHooks ? "counting" : "default", totalBytes);
    Tally tally;
    TorvParserRecord parser;
    if (countingHooks) {
        installCounting(&parser, &tally);
    } else {
        torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kCountingHandlers, &tally);
    }
    const auto start = std::chrono::steady_clock::now();
    uint64_t fed = 0;
    uint64_t records = 0;
    long residentAfterWarmUp = 0;
    size_t chunkSize = 4093;
    while (fed < totalBytes) {
        const Block block = makeBlock(records);
        for (size_t at = 0; at < block.bytes.size();) {
            const size_t count = std::min(chunkSize, block.bytes.size() - at);
            _torvParseChunk(&parser, block.bytes.data() + at, static_cast<uint32_t>(count));
            at += count;
            chunkSize = chunkSize * 7 % 65521 + 1; // uneven chunks, from 1 byte to 64 KiB
        }
        fed += block.bytes.size();
        records += block.records;
        if (residentAfterWarmUp == 0 && fed >= (uint64_t{64} << 20)) {
            residentAfterWarmUp = peakResidentKib();
        }
    }
    torvParserFinish(&parser); // the line break after the last record, and the release
    torvParserDestroy(&parser, 0);
    const long residentAtEnd = peakResidentKib();
    const double seconds = secondsSince(start);
    std::printf("  %.1f s, %.0f MB/s; peak resident %ld KiB after 64 MiB, %ld KiB at the end\n",
                seconds, static_cast<double>(fed) / seconds / 1e6, residentAfterWarmUp,
                residentAtEnd);
    bool ok = !countingHooks || check(tally.accountedBytes() == fed, "every byte accounted for");
    ok &= check(residentAtEnd - residentAfterWarmUp < 2048, "peak resident memory grew < 2 MiB");
    ok &= check(tally.finalTexts == 1, "the text after the last tag delivered at the end");
    return checkEvents(tally, records) && ok;
}

bool writeFile(const std::string &path, uint64_t totalBytes, uint64_t *written, uint64_t *records) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    *written = 0;
    *records = 0;
    while (*written < totalBytes) {
        const Block block = makeBlock(*records);
        if (std::fwrite(block.bytes.data(), 1, block.bytes.size(), file) != block.bytes.size()) {
            std::perror(path.c_str());
            std::fclose(file);
            return false;
        }
        *written += block.bytes.size();
        *records += block.records;
    }
    // A text after the last tag, which the parse delivers at the end of the input.
    const char tail[] = "trailing text after the last tag";
    std::fwrite(tail, 1, sizeof tail - 1, file);
    *written += sizeof tail - 1;
    return std::fclose(file) == 0;
}

bool parseLargeFile(const std::string &directory, uint64_t totalBytes) {
    const std::string path = directory + "/torv-stress-large-input.html";
    uint64_t size = 0;
    uint64_t records = 0;
    std::printf("file mode: writing %s\n", path.c_str());
    if (!writeFile(path, totalBytes, &size, &records)) {
        std::remove(path.c_str());
        return false;
    }
    std::printf("  %" PRIu64 " bytes, %" PRIu64 " records; parsing with torvParserParseFile\n",
                size, records);
    Tally tally;
    TorvParserRecord parser;
    installCounting(&parser, &tally);
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = torvParserParseFile(&parser, path.c_str());
    const double seconds = secondsSince(start);
    torvParserDestroy(&parser, 0);
    std::remove(path.c_str());
    std::printf("  %.1f s, %.0f MB/s, peak resident %ld KiB\n", seconds,
                static_cast<double>(size) / seconds / 1e6, peakResidentKib());
    std::printf("  divert text %" PRIu64 " + transitions %" PRIu64 " + dropped dashes %" PRIu64
                " + left at the end %" PRIu64 " = %" PRIu64 "\n",
                tally.divertBytes, tally.diverts, tally.droppedDashes, tally.leftAtEnd,
                tally.accountedBytes());
    bool ok = check(result == 1, "torvParserParseFile returned 1");
    if (totalBytes > UINT32_MAX) {
        ok &= check(size > UINT32_MAX, "the file is larger than 4 GiB");
    }
    ok &= check(tally.accountedBytes() == size, "every byte accounted for");
    ok &= check(tally.finalTexts == 1, "the text after the last tag delivered at the end");
    return checkEvents(tally, records) && ok;
}

struct LongTextEvents {
    std::string log; // begins as <name, texts as their length in brackets
};

const TorvHandlerSet kLongTextHandlers = {
    nullptr,
    nullptr,
    [](TorvParserRecord *, void *c, const char *name) {
        static_cast<LongTextEvents *>(c)->log += std::string("<") + name;
    },
    nullptr,
    nullptr,
    [](TorvParserRecord *, void *c, const char *text) {
        std::string &log = static_cast<LongTextEvents *>(c)->log;
        log += '[';
        log += std::to_string(std::strlen(text));
        log += ']';
    },
    nullptr,
};

// A text too long to count in 32 bits is dropped whole: it arrives as "", never as its last part.
bool streamLongText(uint64_t textBytes) {
    std::printf("long text: %" PRIu64 " bytes of text between two tags through _torvParseChunk\n",
                textBytes);
    LongTextEvents events;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &kLongTextHandlers, &events);
    const auto start = std::chrono::steady_clock::now();
    _torvParseChunk(&parser, "<a>", 3);
    const std::string piece(size_t{1} << 20, 'x');
    for (uint64_t fed = 0; fed < textBytes;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(piece.size(), textBytes - fed));
        _torvParseChunk(&parser, piece.data(), static_cast<uint32_t>(count));
        fed += count;
    }
    _torvParseChunk(&parser, "<b>tail", 7);
    torvParserFinish(&parser);
    torvParserDestroy(&parser, 0);
    std::printf("  %.1f s, peak resident %ld KiB; events %s\n", secondsSince(start),
                peakResidentKib(), events.log.c_str());
    const bool tooLong = textBytes > UINT32_MAX - 1;
    const std::string expected = "[0]<a[" + std::to_string(tooLong ? 0 : textBytes) + "]<b[4]";
    return check(events.log == expected, tooLong ? "the text past 4 GiB arrives as the empty text"
                                                 : "the text arrives whole");
}

uint64_t gibibytes(const char *text) {
    return static_cast<uint64_t>(std::atof(text) * static_cast<double>(uint64_t{1} << 30));
}

} // namespace

int main(int argc, char **argv) {
    uint64_t eventsBytes = uint64_t{1} << 30;
    uint64_t fileBytes = uint64_t{17} << 28; // 4.25 GiB
    uint64_t longTextBytes = uint64_t{17} << 28;
    std::string directory = "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--events-gib") == 0) {
            eventsBytes = gibibytes(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--file-gib") == 0) {
            fileBytes = gibibytes(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--long-text-gib") == 0) {
            longTextBytes = gibibytes(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            directory = argv[i + 1];
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--events-gib N] [--file-gib N] [--long-text-gib N] [--dir DIR]\n",
                argv[0]);
            return 2;
        }
    }
    bool ok = selfCheck();
    ok = ok && (eventsBytes == 0 || streamEvents(eventsBytes, false));
    ok = ok && (eventsBytes == 0 || streamEvents(eventsBytes, true));
    ok = ok && (fileBytes == 0 || parseLargeFile(directory, fileBytes));
    ok = ok && (longTextBytes == 0 || streamLongText(longTextBytes));
    std::printf("%s\n", ok ? "all checks passed" : "SOME CHECKS FAILED");
    return ok ? 0 : 1;
}
