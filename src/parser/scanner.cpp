// The chunk scanner's entry point, the text buffer and the two input drivers.
#include "scanner.h"

#include "../extensions/builder_scan_entry.h"
#include "rule_interpreter.h"
#include "shipped_scanner.h"
#include "span_scan.h"
#include "text_limit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr size_t kFileChunkSize = 4096;

void callInitialize(TorvParserRecord *parser) {
    if (parser->handlers.initialize != nullptr) {
        parser->handlers.initialize(parser, parser->userContext);
    }
}

void callDeinitialize(TorvParserRecord *parser) {
    if (parser->handlers.deinitialize != nullptr) {
        parser->handlers.deinitialize(parser, parser->userContext);
    }
}

// At the end of the input the content collected since the last transition is a complete text:
// it goes to the textNew handler as the text before a "<" would. What the input left inside a
// tag, a value or a comment is no complete name, value or comment, and is dropped.
// A text too long to collect is delivered as "", as at a transition.
void deliverPendingText(TorvParserRecord *parser) {
    const bool inContent = parser->stateTable != nullptr &&
                           parser->currentState == parser->stateTable + TORV_STATE_CONTENT &&
                           (parser->flags & TORV_FLAG_CONTENT) != 0;
    const bool skipped = torv::parser::skipsText(*parser);
    const bool collected = parser->textBuffer != nullptr && parser->textLength > 0;
    if (inContent && (collected || skipped) && parser->handlers.textNew != nullptr) {
        if (collected) {
            parser->textBuffer[parser->textLength] = '\0'; // every scanner leaves room for it
        }
        parser->handlers.textNew(parser, parser->userContext, collected ? parser->textBuffer : "");
        _torvParserResetBuffer(parser); // delivered, as at a transition
    }
}

// Between parses the record owns no strings.
void releaseParseStrings(TorvParserRecord *parser) {
    std::free(parser->lastAttributeName);
    parser->lastAttributeName = nullptr;
    std::free(parser->lastElementName);
    parser->lastElementName = nullptr;
    _torvParserResetBuffer(parser);
}

// After the last byte: the text after the last tag, the deinitialize handler, and the release.
void endParse(TorvParserRecord *parser) {
    deliverPendingText(parser);
    callDeinitialize(parser);
    releaseParseStrings(parser);
}

// The scan of a whole input once the parse has begun: in place when a builder's document can
// keep it (taking `input`), else as one chunk of the bytes (`input` then discarded, which frees
// the bytes when they are its own). input may be null.
void scanWhole(TorvParserRecord *parser, torv::dom::KeptInput *input, const char *bytes,
               uint32_t count) {
    if (input != nullptr && torv::builder::scanInPlace(parser, input)) {
        return;
    }
    _torvParseChunk(parser, bytes, count);
    if (input != nullptr) {
        torv::dom::discardInput(input);
    }
}

// The parse of a buffer of the parser's own (from malloc), which it releases.
int32_t parseOwnBuffer(TorvParserRecord *parser, char *buffer, uint32_t count) {
    torv::dom::KeptInput *input = torv::builder::mayBuildInPlace(*parser, buffer, count)
                                      ? torv::dom::adoptInputBuffer(buffer, count)
                                      : nullptr;
    callInitialize(parser);
    scanWhole(parser, input, buffer, count);
    if (input == nullptr) {
        std::free(buffer);
    }
    endParse(parser);
    return 1;
}

// Room for the whole of a regular file and one byte more, to see it end; a guess for others.
// 0 for a regular file too long for one chunk, which is not read whole.
size_t roomForWhole(FILE *file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) {
        return 65536;
    }
    if (static_cast<uint64_t>(status.st_size) >= UINT32_MAX) {
        return 0;
    }
    return static_cast<size_t>(status.st_size) + 1;
}

// Reads what remains of the file into one block from malloc. False when memory ran short or the
// input grew past what one chunk holds: *bytes then holds what was read so far (or is null).
// A read error ends the input like the end of the file.
bool readWhole(FILE *file, char **bytes, size_t *count) {
    size_t room = roomForWhole(file);
    *bytes = nullptr;
    *count = 0;
    if (room == 0) {
        return false;
    }
    for (;;) {
        if (*bytes == nullptr || *count == room) {
            if (*bytes != nullptr) {
                if (room >= UINT32_MAX) {
                    return false;
                }
                room = room < UINT32_MAX / 2 ? room * 2 : UINT32_MAX;
            }
            void *grown = std::realloc(*bytes, room);
            if (grown == nullptr) {
                return false;
            }
            *bytes = static_cast<char *>(grown);
        }
        const size_t read = std::fread(*bytes + *count, 1, room - *count, file);
        *count += read;
        if (read == 0) {
            return true;
        }
    }
}

} // namespace

namespace torv::parser {

void handOverText(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags) {
    if (parser->textBuffer != nullptr) {
        parser->textBuffer[parser->textLength] = '\0';
    } else {
        parser->textLength = 0; // nothing collected, or a text too long that was skipped
    }
    if (parser->onDivert != nullptr) {
        parser->onDivert(parser, nextState, oldFlags, parser->flags, parser->textBuffer,
                         parser->textLength);
    }
    _torvParserResetBuffer(parser);
}

} // namespace torv::parser

extern "C" {

int32_t _torvParseChunk(TorvParserRecord *parser, const char *chunk, uint32_t count) {
    if (count == 0 || torv::builder::scanBuilding(parser, chunk, count) ||
        torv::parser::scanWithSpans(parser, chunk, count)) {
        return 1;
    }
    if (torv::parser::scansAsShipped(*parser)) {
        torv::parser::scanAsShipped(parser, chunk, count);
    } else {
        torv::parser::interpretRules(parser, chunk, count);
    }
    return 1;
}

// A builder's tree points into the whole file, which is read into memory first; anything else
// reads it in chunks.
int32_t torvParserParseFile(TorvParserRecord *parser, const char *fileName) {
    FILE *file = std::fopen(fileName, "r");
    if (file == nullptr) {
        return 0;
    }
    char *whole = nullptr;
    size_t wholeCount = 0;
    if (torv::builder::mayBuildInPlace(*parser) && readWhole(file, &whole, &wholeCount)) {
        std::fclose(file);
        return parseOwnBuffer(parser, whole, static_cast<uint32_t>(wholeCount));
    }
    callInitialize(parser);
    if (whole != nullptr) { // what was read before memory ran short
        _torvParseChunk(parser, whole, static_cast<uint32_t>(wholeCount));
        std::free(whole);
    }
    char chunk[kFileChunkSize];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        _torvParseChunk(parser, chunk, static_cast<uint32_t>(count));
    }
    deliverPendingText(parser);
    callDeinitialize(parser);
    std::fclose(file);
    releaseParseStrings(parser);
    return 1;
}

int32_t torvParserParseString(TorvParserRecord *parser, const char *bytes, uint32_t count) {
    torv::dom::KeptInput *input = torv::builder::mayBuildInPlace(*parser, bytes, count)
                                      ? torv::dom::copyInput(bytes, count)
                                      : nullptr;
    callInitialize(parser);
    scanWhole(parser, input, bytes, count);
    endParse(parser);
    return 1;
}

int32_t torvParserParseBufferInPlace(TorvParserRecord *parser, char *buffer, uint32_t count) {
    return parseOwnBuffer(parser, buffer, count);
}

void torvParserFinish(TorvParserRecord *parser) {
    deliverPendingText(parser);
    releaseParseStrings(parser);
}

void _torvParserResetBuffer(TorvParserRecord *parser) {
    std::free(parser->textBuffer);
    parser->textBuffer = nullptr;
    parser->textLength = 0;
}

void _torvParserAppendBuffer(TorvParserRecord *parser, const char *bytes, uint32_t start,
                             uint32_t end) {
    if (end <= start || torv::parser::skipsText(*parser)) {
        return;
    }
    const uint32_t count = end - start;
    if (count > torv::parser::kLongestText - parser->textLength) {
        _torvParserResetBuffer(parser);
        parser->textLength = torv::parser::kSkippedText; // until the next transition
        return;
    }
    void *grown =
        std::realloc(parser->textBuffer, static_cast<size_t>(parser->textLength) + count + 1);
    if (grown == nullptr) {
        _torvParserResetBuffer(parser);
        return;
    }
    parser->textBuffer = static_cast<char *>(grown);
    std::memcpy(parser->textBuffer + parser->textLength, bytes + start, count);
    parser->textLength += count;
}

} // extern "C"
