// The chunk scanner's entry point, the text buffer and the two input drivers.
#include "scanner.h"

#include "../extensions/builder_scan_entry.h"
#include "rule_interpreter.h"
#include "shipped_scanner.h"
#include "span_scan.h"
#include "text_limit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

int32_t torvParserParseFile(TorvParserRecord *parser, const char *fileName) {
    FILE *file = std::fopen(fileName, "r");
    if (file == nullptr) {
        return 0;
    }
    callInitialize(parser);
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
    callInitialize(parser);
    const int32_t result = _torvParseChunk(parser, bytes, count);
    deliverPendingText(parser);
    callDeinitialize(parser);
    releaseParseStrings(parser);
    return result;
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
