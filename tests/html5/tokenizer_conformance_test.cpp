// The tokenizer against the html5lib-tests tokenizer suite: every test in each initial state it
// lists, fed whole, one byte at a time, and in two pieces split at every byte, with the token
// stream compared as the suite gives it (parse errors are not compared). Runs that are known to
// fail are listed in known_failures.txt with their reason; a run outside the list that fails, or
// a listed run that passes, fails the test.
#include "html5_tokenizer/tokenizer_impl.h"
#include "json_reader.h"
#include "known_failures.h"
#include "token_recorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using torv::html5::TokenizerState;
using torv_test::JsonValue;

// Ties together the three spellings of one initial state. "Script data state" in the suite's JSON,
// for example, is "ScriptData" in the name of a run and kScriptData for the tokenizer.
struct InitialState {
    const char *suiteName;
    const char *listName; // as known_failures.txt writes it
    TokenizerState state;
};

constexpr InitialState kInitialStates[] = {
    {"Data state", "Data", TokenizerState::kData},
    {"PLAINTEXT state", "PLAINTEXT", TokenizerState::kPlaintext},
    {"RCDATA state", "RCDATA", TokenizerState::kRcdata},
    {"RAWTEXT state", "RAWTEXT", TokenizerState::kRawtext},
    {"Script data state", "ScriptData", TokenizerState::kScriptData},
    {"CDATA section state", "CDATA", TokenizerState::kCdataSection},
};

// Needs an exact match and gives null for a name not in the table. The test asserts on that, so a
// state the table lacks stops the test instead of being passed over.
const InitialState *initialStateNamed(const std::string &name) {
    for (const auto &state : kInitialStates) {
        if (name == state.suiteName) {
            return &state;
        }
    }
    return nullptr;
}

// The suite's input is the stream after decoding, where a leading U+FEFF is a character; the
// tokenizer drops a byte order mark as the decoder would, so every input is fed after one.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Runs one fresh tokenizer over the input and returns the recorded lines. The cuts are byte
// offsets into the input in ascending order, none beyond its end. problem is written only when a
// span is wrong, so the caller must pass it in empty.
std::vector<std::string> tokenize(const std::string &input, const InitialState &state,
                                  const std::string *lastStartTag, const std::vector<size_t> &cuts,
                                  std::string &problem) {
    torv_test::TokenRecorder recorder;
    recorder.inputLength = input.size();
    torv::html5::Tokenizer<torv_test::TokenRecorder> tokenizer(recorder);
    // The state and the last start tag have to be set before the first byte is fed. In RCDATA,
    // RAWTEXT and script data an end tag counts only if its name matches the last start tag, and
    // an input that begins inside such text has no start tag of its own.
    tokenizer.switchTo(state.state);
    if (lastStartTag != nullptr) {
        tokenizer.setLastStartTag(*lastStartTag);
    }
    // Each pass feeds the bytes from the previous cut up to this one, and the call after the loop
    // feeds the rest. Cuts {1, 2} on five bytes give [0, 1), [1, 2) and [2, 5); no cuts give the
    // whole input at once.
    size_t from = 0;
    for (size_t cut : cuts) {
        torv_test::feedCopy(tokenizer, input.data() + from, cut - from);
        from = cut;
    }
    torv_test::feedCopy(tokenizer, input.data() + from, input.size() - from);
    tokenizer.finish();
    if (!recorder.spanErrors.empty()) {
        problem = recorder.spanErrors.front();
    }
    return recorder.tokens;
}

// The coercions of "Coercing an HTML DOM into an infoset" that xmlViolation.test assumes.
void coerceToInfoset(std::vector<std::string> &tokens) {
    for (std::string &token : tokens) {
        if (token.rfind("Character ", 0) == 0) {
            std::string coerced;
            for (size_t i = 0; i < token.size(); ++i) {
                if (token.compare(i, 6, "\\u000C") == 0) {
                    coerced += ' ';
                    // Five here and one from the loop's own step pass over all six characters; the
                    // three-byte case below adds two for the same reason.
                    i += 5;
                } else if (token.compare(i, 3, "\xEF\xBF\xBF") == 0 ||
                           token.compare(i, 3, "\xEF\xBF\xBE") == 0) {
                    coerced += "\xEF\xBF\xBD";
                    i += 2;
                } else {
                    coerced += token[i];
                }
            }
            token = coerced;
        } else if (token.rfind("Comment ", 0) == 0) {
            // The search starts over after each replacement because the new text can end in a
            // hyphen that pairs with the next one: "---" becomes "- --" and then "- - -".
            for (size_t at; (at = token.find("--")) != std::string::npos;) {
                token.replace(at, 2, "- -");
            }
        }
    }
}

std::string stringOf(const JsonValue &value, bool doubleEscaped) {
    return doubleEscaped ? torv_test::unescapeUnicode(value.string) : value.string;
}

// The suite's expected tokens as the recorder writes them.
std::vector<std::string> expectedTokens(const JsonValue &output, bool doubleEscaped) {
    std::vector<std::string> tokens;
    std::string text;
    // Text is held back until another kind of token or the end of the list, as the recorder does.
    // Two neighbouring entries "a" and "b" thus become the one line Character "ab", however the
    // suite divides them.
    const auto flush = [&] {
        if (!text.empty()) {
            tokens.push_back("Character " + torv_test::quoted(text));
            text.clear();
        }
    };
    for (const JsonValue &token : output.items) {
        const std::string &kind = token.items[0].string;
        if (kind == "Character") {
            text += stringOf(token.items[1], doubleEscaped);
            continue;
        }
        flush();
        if (kind == "StartTag") {
            std::vector<std::pair<std::string, std::string>> attributes;
            // The order of the members does not matter, since tagLine sorts the attributes on both
            // sides.
            for (const auto &member : token.items[2].members) {
                attributes.emplace_back(doubleEscaped ? torv_test::unescapeUnicode(member.first)
                                                      : member.first,
                                        stringOf(member.second, doubleEscaped));
            }
            // The fourth item may be absent, so the size is tested before it is read; absent means
            // not self-closing.
            const bool selfClosing = token.items.size() > 3 && token.items[3].boolean;
            tokens.push_back(torv_test::TokenRecorder::tagLine(
                "StartTag", stringOf(token.items[1], doubleEscaped), attributes, selfClosing));
        } else if (kind == "EndTag") {
            // tagLine writes neither attributes nor the self-closing mark for an end tag, so the
            // empty values here cannot cause a mismatch.
            tokens.push_back(torv_test::TokenRecorder::tagLine(
                "EndTag", stringOf(token.items[1], doubleEscaped), {}, false));
        } else if (kind == "Comment") {
            tokens.push_back("Comment " +
                             torv_test::quoted(stringOf(token.items[1], doubleEscaped)));
        } else if (kind == "DOCTYPE") {
            const auto part = [&](size_t i) { return stringOf(token.items[i], doubleEscaped); };
            using Kind = JsonValue::Kind;
            // A null name or identifier is told apart from an empty one: the first is written as
            // null, the second as a pair of quotes. The last item is the suite's correctness flag,
            // the opposite of the recorder's forceQuirks.
            tokens.push_back(torv_test::TokenRecorder::doctypeLine(
                token.items[1].kind != Kind::kNull, part(1), token.items[2].kind != Kind::kNull,
                part(2), token.items[3].kind != Kind::kNull, part(3), token.items[4].boolean));
        }
    }
    flush();
    return tokens;
}

std::string joined(const std::vector<std::string> &tokens) {
    std::string out;
    for (const auto &token : tokens) {
        out += "    " + token + "\n";
    }
    return out;
}

// Goes through files, tests and initial states; each combination is one run. All ways of feeding a
// run must give the expected lines, and the result is then held against the list in both
// directions.
TEST(Html5TokenizerConformance, PassesTheSuiteButTheListedRuns) {
    const std::filesystem::path folder =
        std::filesystem::path(TORV_HTML5LIB_TESTS_DIR) / "tokenizer";
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no html5lib-tests at " << folder << ": the tokenizer suite is skipped";
    }
    const torv_test::KnownFailures known = torv_test::readKnownFailures(TORV_HTML5_KNOWN_FAILURES);
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".test") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the output the same from one machine
    // to the next.
    std::sort(files.begin(), files.end());
    // A folder without .test files fails here, as otherwise the test would pass having compared
    // nothing.
    ASSERT_FALSE(files.empty());

    size_t passed = 0;
    size_t failed = 0;
    size_t failedListed = 0;
    for (const auto &path : files) {
        std::ifstream stream(path, std::ios::binary);
        std::stringstream contents;
        contents << stream.rdbuf();
        JsonValue root;
        std::string error;
        ASSERT_TRUE(torv_test::readJson(contents.str(), root, error)) << path << ": " << error;
        const std::string file = path.filename().string();
        // This file keeps its tests under a key of its own, and its expected tokens assume the
        // coercion that is applied to the actual ones below.
        const bool xmlViolation = file == "xmlViolation.test";
        const JsonValue *tests = root.find(xmlViolation ? "xmlViolationTests" : "tests");
        ASSERT_NE(tests, nullptr) << path;
        for (size_t index = 0; index < tests->items.size(); ++index) {
            const JsonValue &test = tests->items[index];
            const JsonValue *doubleEscapedValue = test.find("doubleEscaped");
            const bool doubleEscaped = doubleEscapedValue != nullptr && doubleEscapedValue->boolean;
            const std::string input =
                std::string(kByteOrderMark) + stringOf(*test.find("input"), doubleEscaped);
            const std::vector<std::string> expected =
                expectedTokens(*test.find("output"), doubleEscaped);
            const JsonValue *lastStartTagValue = test.find("lastStartTag");
            // Points into root, which outlives every run of this file.
            const std::string *lastStartTag =
                lastStartTagValue != nullptr ? &lastStartTagValue->string : nullptr;
            std::vector<std::string> states = {"Data state"};
            if (const JsonValue *listed = test.find("initialStates")) {
                states.clear();
                for (const auto &state : listed->items) {
                    states.push_back(state.string);
                }
            }
            for (const std::string &stateName : states) {
                const InitialState *state = initialStateNamed(stateName);
                ASSERT_NE(state, nullptr) << file << " " << index << ": " << stateName;
                std::string mismatch;
                // Does nothing once a mismatch is recorded, so the message shows the first way of
                // feeding that failed. A bad span fails the run even when the tokens agree.
                const auto check = [&](const std::vector<size_t> &cuts, const char *how) {
                    if (!mismatch.empty()) {
                        return;
                    }
                    std::string problem;
                    std::vector<std::string> actual =
                        tokenize(input, *state, lastStartTag, cuts, problem);
                    if (xmlViolation) {
                        coerceToInfoset(actual);
                    }
                    if (actual != expected || !problem.empty()) {
                        mismatch = std::string(how) + (problem.empty() ? "" : ": " + problem) +
                                   "\n  expected:\n" + joined(expected) + "  got:\n" +
                                   joined(actual);
                    }
                };
                check({}, "whole");
                // The cuts count the byte order mark too, so the pieces also split the mark itself
                // and any multi-byte character. An input of "a" is four bytes long and gets the
                // cuts 1, 2 and 3.
                std::vector<size_t> everyByte;
                for (size_t cut = 1; cut < input.size(); ++cut) {
                    everyByte.push_back(cut);
                }
                check(everyByte, "one byte at a time");
                // An input of n bytes is tokenized n - 1 times here, so the loop stops at the
                // first mismatch.
                for (size_t cut = 1; cut < input.size() && mismatch.empty(); ++cut) {
                    check({cut}, ("in two pieces cut at byte " + std::to_string(cut)).c_str());
                }
                // This text is the key looked up in the list, for example "tokenizer
                // xmlViolation.test 0 Data". The number is the test's position in its file, so
                // adding or removing an earlier test in the suite changes the keys after it.
                const std::string run =
                    "tokenizer " + file + " " + std::to_string(index) + " " + state->listName;
                const bool listed = known.contains(run);
                if (mismatch.empty()) {
                    ++passed;
                    EXPECT_FALSE(listed) << run << " passes now: take it off known_failures.txt";
                } else {
                    ++failed;
                    failedListed += listed ? 1 : 0;
                    EXPECT_TRUE(listed) << run << " (" << test.find("description")->string
                                        << ") fails, " << mismatch;
                }
            }
        }
    }
    // The counts are of runs: a test with two initial states counts twice, while the different
    // ways of feeding it count once together.
    std::printf("tokenizer: %zu passed, %zu failed\n", passed, failed);
    std::printf("(%zu of the failed runs are listed in known_failures.txt)\n", failedListed);
}

} // namespace
