// Where a node record and its strings live. A record carved from a builder's arena has its short
// strings in the same slab and its long ones in blocks of their own (node_arena.h), and starts at
// a multiple of 16. A record with a block of its own starts 8 past a multiple of 16, behind a
// small header, and has the strings its constructor copied right behind it. Strings stored later
// (setters) always get blocks of their own, so releasing a string frees it only when it lies
// outside the record's block or slab. Only records made here may be released or given new
// strings.
#pragma once

#include "byte_copy.h"
#include "node_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <torv/dom.h>

namespace torv::dom {

// The 8 bytes right before a record with a block of its own.
struct OwnHeader {
    uint32_t shift;       // bytes from the start of the block to the record
    uint32_t sharedBytes; // bytes behind the record that hold its constructor's strings
};

inline bool isCarved(const DomNodeRecord *node) {
    return (reinterpret_cast<uintptr_t>(node) & 15) == 0;
}

inline OwnHeader *ownHeaderOf(const DomNodeRecord *node) {
    return reinterpret_cast<OwnHeader *>(const_cast<DomNodeRecord *>(node)) - 1;
}

// The size of a string with its NUL, 0 for null.
inline size_t sizeWithNul(const char *text) {
    return text != nullptr ? strlen(text) + 1 : 0;
}

// A record in a block of its own, with every field zero, the type stored unchecked, and copies
// of name and value (each may be null, giving a null field) whose sizes with their NUL are given
// (0 for null). Null when memory is short; nothing is left allocated then.
DomNodeRecord *newOwnNodeRecord(int32_t nodeType, const char *name, size_t nameSize,
                                const char *value, size_t valueSize);

inline DomNodeRecord *newNodeRecord(int32_t nodeType, const char *name, const char *value) {
    return newOwnNodeRecord(nodeType, name, sizeWithNul(name), value, sizeWithNul(value));
}

inline DomNodeRecord *clearRecord(DomNodeRecord *node, int32_t nodeType) {
    memset(node, 0, sizeof *node);
    node->nodeType = nodeType;
    return node;
}

// Copies text of `size` bytes to *place, stores the copy in *field and moves *place past it.
inline void placeString(char **field, const char *text, size_t size, char **place) {
    if (text != nullptr) {
        copyBytes(*place, text, size);
        *field = *place;
        *place += size;
    }
}

// The bytes of strings a carved record takes in its slab: a fixed name (not kNone) is the slab's
// copy.
inline size_t carvedStringBytes(FixedName fixed, size_t nameSize, size_t valueSize) {
    return (fixed == FixedName::kNone ? nameSize : 0) + valueSize;
}

// A record carved with its strings from an arena that arenaHasRoom said has room for them; the
// fixed name (not kNone) replaces `name`.
inline DomNodeRecord *carveNodeRecord(NodeArena *arena, int32_t nodeType, FixedName fixed,
                                      const char *name, size_t nameSize, const char *value,
                                      size_t valueSize) {
    const size_t stringBytes = carvedStringBytes(fixed, nameSize, valueSize);
    DomNodeRecord *node = clearRecord(reinterpret_cast<DomNodeRecord *>(arena->next), nodeType);
    arena->next += kCarvedRecordStride;
    ++arena->carved;
    char *strings = carveStrings(arena, stringBytes);
    if (fixed != FixedName::kNone) {
        node->nodeName = const_cast<char *>(fixedNameIn(arena->slab, fixed));
    } else {
        placeString(&node->nodeName, name, nameSize, &strings);
    }
    placeString(&node->nodeValue, value, valueSize, &strings);
    return node;
}

// A string of a carved record longer than this gets a block of its own (carveLongString).
constexpr size_t kLongestSlabString = kLargestCarvedStrings / 2;
static_assert(kLongestSlabString * 2 <= kLargestCarvedStrings);

// The bytes a string of `size` (0 for none) takes in the slab.
inline size_t slabBytesOf(size_t size) {
    return size <= kLongestSlabString ? size : 0;
}

// A copy of a string in a block of its own, kept with the arena's document; null when memory is
// short.
inline char *copyLongString(NodeArena *arena, const char *text, size_t size) {
    char *copy = carveLongString(arena, size);
    if (copy != nullptr) {
        memcpy(copy, text, size);
    }
    return copy;
}

// newCarvedNodeRecord's path for a record with a long string. Out of line: rare.
DomNodeRecord *newCarvedNodeRecordWithLongString(NodeArena *arena, int32_t nodeType,
                                                 FixedName fixed, const char *name, size_t nameSize,
                                                 const char *value, size_t valueSize);

// A record with copies of its strings (each may be null with a size of 0) carved from the
// arena, the short strings in its slab, a long one in a block of its own. A fixed name (not
// kNone) is the slab's copy and replaces `name`. Null when memory is short; nothing is left
// allocated then.
inline DomNodeRecord *newCarvedNodeRecord(NodeArena *arena, int32_t nodeType, FixedName fixed,
                                          const char *name, size_t nameSize, const char *value,
                                          size_t valueSize) {
    const size_t nameInSlab = fixed == FixedName::kNone ? nameSize : 0;
    if (nameInSlab > kLongestSlabString || valueSize > kLongestSlabString) {
        return newCarvedNodeRecordWithLongString(arena, nodeType, fixed, name, nameSize, value,
                                                 valueSize);
    }
    if (!arenaHasRoom(arena, nameInSlab + valueSize) &&
        !makeArenaRoom(arena, nameInSlab + valueSize)) {
        return nullptr;
    }
    return carveNodeRecord(arena, nodeType, fixed, name, nameSize, value, valueSize);
}

// Links child, which no list or chain holds, as parent's last child. The tree builders append
// every node through it too, inline and without the public function's checks.
inline void linkAsLastChild(DomNodeRecord *parent, DomNodeRecord *child) {
    DomNodeRecord *last = parent->lastChild;
    child->previousSibling = last;
    if (last != nullptr) {
        last->nextSibling = child;
    } else {
        parent->firstChild = child;
    }
    parent->lastChild = child;
    child->parentNode = parent;
    child->nextSibling = nullptr;
}

// Whether string lies inside node's own block, or in the slab it was carved from.
inline bool isInBlock(const DomNodeRecord *node, const char *string) {
    if (isCarved(node)) {
        return slabHolds(slabOf(node), string);
    }
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(string) - reinterpret_cast<uintptr_t>(node + 1);
    return offset < ownHeaderOf(node)->sharedBytes;
}

// Releases a string held by node (null allowed), unless it is stored inside node's block.
inline void releaseNodeString(const DomNodeRecord *node, char *string) {
    if (string != nullptr && !isInBlock(node, string)) {
        free(string);
    }
}

// A tree function changes the node: when a builder carved it, its document is released node by
// node from now on.
inline void noteEdited(const DomNodeRecord *node) {
    if (node != nullptr && isCarved(node)) {
        markSlabEdited(slabOf(node));
    }
}

// A builder freed a string of a node it carved on its own: the document is released node by node.
inline void noteStringFreedAlone(const DomNodeRecord *node) {
    if (isCarved(node)) {
        markSlab(slabOf(node), kReleaseNodeByNode);
    }
}

// Destroys a parentless chain that nothing else points into (null: nothing): every node in it
// with its subtree and attributes, one by one.
void destroyDetached(DomNodeRecord *node);

// Releases records with their strings, without looking at their links. Consecutive records of
// one slab cost a single update of its count.
class RecordReleaser {
  public:
    RecordReleaser() = default;
    RecordReleaser(const RecordReleaser &) = delete;
    RecordReleaser &operator=(const RecordReleaser &) = delete;
    ~RecordReleaser() { flush(); }

    void release(DomNodeRecord *node) {
        if (!isCarved(node)) {
            releaseNodeString(node, node->nodeName);
            releaseNodeString(node, node->nodeValue);
            free(reinterpret_cast<char *>(node) - ownHeaderOf(node)->shift);
            return;
        }
        SlabHead *slab = slabOf(node);
        releaseUnlessIn(slab, node->nodeName);
        releaseUnlessIn(slab, node->nodeValue);
        if (slab != slab_) {
            flush();
            slab_ = slab;
        }
        ++pending_;
    }

  private:
    static void releaseUnlessIn(const SlabHead *slab, char *string) {
        if (string != nullptr && !slabHolds(slab, string)) {
            free(string);
        }
    }

    void flush();

    SlabHead *slab_ = nullptr; // the slab whose released records are not yet counted
    uint32_t pending_ = 0;
};

} // namespace torv::dom
