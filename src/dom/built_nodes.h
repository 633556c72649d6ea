// The nodes a tree builder makes: records carved from its arena, with copies of runs of bytes as
// their strings. A run is given with its length and holds no zero byte; it need not be followed by
// one, so that it may lie in the middle of the input. Short strings go into the record's slab, a
// long one into a block of its own (node_arena.h); an empty value is the slab's empty string.
#pragma once

#include "node_storage.h"

#include <cstddef>
#include <string_view>
#include <torv/dom.h>

namespace torv::dom {

// The slab's empty string: the terminator of the last of its fixed names.
inline char *emptyStringIn(char *slab) {
    return const_cast<char *>(fixedNameIn(slab, FixedName::kComment)) + sizeof "#comment" - 1;
}

// Copies the run to *place, terminated, stores the copy in *field and moves *place past it.
inline void placeRun(char **field, std::string_view run, char **place) {
    copyBytes(*place, run.data(), run.size());
    (*place)[run.size()] = '\0';
    *field = *place;
    *place += run.size() + 1;
}

// The bytes a run takes in a slab.
inline size_t slabBytesOfRun(std::string_view run) {
    return run.size() + 1;
}

// Whether a record with strings of `stringBytes` can be carved where the arena stands.
inline bool carvesAtOnce(const NodeArena *arena, size_t stringBytes) {
    return stringBytes <= kLongestSlabString && arenaHasRoom(arena, stringBytes);
}

// The record itself, every field zero but its type, carved where carvesAtOnce said it fits.
inline DomNodeRecord *carveBare(NodeArena *arena, int32_t nodeType) {
    DomNodeRecord *node = clearRecord(reinterpret_cast<DomNodeRecord *>(arena->next), nodeType);
    arena->next += kCarvedRecordStride;
    ++arena->carved;
    return node;
}

// A text or comment record (nodeType) carved from the arena's slab is named by the slab's copy
// of "#text" or "#comment".
inline void giveFixedName(NodeArena *arena, DomNodeRecord *node, int32_t nodeType) {
    const FixedName fixed = nodeType == DOM_NODE_TYPE_TEXT ? FixedName::kText : FixedName::kComment;
    node->nodeName = const_cast<char *>(fixedNameIn(arena->slab, fixed));
}

// The general paths of the constructors below: room made in the arena, long strings in blocks of
// their own. Null when memory is short; nothing is left allocated then.
DomNodeRecord *buildElementInGeneral(NodeArena *arena, std::string_view name);
DomNodeRecord *buildValueNodeInGeneral(NodeArena *arena, int32_t nodeType, std::string_view value);
DomNodeRecord *buildAttributeInGeneral(NodeArena *arena, std::string_view name,
                                       std::string_view value);

// An element named by the run; null when memory is short.
inline DomNodeRecord *buildElement(NodeArena *arena, std::string_view name) {
    const size_t bytes = slabBytesOfRun(name);
    if (!carvesAtOnce(arena, bytes)) [[unlikely]] {
        return buildElementInGeneral(arena, name);
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ELEMENT);
    char *strings = carveStrings(arena, bytes);
    placeRun(&node->nodeName, name, &strings);
    return node;
}

// A text or comment node (nodeType) holding the run; null when memory is short.
inline DomNodeRecord *buildValueNode(NodeArena *arena, int32_t nodeType, std::string_view value) {
    const size_t bytes = value.empty() ? 0 : slabBytesOfRun(value);
    if (!carvesAtOnce(arena, bytes)) [[unlikely]] {
        return buildValueNodeInGeneral(arena, nodeType, value);
    }
    DomNodeRecord *node = carveBare(arena, nodeType);
    giveFixedName(arena, node, nodeType);
    if (value.empty()) {
        node->nodeValue = emptyStringIn(arena->slab);
    } else {
        char *strings = carveStrings(arena, bytes);
        placeRun(&node->nodeValue, value, &strings);
    }
    return node;
}

// An attribute node named by one run and holding the other; null when memory is short.
inline DomNodeRecord *buildAttribute(NodeArena *arena, std::string_view name,
                                     std::string_view value) {
    const size_t nameBytes = slabBytesOfRun(name);
    const size_t valueBytes = value.empty() ? 0 : slabBytesOfRun(value);
    if (valueBytes > kLongestSlabString || !carvesAtOnce(arena, nameBytes + valueBytes))
        [[unlikely]] {
        return buildAttributeInGeneral(arena, name, value);
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ATTRIBUTE);
    char *strings = carveStrings(arena, nameBytes + valueBytes);
    placeRun(&node->nodeName, name, &strings);
    if (value.empty()) {
        node->nodeValue = emptyStringIn(arena->slab);
    } else {
        placeRun(&node->nodeValue, value, &strings);
    }
    return node;
}

// The document node; null when memory is short.
DomNodeRecord *buildDocument(NodeArena *arena);

} // namespace torv::dom
