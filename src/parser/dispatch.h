// The dispatcher's decisions, inline so that the scanner for the shipped tables can make them
// without a call when the divert hook is the dispatcher itself. It keeps only the two saved names
// between calls; how a name is saved is the caller's (Names, below). No handler ever receives a
// null string: a saved name that is missing (a parse that began inside a tag, or a copy that found
// no memory) is "".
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

// The steps below save names through a Names object: saveElement and saveAttribute, each taking
// the parser, the name and its length as for saveName. This one asks the allocator how much a
// block holds whenever it saves into one, as a dispatcher called from outside must.
struct AskingNames {
    static void saveElement(TorvParserRecord *parser, const char *name, size_t length) {
        saveName(&parser->lastElementName, name, length);
    }
    static void saveAttribute(TorvParserRecord *parser, const char *name, size_t length) {
        saveName(&parser->lastAttributeName, name, length);
    }
};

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
template <typename Names>
TORV_INLINE_ALWAYS bool beginElement(TorvParserRecord *parser, const char *name, size_t length,
                                     Names &names) {
    const bool called = parser->handlers.elementBegin != nullptr;
    if (called) {
        parser->handlers.elementBegin(parser, parser->userContext, name);
    }
    names.saveElement(parser, name, length);
    return called;
}

// The "/" that makes a tag self-closing: the last one, when it is not the first byte.
inline char *selfClosingSlash(char *name) {
    return name[0] != '\0' ? std::strrchr(name + 1, '/') : nullptr;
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
template <typename Names>
TORV_INLINE_ALWAYS bool closeSlashedTag(TorvParserRecord *parser, uint32_t oldFlags, char *text,
                                        Names &names) {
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
                names.saveElement(parser, name, kUnknownLength);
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
template <typename Names>
TORV_INLINE_ALWAYS bool onAttributeListGoesOn(TorvParserRecord *parser, uint32_t oldFlags,
                                              const char *text, size_t length, Names &names) {
    bool called = false;
    if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
        called = beginElement(parser, text, length, names);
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
template <typename Names>
TORV_INLINE_ALWAYS bool onValueStarts(TorvParserRecord *parser, const char *text, size_t length,
                                      Names &names) {
    if (parser->handlers.attributeNew != nullptr) {
        names.saveAttribute(parser, text, length);
    }
    return false;
}

// A ">" closed a tag or a comment.
template <typename Names>
TORV_INLINE_ALWAYS bool onContentResumes(TorvParserRecord *parser, uint32_t oldFlags, char *text,
                                         size_t length, Names &names) {
    if ((oldFlags & TORV_FLAG_SLASH) != 0) {
        return closeSlashedTag(parser, oldFlags, text, names);
    }
    if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
        return beginElement(parser, text, length, names);
    }
    if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0 && text[0] != '\0') {
        return deliverAttribute(parser, text, "");
    }
    if ((oldFlags & TORV_FLAG_ATTR_VALUE) != 0) {
        return deliverAttribute(parser, orEmpty(parser->lastAttributeName), text);
    }
    return (oldFlags & TORV_FLAG_COMMENT) != 0 && deliverComment(parser, text);
}

} // namespace torv::parser::dispatch
