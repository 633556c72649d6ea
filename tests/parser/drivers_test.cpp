// The two input drivers: a file read in 4096-byte chunks gives the same calls as one block.
#include "corpus.h"
#include "event_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using torv_test::EventRecorder;

// A file that lives as long as the test.
class TempFile {
  public:
    // The process id and the name of the running test make up the path, so test processes running
    // side by side do not share a file. It has to be built inside a running test, because
    // current_test_info() is null outside one, and a second TempFile in the same test would get
    // the same path.
    explicit TempFile(const std::string &bytes)
        : path_(testing::TempDir() + "torv_parser_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name()) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a parser opens it. Binary mode keeps "\r\n" as written.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// Markup-like bytes of an exact length: tags, values, comments, blanks and bytes >= 128.
std::string markupOfLength(size_t length) {
    static const char *const kPieces[] = {"<p class=x>", "text ", "</p>", "<!-- c -->",
                                          "<br/>",       "\r\n",  "'q'",  "<a b=\"v w\">",
                                          "\x80\xff",    "&amp;", "<",    ">"};
    // With a fixed seed the standard engine gives the same sequence on each run, so a failure can
    // be repeated.
    std::mt19937 random(42);
    std::string bytes;
    while (bytes.size() < length) {
        bytes += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    }
    // The loop may overshoot by part of a piece; the cut gives the exact length and can leave the
    // last tag or value unfinished.
    bytes.resize(length);
    // The pieces are appended as C strings and so can never bring in a zero byte themselves.
    bytes[length / 3] = '\0'; // zero bytes are read like any other
    return bytes;
}

std::vector<std::string> linesOfString(const std::string &bytes) {
    EventRecorder recorder;
    // Initialising a parser sets its hook fields to the defaults, so the recording hooks go in
    // afterwards.
    recorder.initialize();
    recorder.recordHooks();
    EXPECT_EQ(
        torvParserParseString(recorder.parser(), bytes.data(), static_cast<uint32_t>(bytes.size())),
        1);
    return recorder.lines();
}

// Same steps as linesOfString with only the driver exchanged, so a difference between the two
// lists comes from the way the bytes are fed.
std::vector<std::string> linesOfFile(const std::string &path) {
    EventRecorder recorder;
    recorder.initialize();
    recorder.recordHooks();
    EXPECT_EQ(torvParserParseFile(recorder.parser(), path.c_str()), 1);
    return recorder.lines();
}

TEST(Drivers, FileGivesTheSameCallsAsTheSameBytesInMemory) {
    // 10240 bytes: two full chunks and a half one, so the markup is cut at 4096 and at 8192
    // wherever these fall.
    const std::string bytes = markupOfLength(4096 * 5 / 2);
    const TempFile file(bytes);
    const std::vector<std::string> fromFile = linesOfFile(file.path());
    EXPECT_EQ(fromFile.front(), "initialize");
    EXPECT_EQ(fromFile.back(), "deinitialize");
    EXPECT_EQ(fromFile, linesOfString(bytes));
}

// Inside a comment every byte calls the state-change hook, and the text collected so far grows
// only at the end of a chunk: the lengths seen there show where the chunks end.
TEST(Drivers, FileIsScannedInChunksOf4096Bytes) {
    const std::string bytes = "<!--" + std::string(4096 * 5 / 2 - 4, 'x');
    const TempFile file(bytes);
    std::vector<uint32_t> lengths;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, &lengths);
    // A hook without captures finds the vector through userContext. Storing a length only when it
    // differs from the last one reduces thousands of calls to one entry per chunk.
    parser.onStateChange = [](TorvParserRecord *p, uint32_t, uint32_t) {
        auto *seen = static_cast<std::vector<uint32_t> *>(p->userContext);
        if (seen->empty() || seen->back() != p->textLength) {
            seen->push_back(p->textLength);
        }
    };
    EXPECT_EQ(torvParserParseFile(&parser, file.path().c_str()), 1);
    // The first chunk spends 4 bytes on "<!--" and leaves 4092 of text, the second brings it to
    // 8188. The last 2048 bytes are added after the final byte has been seen, so 10236 does not
    // appear.
    EXPECT_EQ(lengths, (std::vector<uint32_t>{0, 4096 - 4, 2 * 4096 - 4}));
    lengths.clear();
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, &lengths);
    parser.onStateChange = [](TorvParserRecord *p, uint32_t, uint32_t) {
        static_cast<std::vector<uint32_t> *>(p->userContext)->push_back(p->textLength);
    };
    torvParserParseString(&parser, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // In memory the whole input is one chunk, so no hook call sees collected text.
    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(), [](uint32_t n) { return n == 0; }));
}

TEST(Drivers, MissingFileChangesNothing) {
    EventRecorder recorder;
    recorder.initialize();
    recorder.recordHooks();
    TorvParserRecord before;
    // memcpy takes the padding bytes along too, which the memcmp below also compares.
    std::memcpy(&before, recorder.parser(), sizeof before);
    const std::string missing = testing::TempDir() + "torv_parser_no_such_file.html";
    EXPECT_EQ(torvParserParseFile(recorder.parser(), missing.c_str()), 0);
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_EQ(std::memcmp(&before, recorder.parser(), sizeof before), 0);
}

TEST(Drivers, CorpusFilesParseAlikeFromFileAndMemory) {
    const std::vector<std::string> files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
    }
    for (const std::string &path : files) {
        const std::string bytes = torv_test::readFile(path);
        EventRecorder fromFile(false);
        fromFile.initialize();
        fromFile.recordHooks();
        EXPECT_EQ(torvParserParseFile(fromFile.parser(), path.c_str()), 1);
        EventRecorder fromMemory(false);
        fromMemory.initialize();
        fromMemory.recordHooks();
        torvParserParseString(fromMemory.parser(), bytes.data(),
                              static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(fromFile.count(), fromMemory.count()) << path;
        EXPECT_EQ(fromFile.hash(), fromMemory.hash()) << path;
    }
}

} // namespace
