// The nodes a tree builder makes: records carved from its arena, whose strings are runs of bytes
// given with their lengths, holding no zero byte and not followed by one. A run in place stays
// where it lies, in the input the arena's document keeps, and is terminated there; any other run
// is copied, short ones into the record's slab and long ones into blocks of their own
// (node_arena.h). An empty string is the slab's.
#pragma once

#include "node_storage.h"

#include <cstddef>
#include <string_view>
#include <torv/dom.h>

namespace torv::dom {

// A run for one of a node's strings. In place: it lies in the input the arena's document keeps
// (arenaKeepsRun), and the byte behind it, which the node's string ends on, belongs to no other
// string and is never read again as input. Two words, so that it travels in registers.
class Run {
  public:
    Run() = default;
    Run(std::string_view bytes, bool inPlace = false)
        : data_(bytes.data()), sizeAndPlace_(bytes.size() | (inPlace ? kInPlace : 0)) {}

    std::string_view bytes() const { return {data_, sizeAndPlace_ & ~kInPlace}; }
    // The bytes alone, for a scan's consumer that makes no nodes (the span handlers).
    operator std::string_view() const { return bytes(); }
    bool inPlace() const { return (sizeAndPlace_ & kInPlace) != 0; }
    // The run without its last byte (it has one), in place where it was.
    Run withoutLastByte() const { return Run(bytes().substr(0, bytes().size() - 1), inPlace()); }

  private:
    static constexpr size_t kInPlace = ~(~size_t{0} >> 1);

    const char *data_ = "";
    size_t sizeAndPlace_ = 0;
};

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

// The bytes a run takes in a slab when it is copied there.
inline size_t slabBytesOfRun(std::string_view run) {
    return run.size() + 1;
}

// The bytes a run of a node's string takes in the slab: none in place or empty.
inline size_t slabBytesOf(Run run) {
    return run.inPlace() || run.bytes().empty() ? 0 : slabBytesOfRun(run.bytes());
}

// A run in place as a string: terminated where it lies.
inline char *terminatedInPlace(std::string_view run) {
    char *bytes = const_cast<char *>(run.data());
    bytes[run.size()] = '\0';
    return bytes;
}

// Stores the run in *field: the slab's empty string, the run itself terminated where it lies, or
// a copy at *place (which slabBytesOf counted).
inline void storeRun(char **field, Run run, char *slab, char **place) {
    if (run.bytes().empty()) {
        *field = emptyStringIn(slab);
    } else if (run.inPlace()) {
        *field = terminatedInPlace(run.bytes());
    } else {
        placeRun(field, run.bytes(), place);
    }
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

// Room for `stringBytes` of copies in the slab (none: no room is taken).
inline char *carveRunRoom(NodeArena *arena, size_t stringBytes) {
    return stringBytes != 0 ? carveStrings(arena, stringBytes) : nullptr;
}

// A text or comment record (nodeType) carved from the arena's slab is named by the slab's copy
// of "#text" or "#comment".
inline void giveFixedName(NodeArena *arena, DomNodeRecord *node, int32_t nodeType) {
    const FixedName fixed = nodeType == DOM_NODE_TYPE_TEXT ? FixedName::kText : FixedName::kComment;
    node->nodeName = const_cast<char *>(fixedNameIn(arena->slab, fixed));
}

// The general paths of the constructors below: room made in the arena, long copies in blocks of
// their own. Null when memory is short; nothing is left allocated then.
DomNodeRecord *buildElementInGeneral(NodeArena *arena, Run name);
DomNodeRecord *buildValueNodeInGeneral(NodeArena *arena, int32_t nodeType, Run value);
DomNodeRecord *buildAttributeInGeneral(NodeArena *arena, Run name, Run value);

// An element named by the run; null when memory is short.
inline DomNodeRecord *buildElement(NodeArena *arena, Run name) {
    const size_t bytes = slabBytesOf(name);
    if (!carvesAtOnce(arena, bytes)) [[unlikely]] {
        return buildElementInGeneral(arena, name);
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ELEMENT);
    char *strings = carveRunRoom(arena, bytes);
    storeRun(&node->nodeName, name, arena->slab, &strings);
    return node;
}

inline DomNodeRecord *buildElement(NodeArena *arena, std::string_view name) {
    return buildElement(arena, Run{name});
}

// A text or comment node (nodeType) holding the run; null when memory is short.
inline DomNodeRecord *buildValueNode(NodeArena *arena, int32_t nodeType, Run value) {
    const size_t bytes = slabBytesOf(value);
    if (!carvesAtOnce(arena, bytes)) [[unlikely]] {
        return buildValueNodeInGeneral(arena, nodeType, value);
    }
    DomNodeRecord *node = carveBare(arena, nodeType);
    giveFixedName(arena, node, nodeType);
    char *strings = carveRunRoom(arena, bytes);
    storeRun(&node->nodeValue, value, arena->slab, &strings);
    return node;
}

inline DomNodeRecord *buildValueNode(NodeArena *arena, int32_t nodeType, std::string_view value) {
    return buildValueNode(arena, nodeType, Run{value});
}

// An attribute node named by one run and holding the other; null when memory is short.
inline DomNodeRecord *buildAttribute(NodeArena *arena, Run name, Run value) {
    const size_t nameBytes = slabBytesOf(name);
    const size_t valueBytes = slabBytesOf(value);
    if (valueBytes > kLongestSlabString || !carvesAtOnce(arena, nameBytes + valueBytes))
        [[unlikely]] {
        return buildAttributeInGeneral(arena, name, value);
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ATTRIBUTE);
    char *strings = carveRunRoom(arena, nameBytes + valueBytes);
    storeRun(&node->nodeName, name, arena->slab, &strings);
    storeRun(&node->nodeValue, value, arena->slab, &strings);
    return node;
}

inline DomNodeRecord *buildAttribute(NodeArena *arena, std::string_view name,
                                     std::string_view value) {
    return buildAttribute(arena, Run{name}, Run{value});
}

// The document node; null when memory is short.
DomNodeRecord *buildDocument(NodeArena *arena);

} // namespace torv::dom
