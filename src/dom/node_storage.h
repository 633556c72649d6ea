// Where a node record and its strings live. Every record the library makes is preceded by a
// small header. A record of its own block has the strings its constructor copied right behind
// it; a record carved from a builder's arena has them in the same chunk (node_arena.h). Strings
// stored later (setters) always get blocks of their own, so releasing a string frees it only when
// it lies outside the record's block or chunk. Only records made here may be released or given
// new strings.
#pragma once

#include "byte_copy.h"
#include "node_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <torv/dom.h>

namespace torv::dom {

// The 8 bytes right before every record.
struct NodeHeader {
    uint32_t chunkOffset; // distance from the start of the arena chunk; 0: the block is its own
    uint32_t sharedBytes; // in a block of its own: the bytes behind the record holding its strings
};

constexpr size_t kRecordBlockSize = sizeof(NodeHeader) + sizeof(DomNodeRecord);

inline NodeHeader *headerOf(const DomNodeRecord *node) {
    return reinterpret_cast<NodeHeader *>(const_cast<DomNodeRecord *>(node)) - 1;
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

// Writes the header and the zeroed record of a fresh block.
inline DomNodeRecord *startRecord(char *block, uint32_t chunkOffset, uint32_t sharedBytes,
                                  int32_t nodeType) {
    auto *header = reinterpret_cast<NodeHeader *>(block);
    header->chunkOffset = chunkOffset;
    header->sharedBytes = sharedBytes;
    auto *node = reinterpret_cast<DomNodeRecord *>(header + 1);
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

// newOwnNodeRecord, with the record carved from the arena and its strings from the same chunk
// when they are short enough. A fixed name (not kNone) is the chunk's copy and replaces `name`.
inline DomNodeRecord *newCarvedNodeRecord(NodeArena *arena, int32_t nodeType, FixedName fixed,
                                          const char *name, size_t nameSize, const char *value,
                                          size_t valueSize) {
    const size_t stringBytes = (fixed == FixedName::kNone ? nameSize : 0) + valueSize;
    if (stringBytes > kLargestCarvedStrings) {
        return newOwnNodeRecord(nodeType, name, nameSize, value, valueSize);
    }
    if (static_cast<size_t>(arena->tail - arena->next) < kRecordBlockSize + stringBytes &&
        !startChunk(arena)) {
        return nullptr;
    }
    char *block = arena->next;
    arena->next += kRecordBlockSize;
    ++arena->carved;
    arena->tail -= stringBytes;
    char *strings = arena->tail;
    DomNodeRecord *node =
        startRecord(block, static_cast<uint32_t>(block - arena->chunk), 0, nodeType);
    if (fixed != FixedName::kNone) {
        node->nodeName = const_cast<char *>(fixedNameIn(arena->chunk, fixed));
    } else {
        placeString(&node->nodeName, name, nameSize, &strings);
    }
    placeString(&node->nodeValue, value, valueSize, &strings);
    return node;
}

// Whether string lies inside node's own block, or in the chunk it was carved from.
inline bool isInBlock(const DomNodeRecord *node, const char *string) {
    const NodeHeader *header = headerOf(node);
    if (header->chunkOffset != 0) {
        return chunkHolds(reinterpret_cast<const char *>(header) - header->chunkOffset, string);
    }
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(string) - reinterpret_cast<uintptr_t>(node + 1);
    return offset < header->sharedBytes;
}

// Releases a string held by node (null allowed), unless it is stored inside node's block.
inline void releaseNodeString(const DomNodeRecord *node, char *string) {
    if (string != nullptr && !isInBlock(node, string)) {
        free(string);
    }
}

// Releases records with their strings, without looking at their links. Consecutive records of
// one chunk cost a single update of its count.
class RecordReleaser {
  public:
    RecordReleaser() = default;
    RecordReleaser(const RecordReleaser &) = delete;
    RecordReleaser &operator=(const RecordReleaser &) = delete;
    ~RecordReleaser() { flush(); }

    void release(DomNodeRecord *node) {
        NodeHeader *header = headerOf(node);
        if (header->chunkOffset == 0) {
            releaseNodeString(node, node->nodeName);
            releaseNodeString(node, node->nodeValue);
            free(header);
            return;
        }
        char *chunk = reinterpret_cast<char *>(header) - header->chunkOffset;
        releaseUnlessIn(chunk, node->nodeName);
        releaseUnlessIn(chunk, node->nodeValue);
        if (chunk != chunk_) {
            flush();
            chunk_ = chunk;
        }
        ++pending_;
    }

  private:
    static void releaseUnlessIn(const char *chunk, char *string) {
        if (string != nullptr && !chunkHolds(chunk, string)) {
            free(string);
        }
    }

    void flush();

    char *chunk_ = nullptr; // the chunk whose released records are not yet counted
    uint32_t pending_ = 0;
};

} // namespace torv::dom
