// The dispatcher's decisions, inline so that the fast scanner can make them without a call when
// the divert hook is the dispatcher itself. It keeps only the two saved names between calls. No
// handler ever receives a null string: a saved name that is missing (a parse that began inside a
// tag, or a copy that found no memory) is "".
#pragma once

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

// Saves a copy of the name in the slot, reusing the block of the copy it replaces when the name
// fits, so a parse allocates only for names longer than any before. A failed copy leaves the
// name missing.
void saveName(char **slot, const char *name);

inline void deliverText(TorvParserRecord *parser, const char *text) {
    if (parser->handlers.textNew != nullptr) {
        parser->handlers.textNew(parser, parser->userContext, text);
    }
}

inline void deliverComment(TorvParserRecord *parser, const char *text) {
    if (parser->handlers.commentNew != nullptr) {
        parser->handlers.commentNew(parser, parser->userContext, text);
    }
}

inline void deliverAttribute(TorvParserRecord *parser, const char *name, const char *value) {
    if (parser->handlers.attributeNew != nullptr) {
        parser->handlers.attributeNew(parser, parser->userContext, name, value);
    }
}

inline void deliverElementEnd(TorvParserRecord *parser, const char *name) {
    if (parser->handlers.elementEnd != nullptr) {
        parser->handlers.elementEnd(parser, parser->userContext, name);
    }
}

// The name is remembered even without a handler: a later "/>" closes it.
inline void beginElement(TorvParserRecord *parser, const char *name) {
    if (parser->handlers.elementBegin != nullptr) {
        parser->handlers.elementBegin(parser, parser->userContext, name);
    }
    saveName(&parser->lastElementName, name);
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
inline void deliverAttributeBeforeSlash(TorvParserRecord *parser, uint32_t oldFlags, char *text) {
    if ((oldFlags & TORV_FLAG_ATTR_NAME) == 0) {
        return;
    }
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '/') {
        text[--length] = '\0';
    }
    if (length > 0) {
        deliverAttribute(parser, text, "");
    }
}

// An end tag or a self-closing tag. The name is in the text when it ends at this ">", otherwise
// it was delivered at a blank and saved.
inline void closeSlashedTag(TorvParserRecord *parser, uint32_t oldFlags, char *text) {
    const bool nameInText = (oldFlags & TORV_FLAG_NAME_PENDING) != 0;
    char *savedName = parser->lastElementName != nullptr ? parser->lastElementName : noText();
    char *name = nameInText ? text : savedName;
    char *slash = selfClosingSlash(name);
    if (slash != nullptr) {
        *slash = '\0';
        if (parser->handlers.elementBegin != nullptr) {
            parser->handlers.elementBegin(parser, parser->userContext, name);
            if (name != parser->lastElementName) {
                saveName(&parser->lastElementName, name);
            }
        }
        deliverElementEnd(parser, name);
        return;
    }
    if (nameInText) {
        name += name[0] != '\0' ? 1 : 0; // the "/" of "</"
    } else {
        deliverAttributeBeforeSlash(parser, oldFlags, text);
    }
    deliverElementEnd(parser, name);
}

// A "<" in content: the text before it, empty or not.
inline void onTagOpened(TorvParserRecord *parser, uint32_t oldFlags, const char *text) {
    if ((oldFlags & TORV_FLAG_CONTENT) != 0) {
        deliverText(parser, text);
    }
}

// A blank ended a name or a value, or a quote closed a value.
inline void onAttributeListGoesOn(TorvParserRecord *parser, uint32_t oldFlags, const char *text) {
    if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
        beginElement(parser, text);
    }
    if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0) {
        deliverAttribute(parser, text, "");
    }
    if ((oldFlags & (TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED)) != 0) {
        deliverAttribute(parser, orEmpty(parser->lastAttributeName), text);
    }
}

// "=": the attribute name waits for its value.
inline void onValueStarts(TorvParserRecord *parser, const char *text) {
    if (parser->handlers.attributeNew != nullptr) {
        saveName(&parser->lastAttributeName, text);
    }
}

// A ">" closed a tag or a comment.
inline void onContentResumes(TorvParserRecord *parser, uint32_t oldFlags, char *text) {
    if ((oldFlags & TORV_FLAG_SLASH) != 0) {
        closeSlashedTag(parser, oldFlags, text);
    } else if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
        beginElement(parser, text);
    } else if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0 && text[0] != '\0') {
        deliverAttribute(parser, text, "");
    } else if ((oldFlags & TORV_FLAG_ATTR_VALUE) != 0) {
        deliverAttribute(parser, orEmpty(parser->lastAttributeName), text);
    } else if ((oldFlags & TORV_FLAG_COMMENT) != 0) {
        deliverComment(parser, text);
    }
}

// Turns one transition and its text (or null) into handler calls, as _torvOnDivert does.
inline void dispatchTransition(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                               char *text) {
    char *collected = text != nullptr ? text : noText();
    switch (nextState) {
        case TORV_STATE_TAG_NAME:
            onTagOpened(parser, oldFlags, collected);
            break;
        case TORV_STATE_ATTRIBUTES:
            onAttributeListGoesOn(parser, oldFlags, collected);
            break;
        case TORV_STATE_VALUE:
            onValueStarts(parser, collected);
            break;
        case TORV_STATE_CONTENT:
            onContentResumes(parser, oldFlags, collected);
            break;
        default:
            break; // an opening quote or comment: the text before it is dropped
    }
}

// Calls the parser's divert hook with the record's flags as the new flags; when the hook is the
// dispatcher, its decisions are made here without the call through the pointer.
inline void callDivertHook(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                           char *text, uint32_t length) {
    if (parser->onDivert == _torvOnDivert) {
        dispatchTransition(parser, nextState, oldFlags, text);
    } else if (parser->onDivert != nullptr) {
        parser->onDivert(parser, nextState, oldFlags, parser->flags, text, length);
    }
}

} // namespace torv::parser::dispatch
