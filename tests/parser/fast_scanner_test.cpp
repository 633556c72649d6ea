// The fast scanner under hooks that change the record in the middle of a chunk: it must go on
// exactly as the rule interpreter does, handing the rest of the chunk to the interpreter when
// the change leaves the shipped tables. And it is the scanner that runs with the shipped tables.
#include "scan_comparison.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using torv_test::Scanner;

// Each value names one edit that makeChange performs from inside the divert hook. A new value
// needs a case there and an entry in kChanges, or the test does not run it.
enum class Change {
    ReleaseText,      // _torvParserResetBuffer
    ReplaceText,      // released, then a short text of the hook's own
    ReplaceTextLong,  // released, then a long one
    GrowText,         // more bytes appended to the text handed over
    ForgetLength,     // textLength 0, the buffer kept
    SetSlash,         // a flag the rules test
    ClearFlags,       // all of them
    EnterComment,     // another row of the shipped table
    EnterOwnState,    // a row of the caller's own
    WatchStateChange, // a state-change hook that records
    DropDivertHook,   // no divert hook from now on
    FewerStates,      // a state count that leaves transitions without a target
    ChangeSharedRow,  // the shared index row of the unquoted value
    ScanNestedChunk,  // _torvParseChunk from inside the hook
};

constexpr Change kChanges[] = {
    Change::ReleaseText,      Change::ReplaceText,     Change::ReplaceTextLong,
    Change::GrowText,         Change::ForgetLength,    Change::SetSlash,
    Change::ClearFlags,       Change::EnterComment,    Change::EnterOwnState,
    Change::WatchStateChange, Change::DropDivertHook,  Change::FewerStates,
    Change::ChangeSharedRow,  Change::ScanNestedChunk,
};

// 99 bytes that pass through declarations, quoted, unquoted and missing values, empty elements, a
// comment with a lone dash inside, and an end tag with a blank. In chunks of 7 this makes 14 full
// pieces and a last one holding just "o".
const std::string kInput = "<?xml version='1.0'?><!DOCTYPE d><d a=\"1\" b=2 c>t<e/><f g='h'/>"
                           "<!-- c - d --><i>j</i ><k l=m>n</k>o";

// A parser whose divert hook makes one change, after its call number changeAt has been
// dispatched. Hooks and handlers find the test through userContext.
class ChangingParse {
  public:
    // The state-change hook picks the scanner: the default hook allows the fast one, while any
    // other, here watchNothing, brings in the interpreter. It is set after torvParserInitialize,
    // which installs the default. changeAt counts from 1.
    ChangingParse(Scanner scanner, Change change, int changeAt)
        : change_(change), changeAt_(changeAt) {
        static const TorvHandlerSet handlers = {
            nullptr,
            nullptr,
            [](TorvParserRecord *p, void *, const char *n) { of(p).log("begin", n); },
            [](TorvParserRecord *p, void *, const char *n) { of(p).log("end", n); },
            [](TorvParserRecord *p, void *, const char *n, const char *v) {
                of(p).log("attribute", n, v);
            },
            [](TorvParserRecord *p, void *, const char *t) { of(p).log("text", t); },
            [](TorvParserRecord *p, void *, const char *t) { of(p).log("comment", t); },
        };
        // The record keeps the address of this object, which is why copying is deleted below.
        torvParserInitialize(&parser_, TORV_EXTENSION_NONE, &handlers, this);
        parser_.onDivert = changingDivert;
        parser_.onStateChange =
            scanner == Scanner::Interpreter ? torv_test::watchNothing : _torvOnStateChange;
        // A row with a single rule: "=" leads to the attributes state and sets flag 0x100, and
        // other bytes find no rule. The row lies outside torvStateTable, so a scanner that knows
        // just the shipped rows cannot follow it.
        ownRule_.state = 0;
        ownRule_.match = TORV_MATCH_CHAR;
        ownRule_.character = '=';
        ownRule_.action = TORV_ACTION_TRANSITION | TORV_ACTION_FLAGS;
        ownRule_.nextState = TORV_STATE_ATTRIBUTES;
        ownRule_.setFlags = 0x100;
        ownState_ = {0, &ownRule_, 1};
        // The row is global and ChangeSharedRow alters it, so a copy is taken before anything
        // runs.
        sharedRow_ = torvStateTable[TORV_STATE_VALUE];
    }

    ~ChangingParse() {
        // Without this, finishing could still call changingDivert and set off the change during
        // destruction.
        parser_.onDivert = nullptr;
        torvParserFinish(&parser_); // releases the owned strings
    }
    ChangingParse(const ChangingParse &) = delete;
    ChangingParse &operator=(const ChangingParse &) = delete;

    // Returns the hook and handler lines in call order, with a line for the carried state after
    // each chunk. That line shows differences in flags or pending text that no call has revealed
    // yet. The parse is not finished here, so text still open at the end shows up there.
    std::vector<std::string> run(const std::vector<std::string> &chunks) {
        for (const std::string &chunk : chunks) {
            _torvParseChunk(&parser_, chunk.data(), static_cast<uint32_t>(chunk.size()));
            lines_.push_back(carriedState());
        }
        // Undoes ChangeSharedRow; otherwise each later parser in the process would start from the
        // shortened row.
        torvStateTable[TORV_STATE_VALUE] = sharedRow_;
        return lines_;
    }

  private:
    static ChangingParse &of(TorvParserRecord *parser) {
        return *static_cast<ChangingParse *>(parser->userContext);
    }

    void log(const char *what, const char *first, const char *second = nullptr) {
        std::string line = std::string(what) + "(" + torv_test::visibleBytes(first);
        if (second != nullptr) {
            line += ", " + torv_test::visibleBytes(second);
        }
        lines_.push_back(line + ")");
    }

    // Writes the current state as an index, or as "own" for a row outside the table, because the
    // two parsers compared hold their own rows at different addresses. A null buffer and a kept
    // buffer of length 0 print differently, which tells ReleaseText from ForgetLength.
    std::string carriedState() const {
        const bool shipped =
            parser_.currentState >= torvStateTable && parser_.currentState < torvStateTable + 6;
        std::string state =
            "carried: state " +
            (shipped ? std::to_string(parser_.currentState - torvStateTable) : "own") + ", flags " +
            std::to_string(parser_.flags) + ", text ";
        state += parser_.textBuffer != nullptr
                     ? torv_test::visibleBytes({parser_.textBuffer, parser_.textLength})
                     : "null";
        return state + ", length " + std::to_string(parser_.textLength);
    }

    static void changingDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                               uint32_t newFlags, char *text, uint32_t length) {
        ChangingParse &self = of(parser);
        // Logged before the default dispatch, so the lines of the handlers it calls come after
        // their divert line.
        self.lines_.push_back("divert(" + std::to_string(nextState) + ", " +
                              std::to_string(oldFlags) + ", " + std::to_string(newFlags) + ", " +
                              (text != nullptr ? torv_test::visibleBytes({text, length}) : "null") +
                              ")");
        _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
        // calls_ only grows, so the comparison holds once per object. The diverts of a nested scan
        // therefore cannot make the change again and recurse without end.
        if (++self.calls_ == self.changeAt_) {
            self.makeChange();
        }
    }

    // It need not pass the call on, since the default hook changes nothing.
    static void recordingStateChange(TorvParserRecord *parser, uint32_t oldFlags,
                                     uint32_t newFlags) {
        of(parser).lines_.push_back("stateChange(" + std::to_string(oldFlags) + ", " +
                                    std::to_string(newFlags) + ")");
    }

    void makeChange() {
        static const char kLong[] = "a text of the hook's own, longer than any block so far, so "
                                    "that it needs a block of its own";
        switch (change_) {
            case Change::ReleaseText:
                _torvParserResetBuffer(&parser_);
                break;
            case Change::ReplaceText:
                _torvParserResetBuffer(&parser_);
                _torvParserAppendBuffer(&parser_, "own", 0, 3);
                break;
            case Change::ReplaceTextLong:
                _torvParserResetBuffer(&parser_);
                // sizeof counts the terminating zero, which is not part of the text.
                _torvParserAppendBuffer(&parser_, kLong, 0, sizeof kLong - 1);
                break;
            case Change::GrowText:
                _torvParserAppendBuffer(&parser_, kLong, 0, sizeof kLong - 1);
                break;
            case Change::ForgetLength:
                parser_.textLength = 0;
                break;
            case Change::SetSlash:
                parser_.flags |= TORV_FLAG_SLASH;
                break;
            case Change::ClearFlags:
                parser_.flags = 0;
                break;
            case Change::EnterComment:
                // The row is entered without a rule having led there, so flags and text stay as
                // the previous state left them.
                parser_.currentState = &torvStateTable[TORV_STATE_COMMENT];
                break;
            case Change::EnterOwnState:
                parser_.currentState = &ownState_;
                break;
            case Change::WatchStateChange:
                parser_.onStateChange = recordingStateChange;
                break;
            case Change::DropDivertHook:
                // No divert lines follow from here on; the carried-state lines still compare the
                // two scanners.
                parser_.onDivert = nullptr;
                break;
            case Change::FewerStates:
                parser_.stateCount = 3;
                break;
            case Change::ChangeSharedRow:
                // Leaves the row with its first rule only. The write goes to the global table, and
                // run puts the saved row back.
                torvStateTable[TORV_STATE_VALUE].ruleCount = 1;
                break;
            case Change::ScanNestedChunk:
                // The inner chunk works on the same record, so the outer scan must go on from
                // whatever state, flags and text it leaves behind. The "<" ends the text before
                // it, so the inner scan can divert as well.
                _torvParseChunk(&parser_, "q<r", 3);
                break;
        }
    }

    TorvParserRecord parser_{};
    Change change_;
    int changeAt_;
    // Counts diverts over all chunks of a run, not per chunk.
    int calls_ = 0;
    std::vector<std::string> lines_;
    TorvRuleRow ownRule_{};
    TorvStateRow ownState_{};
    TorvStateRow sharedRow_{};
};

// The size must not be 0, or the loop would not advance. substr shortens the last piece to what is
// left, and an empty input gives no pieces.
std::vector<std::string> piecesOf(const std::string &input, size_t size) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < input.size(); at += size) {
        pieces.push_back(input.substr(at, size));
    }
    return pieces;
}

TEST(FastScanner, HooksThatChangeTheRecordMidChunk) {
    for (const Change change : kChanges) {
        // Where changeAt exceeds the number of diverts, no change is made and the two scanners are
        // compared on a plain parse.
        for (int changeAt = 1; changeAt < 60; ++changeAt) {
            for (const size_t chunkSize : {kInput.size(), size_t{7}}) {
                const std::vector<std::string> chunks = piecesOf(kInput, chunkSize);
                // Both objects are built before either runs, so each one saves the unaltered
                // shared row.
                ChangingParse fast(Scanner::Fast, change, changeAt);
                ChangingParse interpreted(Scanner::Interpreter, change, changeAt);
                // The fast run ends, and restores the shared row, before the interpreter starts.
                // Interleaving the two would let one see the other's edit of the global table.
                const std::vector<std::string> fastLines = fast.run(chunks);
                ASSERT_EQ(fastLines, interpreted.run(chunks))
                    << "change " << static_cast<int>(change) << " at call " << changeAt
                    << ", chunks of " << chunkSize;
            }
        }
    }
}

} // namespace
