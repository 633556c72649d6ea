// The same input scanned by the rule interpreter and by the fast scanner, recorded alike, for the
// tests that check that both make the same calls and leave the record the same after each chunk.
// Any state-change hook but the default one keeps the fast scanner out, so the interpreter's runs
// install one that records nothing.
#pragma once

#include "chunks.h"
#include "event_recorder.h"

#include <cstdint>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace torv_test {

enum class Scanner { Interpreter, Fast };

// Whether the divert hook calls are recorded (the recorder then chains to the dispatcher) or the
// dispatcher is the hook itself, so that only the handler calls are seen.
enum class DivertHook { Recorded, Dispatcher };

inline void watchNothing(TorvParserRecord *, uint32_t, uint32_t) {}

inline void prepareScan(EventRecorder &recorder, Scanner scanner, DivertHook divert) {
    recorder.initialize();
    if (divert == DivertHook::Recorded) {
        recorder.recordHooks();
    }
    recorder.parser()->onStateChange =
        scanner == Scanner::Interpreter ? watchNothing : _torvOnStateChange;
}

// What the record carries from one chunk to the next.
inline std::string carriedState(const TorvParserRecord &parser) {
    std::string state = "carried: state " +
                        std::to_string(parser.currentState - parser.stateTable) + ", flags " +
                        std::to_string(parser.flags) + ", text ";
    if (parser.textBuffer == nullptr) {
        state += "null";
    } else {
        state += '"' + visibleBytes(std::string_view(parser.textBuffer, parser.textLength)) + '"';
    }
    return state + ", length " + std::to_string(parser.textLength);
}

// Feeds the input to the parser in the chunks that the cuts make, calling afterChunk() after each.
template <typename AfterChunk>
void feedChunks(TorvParserRecord *parser, const std::string &input, const std::vector<size_t> &cuts,
                AfterChunk &&afterChunk) {
    size_t start = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(input.size());
    for (const size_t end : ends) {
        _torvParseChunk(parser, input.data() + start, static_cast<uint32_t>(end - start));
        start = end;
        afterChunk();
    }
}

// Every call in order, with the carried state after each chunk.
inline std::vector<std::string> scanLines(const std::string &input, const std::vector<size_t> &cuts,
                                          Scanner scanner, DivertHook divert) {
    EventRecorder recorder;
    prepareScan(recorder, scanner, divert);
    std::vector<std::string> lines;
    feedChunks(recorder.parser(), input, cuts, [&] {
        lines.insert(lines.end(), recorder.lines().begin(), recorder.lines().end());
        recorder.clear();
        lines.push_back(carriedState(*recorder.parser()));
    });
    return lines;
}

// For long inputs: the number of calls and a hash of them and of the carried states.
struct ScanDigest {
    uint64_t calls = 0;
    uint64_t hash = 0;
    bool operator==(const ScanDigest &) const = default;
};

inline ScanDigest scanDigest(const std::string &input, const std::vector<size_t> &cuts,
                             Scanner scanner, DivertHook divert) {
    EventRecorder recorder(false);
    prepareScan(recorder, scanner, divert);
    ScanDigest digest;
    feedChunks(recorder.parser(), input, cuts, [&] {
        for (const char byte : carriedState(*recorder.parser())) {
            digest.hash = (digest.hash ^ static_cast<uint8_t>(byte)) * 0x100000001b3u;
        }
    });
    digest.calls = recorder.count();
    digest.hash ^= recorder.hash();
    return digest;
}

} // namespace torv_test
