/*
 * Turns a parser's handler and hook calls into a count, a running hash and, when lines are kept,
 * readable text. The callbacks are static and find their recorder through the parser pointer they
 * receive. Handlers share one recording path; the two hooks record for themselves, then pass the
 * call to the hook that recordHooks saved. So initialize comes first, then recordHooks, then the
 * parse.
 */
#include "event_recorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torv_test {
namespace {

// Offset basis and prime of 64-bit FNV-1a; each recording starts from the offset.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

std::string quoted(std::string_view bytes) {
    return "\"" + visibleBytes(bytes) + "\"";
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::string visibleBytes(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xc3 would be negative and print as ffffffc3; as
        // unsigned it becomes \xc3.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '\0':
                out += "\\0";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
            case '\\':
                out += '\\';
                out += c;
                break;
            default:
                if (byte < 0x20 || byte > 0x7e) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

EventRecorder::EventRecorder(bool keepLines) : keepLines_(keepLines) {
    // Null pointers here keep the destructor's free calls harmless when initialize was never
    // called.
    std::memset(&slot_.record, 0, sizeof slot_.record);
    slot_.record.extensionType = TORV_EXTENSION_NONE;
    slot_.owner = this;
    hash_ = kFnvOffset;
}

EventRecorder::~EventRecorder() {
    TorvParserRecord *record = parser();
    std::free(record->lastElementName);
    std::free(record->lastAttributeName);
    std::free(record->textBuffer);
    // Cleared before the destroy call so that it cannot meet a pointer to released memory.
    record->lastElementName = nullptr;
    record->lastAttributeName = nullptr;
    record->textBuffer = nullptr;
    // The record is part of slot_, not a heap block of its own; c_api_test.c passes 1 for a parser
    // from torvParserNew.
    torvParserDestroy(record, 0);
}

TorvHandlerSet EventRecorder::recordingHandlers() {
    return TorvHandlerSet{onInitialize,   onDeinitialize, onElementBegin, onElementEnd,
                          onAttributeNew, onTextNew,      onCommentNew};
}

int32_t EventRecorder::initialize(int32_t extensionType, const TorvHandlerSet &handlers) {
    return torvParserInitialize(parser(), extensionType, &handlers, this);
}

void EventRecorder::recordHooks() {
    TorvParserRecord *record = parser();
    // On a second call this is false; otherwise the recorder would save itself as the next hook
    // and call itself without end.
    if (record->onStateChange != onStateChange) {
        nextStateChange_ = record->onStateChange;
        record->onStateChange = onStateChange;
    }
    if (record->onDivert != onDivert) {
        nextDivert_ = record->onDivert;
        record->onDivert = onDivert;
    }
}

void EventRecorder::clear() {
    lines_.clear();
    count_ = 0;
    hash_ = kFnvOffset;
}

EventRecorder &EventRecorder::of(TorvParserRecord *parser) {
    // The record is the first member of a standard-layout Slot, so both share one address. This
    // holds only for a record embedded in a Slot.
    return *reinterpret_cast<Slot *>(parser)->owner;
}

// Feeds all eight bytes, lowest first, so the hash does not depend on the machine's byte order:
// 0x0102 goes in as 02, 01 and six zero bytes.
void EventRecorder::mix(uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        hash_ = (hash_ ^ ((value >> shift) & 0xff)) * kFnvPrime;
    }
}

void EventRecorder::mix(std::string_view bytes) {
    // The length goes in first to mark where each string ends; otherwise the arguments "ab", "c"
    // would hash like "a", "bc".
    mix(bytes.size());
    for (const char c : bytes) {
        hash_ = (hash_ ^ static_cast<unsigned char>(c)) * kFnvPrime;
    }
}

void EventRecorder::mixText(const char *text, size_t length) {
    if (text == nullptr) {
        mix(~uint64_t{0}); // no string has this length
    } else {
        mix(std::string_view(text, length));
    }
}

// Counts and hashes before looking at keepLines_, so both settings agree on the same calls.
// Arguments must be null or NUL-terminated.
void EventRecorder::handlerCall(void *context, std::string_view name,
                                std::initializer_list<const char *> arguments) {
    ++count_;
    mix(name);
    for (const char *argument : arguments) {
        mixText(argument, argument != nullptr ? std::strlen(argument) : 0);
    }
    if (!keepLines_) {
        return;
    }
    std::string line(name);
    // Opens the list, then turns into a comma; a call without arguments stays a bare name without
    // parentheses.
    const char *separator = "(";
    for (const char *argument : arguments) {
        line += separator;
        line += argument != nullptr ? quoted(argument) : "null";
        separator = ", ";
    }
    line += arguments.size() > 0 ? ")" : "";
    if (context != this) {
        line += " [wrong context]";
    }
    lines_.push_back(std::move(line));
}

void EventRecorder::onInitialize(TorvParserRecord *parser, void *context) {
    of(parser).handlerCall(context, "initialize");
}

void EventRecorder::onDeinitialize(TorvParserRecord *parser, void *context) {
    of(parser).handlerCall(context, "deinitialize");
}

void EventRecorder::onElementBegin(TorvParserRecord *parser, void *context, const char *name) {
    of(parser).handlerCall(context, "elementBegin", {name});
}

void EventRecorder::onElementEnd(TorvParserRecord *parser, void *context, const char *name) {
    of(parser).handlerCall(context, "elementEnd", {name});
}

void EventRecorder::onAttributeNew(TorvParserRecord *parser, void *context, const char *name,
                                   const char *value) {
    of(parser).handlerCall(context, "attributeNew", {name, value});
}

void EventRecorder::onTextNew(TorvParserRecord *parser, void *context, const char *text) {
    of(parser).handlerCall(context, "textNew", {text});
}

void EventRecorder::onCommentNew(TorvParserRecord *parser, void *context, const char *text) {
    of(parser).handlerCall(context, "commentNew", {text});
}

void EventRecorder::onStateChange(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags) {
    EventRecorder &self = of(parser);
    ++self.count_;
    self.mix('S');
    self.mix(oldFlags);
    self.mix(newFlags);
    if (self.keepLines_) {
        self.lines_.push_back("stateChange(" + hex(oldFlags) + ", " + hex(newFlags) + ")");
    }
    // Forwarded last, so whatever the next hook triggers is recorded after this call.
    if (self.nextStateChange_ != nullptr) {
        self.nextStateChange_(parser, oldFlags, newFlags);
    }
}

void EventRecorder::onDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                             uint32_t newFlags, char *text, uint32_t length) {
    EventRecorder &self = of(parser);
    ++self.count_;
    self.mix('D');
    // Goes through uint32_t so a negative state is not sign-extended: -1 is mixed as 0xffffffff.
    self.mix(static_cast<uint64_t>(static_cast<uint32_t>(nextState)));
    self.mix(oldFlags);
    self.mix(newFlags);
    self.mixText(text, length);
    if (self.keepLines_) {
        std::string line = "divert(" + std::to_string(nextState) + ", " + hex(oldFlags) + ", " +
                           hex(newFlags) + ", " +
                           (text != nullptr ? quoted(std::string_view(text, length)) : "null") +
                           ", " + std::to_string(length) + ")";
        if (text != nullptr && text[length] != '\0') {
            line += " [unterminated]";
        }
        self.lines_.push_back(std::move(line));
    }
    if (self.nextDivert_ != nullptr) {
        self.nextDivert_(parser, nextState, oldFlags, newFlags, text, length);
    }
}

} // namespace torv_test
