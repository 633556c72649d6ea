// Records what a parser hands to its handlers and hooks, one readable line per call:
//   initialize   deinitialize   textNew("")   elementBegin("a")   elementEnd("a")
//   attributeNew("b", "")   commentNew(" x ")
//   stateChange(0x1, 0x6)   divert(1, 0x1, 0x6, null, 0)   divert(0, 0xe, 0x1, "a", 1)
// In strings, bytes outside printable ASCII show as \0 \t \n \r or \xNN; " and \ are escaped.
// A divert line ends in " [unterminated]" when the text lacks its terminator, and a handler line
// in " [wrong context]" when the handler did not get the recorder as its context.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <torv/parser.h>
#include <vector>

namespace torv_test {

// Bytes as they appear inside the quotes of a recorded line.
std::string visibleBytes(std::string_view bytes);

class EventRecorder {
  public:
    // With keepLines false only count() and hash() follow the calls (for long inputs).
    explicit EventRecorder(bool keepLines = true);
    // Releases what a chunk-fed parse left in the record, then destroys the parser.
    ~EventRecorder();
    EventRecorder(const EventRecorder &) = delete;
    EventRecorder &operator=(const EventRecorder &) = delete;

    // The recorder's own parser record; hooks find the recorder through it.
    TorvParserRecord *parser() { return &slot_.record; }

    // All seven handlers, recording; a copy with some set to null records the others.
    static TorvHandlerSet recordingHandlers();

    // torvParserInitialize on the recorder's parser, with the recorder as user context.
    int32_t initialize(int32_t extensionType = TORV_EXTENSION_NONE,
                       const TorvHandlerSet &handlers = recordingHandlers());

    // Makes the installed hooks record: each call is recorded, then handed to the hook that was
    // installed before (the dispatcher, after initialize). Call it after initialize.
    void recordHooks();

    const std::vector<std::string> &lines() const { return lines_; }
    // Every call recorded so far, kept lines or not.
    uint64_t count() const { return count_; }
    // A hash of every recorded call and its arguments, kept lines or not.
    uint64_t hash() const { return hash_; }
    // Forgets the recorded calls; what is installed stays.
    void clear();

  private:
    // Standard layout, so a hook's parser pointer leads back to the slot and its owner.
    struct Slot {
        TorvParserRecord record;
        EventRecorder *owner;
    };

    static EventRecorder &of(TorvParserRecord *parser);
    void mix(uint64_t value);
    void mix(std::string_view bytes);
    void mixText(const char *text, size_t length);
    void handlerCall(void *context, std::string_view name,
                     std::initializer_list<const char *> arguments = {});

    static void onInitialize(TorvParserRecord *parser, void *context);
    static void onDeinitialize(TorvParserRecord *parser, void *context);
    static void onElementBegin(TorvParserRecord *parser, void *context, const char *name);
    static void onElementEnd(TorvParserRecord *parser, void *context, const char *name);
    static void onAttributeNew(TorvParserRecord *parser, void *context, const char *name,
                               const char *value);
    static void onTextNew(TorvParserRecord *parser, void *context, const char *text);
    static void onCommentNew(TorvParserRecord *parser, void *context, const char *text);
    static void onStateChange(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags);
    static void onDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                         uint32_t newFlags, char *text, uint32_t length);

    Slot slot_;
    bool keepLines_;
    std::vector<std::string> lines_;
    uint64_t count_ = 0;
    uint64_t hash_ = 0;
    TorvStateChangeHook nextStateChange_ = nullptr;
    TorvDivertHook nextDivert_ = nullptr;
};

} // namespace torv_test
