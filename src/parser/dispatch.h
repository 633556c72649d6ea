// The dispatcher's decisions, inline so that the fast scanner can make them without a call when
// the divert hook is the dispatcher itself. It keeps only the two saved names between calls. No
// handler ever receives a null string: a saved name that is missing (a parse that began inside a
// tag, or a copy that found no memory) is "".
#pragma once

#include "inline_always.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <torv/parser.h>

namespace torv::parser::dispatch {

inline const char *orEmpty(const char *name) {
    return name != nullptr ? name : "";
}

// The text of a transition that collected none. The dispatcher writes into a text only to cut a
// name at a "/" it contains, so this one is never written.
inline char *noText() {
    static constexpr char kEmpty[1] = {'\0'};
    return const_cast<char *>(kEmpty);
}

// The length of a text that is not known: it is counted where needed.
inline constexpr size_t kUnknownLength = SIZE_MAX;

// Saves a copy of the name in the slot, reusing the block of the copy it replaces when the name
// fits, so a parse allocates only for names longer than any before. A failed copy leaves the
// name missing. A known length is that of the collected text, terminated after it: all of it is
// copied, and a zero byte inside cuts the copy where it cuts the name.
void saveName(char **slot, const char *name, size_t length);

// Each step below tells whether it called a handler: only then may code other than the
// dispatcher's have changed the record.

inline bool deliverText(TorvParserRecord *parser, const char *text) {
    if (parser->handlers.textNew == nullptr) {
        return false;
    }
    parser->handlers.textNew(parser, parser->userContext, text);
    return true;
}

inline bool deliverComment(TorvParserRecord *parser, const char *text) {
    if (parser->handlers.commentNew == nullptr) {
        return false;
    }
    parser->handlers.commentNew(parser, parser->userContext, text);
    return true;
}

inline bool deliverAttribute(TorvParserRecord *parser, const char *name, const char *value) {
    if (parser->handlers.attributeNew == nullptr) {
        return false;
    }
    parser->handlers.attributeNew(parser, parser->userContext, name, value);
    return true;
}

inline bool deliverElementEnd(TorvParserRecord *parser, const char *name) {
    if (parser->handlers.elementEnd == nullptr) {
        return false;
    }
    parser->handlers.elementEnd(parser, parser->userContext, name);
    return true;
}

// The name is remembered even without a handler: a later "/>" closes it.
inline bool beginElement(TorvParserRecord *parser, const char *name, size_t length) {
    const bool called = parser->handlers.elementBegin != nullptr;
    if (called) {
        parser->handlers.elementBegin(parser, parser->userContext, name);
    }
    saveName(&parser->lastElementName, name, length);
    return called;
}

// The "/" that makes a tag self-closing: the last one, when it is not the first byte. Names are
// short: a loop here is cheaper than a call.
inline char *selfClosingSlash(char *name) {
    char *slash = nullptr;
    for (char *at = name; *at != '\0'; ++at) {
        if (*at == '/') {
            slash = at;
        }
    }
    return slash != nullptr && slash != name ? slash : nullptr;
}

// In <input checked/> the attribute name and the slash arrive together at the ">".
inline bool deliverAttributeBeforeSlash(TorvParserRecord *parser, uint32_t oldFlags, char *text) {
    if ((oldFlags & TORV_FLAG_ATTR_NAME) == 0) {
        return false;
    }
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '/') {
        text[--length] = '\0';
    }
    return length > 0 && deliverAttribute(parser, text, "");
}

// An end tag or a self-closing tag. The name is in the text when it ends at this ">", otherwise
// it was delivered at a blank and saved.
inline bool closeSlashedTag(TorvParserRecord *parser, uint32_t oldFlags, char *text) {
    const bool nameInText = (oldFlags & TORV_FLAG_NAME_PENDING) != 0;
    char *savedName = parser->lastElementName != nullptr ? parser->lastElementName : noText();
    char *name = nameInText ? text : savedName;
    char *slash = selfClosingSlash(name);
    if (slash != nullptr) {
        *slash = '\0';
        const bool began = parser->handlers.elementBegin != nullptr;
        if (began) {
            parser->handlers.elementBegin(parser, parser->userContext, name);
            if (name != parser->lastElementName) {
                saveName(&parser->lastElementName, name, kUnknownLength);
            }
        }
        return deliverElementEnd(parser, name) || began;
    }
    bool called = false;
    if (nameInText) {
        name += name[0] != '\0' ? 1 : 0; // the "/" of "</"
    } else {
        called = deliverAttributeBeforeSlash(parser, oldFlags, text);
    }
    return deliverElementEnd(parser, name) || called;
}

// A "<" in content: the text before it, empty or not.
inline bool onTagOpened(TorvParserRecord *parser, uint32_t oldFlags, const char *text) {
    return (oldFlags & TORV_FLAG_CONTENT) != 0 && deliverText(parser, text);
}

// A blank ended a name or a value, or a quote closed a value.
inline bool onAttributeListGoesOn(TorvParserRecord *parser, uint32_t oldFlags, const char *text,
                                  size_t length) {
    bool called = false;
    if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
        called = beginElement(parser, text, length);
    }
    if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0) {
        called = deliverAttribute(parser, text, "") || called;
    }
    if ((oldFlags & (TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED)) != 0) {
        called = deliverAttribute(parser, orEmpty(parser->lastAttributeName), text) || called;
    }
    return called;
}

// "=": the attribute name waits for its value. No handler is called.
inline bool onValueStarts(TorvParserRecord *parser, const char *text, size_t length) {
    if (parser->handlers.attributeNew != nullptr) {
        saveName(&parser->lastAttributeName, text, length);
    }
    return false;
}

// A ">" closed a tag or a comment.
inline bool onContentResumes(TorvParserRecord *parser, uint32_t oldFlags, char *text,
                             size_t length) {
    if ((oldFlags & TORV_FLAG_SLASH) != 0) {
        return closeSlashedTag(parser, oldFlags, text);
    }
    if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
        return beginElement(parser, text, length);
    }
    if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0 && text[0] != '\0') {
        return deliverAttribute(parser, text, "");
    }
    if ((oldFlags & TORV_FLAG_ATTR_VALUE) != 0) {
        return deliverAttribute(parser, orEmpty(parser->lastAttributeName), text);
    }
    return (oldFlags & TORV_FLAG_COMMENT) != 0 && deliverComment(parser, text);
}

// Turns one transition and its text (or null) into handler calls, as _torvOnDivert does. The
// length is the text's when the caller knows it is terminated after it, else kUnknownLength.
// Tells whether a handler was called.
TORV_INLINE_ALWAYS bool dispatchTransition(TorvParserRecord *parser, int32_t nextState,
                                           uint32_t oldFlags, char *text, size_t length) {
    char *collected = text != nullptr ? text : noText();
    if (text == nullptr) {
        length = 0;
    }
    switch (nextState) {
        case TORV_STATE_TAG_NAME:
            return onTagOpened(parser, oldFlags, collected);
        case TORV_STATE_ATTRIBUTES:
            return onAttributeListGoesOn(parser, oldFlags, collected, length);
        case TORV_STATE_VALUE:
            return onValueStarts(parser, collected, length);
        case TORV_STATE_CONTENT:
            return onContentResumes(parser, oldFlags, collected, length);
        default:
            return false; // an opening quote or comment: the text before it is dropped
    }
}

// Calls the parser's divert hook with the record's flags as the new flags; when the hook is the
// dispatcher, its decisions are made here without the call through the pointer. Tells whether
// code other than the dispatcher's ran: the hook itself, or a handler.
TORV_INLINE_ALWAYS bool callDivertHook(TorvParserRecord *parser, int32_t nextState,
                                       uint32_t oldFlags, char *text, uint32_t length) {
    if (parser->onDivert == _torvOnDivert) {
        return dispatchTransition(parser, nextState, oldFlags, text, length);
    }
    if (parser->onDivert == nullptr) {
        return false;
    }
    parser->onDivert(parser, nextState, oldFlags, parser->flags, text, length);
    return true;
}

} // namespace torv::parser::dispatch
