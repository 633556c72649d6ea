// Parsers on different threads share only the exported tables, which initialisation and
// scanning only read (a ThreadSanitizer build reports any write).
#include "event_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using torv_test::EventRecorder;

struct Digest {
    uint64_t count = 0;
    uint64_t hash = 0;
};

Digest parseOnce(const std::string &input) {
    EventRecorder recorder(false);
    recorder.initialize();
    recorder.recordHooks();
    torvParserParseString(recorder.parser(), input.data(), static_cast<uint32_t>(input.size()));
    return {recorder.count(), recorder.hash()};
}

TEST(ParserThreads, ParsersOnSeveralThreadsAgree) {
    std::string input;
    for (int n = 0; n < 200; ++n) {
        input += "<p class='x' id=y>text " + std::to_string(n) + "<br/><!-- c --></p>";
    }
    const Digest expected = parseOnce(input);
    std::vector<Digest> results(4);
    std::vector<std::thread> threads;
    for (Digest &result : results) {
        threads.emplace_back([&input, &result] {
            for (int round = 0; round < 20; ++round) {
                result = parseOnce(input);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (const Digest &result : results) {
        EXPECT_EQ(result.count, expected.count);
        EXPECT_EQ(result.hash, expected.hash);
    }
}

} // namespace
