// The default divert hook.
#include "block_size.h"
#include "dispatch.h"
#include "short_copy.h"

#include <cstdlib>
#include <cstring>

namespace torv::parser::dispatch {

void saveName(char **slot, const char *name, size_t length) {
    const size_t size = (length != kUnknownLength ? length : std::strlen(name)) + 1;
    char *block = *slot;
    if (block == nullptr || usableBytesOfString(block) < size) {
        char *grown = static_cast<char *>(std::realloc(block, size));
        if (grown == nullptr) {
            std::free(block);
            *slot = nullptr;
            return;
        }
        block = grown;
    }
    copyForward(block, name, size); // the name may be the saved copy itself
    *slot = block;
}

namespace {

// One function per target state, so that _torvOnDivert only picks one and jumps to it.
TORV_INLINE_NEVER void tagOpened(TorvParserRecord *parser, uint32_t oldFlags, const char *text) {
    onTagOpened(parser, oldFlags, text);
}

TORV_INLINE_NEVER void attributeListGoesOn(TorvParserRecord *parser, uint32_t oldFlags,
                                           const char *text, size_t length) {
    AskingNames names;
    onAttributeListGoesOn(parser, oldFlags, text, length, names);
}

TORV_INLINE_NEVER void valueStarts(TorvParserRecord *parser, const char *text, size_t length) {
    AskingNames names;
    onValueStarts(parser, text, length, names);
}

TORV_INLINE_NEVER void contentResumes(TorvParserRecord *parser, uint32_t oldFlags, char *text,
                                      size_t length) {
    AskingNames names;
    onContentResumes(parser, oldFlags, text, length, names);
}

} // namespace
} // namespace torv::parser::dispatch

extern "C" {

// The length is taken as the text's only when the text is the record's own buffer of that length,
// terminated after it, as the scanner hands it over (and a hook in front of the dispatcher passes
// it on); any other text is counted where its length matters.
void _torvOnDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags, uint32_t,
                   char *text, uint32_t length) {
    using namespace torv::parser::dispatch;
    size_t known = kUnknownLength;
    if (text == nullptr) {
        text = noText();
        known = 0;
    } else if (text == parser->textBuffer && length == parser->textLength && text[length] == '\0') {
        known = length;
    }
    switch (nextState) {
        case TORV_STATE_TAG_NAME:
            return tagOpened(parser, oldFlags, text);
        case TORV_STATE_ATTRIBUTES:
            return attributeListGoesOn(parser, oldFlags, text, known);
        case TORV_STATE_VALUE:
            return valueStarts(parser, text, known);
        case TORV_STATE_CONTENT:
            return contentResumes(parser, oldFlags, text, known);
        default:
            return; // an opening quote or comment: the text before it is dropped
    }
}

} // extern "C"
