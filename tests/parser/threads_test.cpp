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

// With rules, the parser indexes them first (into rows of its own).
Digest parseOnce(const std::string &input, const TorvRuleRow *rules = nullptr) {
    EventRecorder recorder(false);
    recorder.initialize();
    if (rules != nullptr) {
        recorder.parser()->ruleTable = rules;
        _torvParserInitializeStateTableRules(recorder.parser());
    }
    recorder.recordHooks();
    torvParserParseString(recorder.parser(), input.data(), static_cast<uint32_t>(input.size()));
    return {recorder.count(), recorder.hash()};
}

bool operator==(const Digest &a, const Digest &b) {
    return a.count == b.count && a.hash == b.hash;
}

// The shipped rules with another byte opening a tag.
std::vector<TorvRuleRow> rulesOpeningTagsWith(char opener) {
    std::vector<TorvRuleRow> rules(torvStateTableRules, torvStateTableRules + 25);
    rules[0].character = static_cast<uint8_t>(opener);
    return rules;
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

// Threads whose parsers index rules of their own (each thread its own copy, released when done)
// run beside threads on the shipped tables: every parser gets the events of its own grammar, and
// the shared rows are never written (ThreadSanitizer would report the race).
TEST(ParserThreads, OwnGrammarsBesideTheShippedOne) {
    std::string input;
    for (int n = 0; n < 100; ++n) {
        input += "<p class='x'>[b id=" + std::to_string(n) + ">t{i/>u</p>";
    }
    const char openers[] = {'<', '[', '{'};
    Digest expected[3];
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<TorvRuleRow> rules = rulesOpeningTagsWith(openers[kind]);
        expected[kind] = parseOnce(input, kind == 0 ? nullptr : rules.data());
    }
    ASSERT_FALSE(expected[0] == expected[1]);
    ASSERT_FALSE(expected[1] == expected[2]);
    constexpr int kThreads = 9;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            const int kind = n % 3;
            for (int round = 0; round < 20; ++round) {
                const std::vector<TorvRuleRow> rules = rulesOpeningTagsWith(openers[kind]);
                const Digest got = parseOnce(input, kind == 0 ? nullptr : rules.data());
                mismatches[n] += got == expected[kind] ? 0 : 1;
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int n = 0; n < kThreads; ++n) {
        EXPECT_EQ(mismatches[n], 0) << "thread " << n;
    }
}

} // namespace
