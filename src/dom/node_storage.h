// Where a node record and its strings live. Every record the library makes is preceded by a
// small header and followed by the strings its constructor copied, all in one block: a block of
// its own, or one carved from a builder's arena (node_arena.h). Strings stored later (setters)
// always get blocks of their own, so releasing a string frees it only when it lies outside the
// record's block. Only records made here may be released or given new strings.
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
    uint32_t sharedBytes; // bytes behind the record that hold the constructor's strings
};

inline NodeHeader *headerOf(const DomNodeRecord *node) {
    return reinterpret_cast<NodeHeader *>(const_cast<DomNodeRecord *>(node)) - 1;
}

// The size of a string with its NUL, 0 for null.
inline size_t sizeWithNul(const char *text) {
    return text != nullptr ? strlen(text) + 1 : 0;
}

// newSizedNodeRecord when the block is not carved from the arena's current chunk.
DomNodeRecord *newNodeRecordElsewhere(int32_t nodeType, const char *name, size_t nameSize,
                                      const char *value, size_t valueSize, NodeArena *arena);

// Fills a fresh block: header, zeroed record and the strings behind it.
inline DomNodeRecord *fillNodeBlock(void *block, uint32_t chunkOffset, int32_t nodeType,
                                    const char *name, size_t nameSize, const char *value,
                                    size_t valueSize) {
    auto *header = static_cast<NodeHeader *>(block);
    header->chunkOffset = chunkOffset;
    header->sharedBytes = static_cast<uint32_t>(nameSize + valueSize);
    auto *node = reinterpret_cast<DomNodeRecord *>(header + 1);
    memset(node, 0, sizeof *node);
    node->nodeType = nodeType;
    char *tail = reinterpret_cast<char *>(node + 1);
    if (name != nullptr) {
        copyBytes(tail, name, nameSize);
        node->nodeName = tail;
        tail += nameSize;
    }
    if (value != nullptr) {
        copyBytes(tail, value, valueSize);
        node->nodeValue = tail;
    }
    return node;
}

// A record with every field zero, the type stored unchecked, and copies of name and value (each
// may be null, giving a null field) whose sizes with their NUL are given (0 for null), carved
// from arena when one is given and the block is small enough. Null when memory is short;
// nothing is left allocated then.
inline DomNodeRecord *newSizedNodeRecord(int32_t nodeType, const char *name, size_t nameSize,
                                         const char *value, size_t valueSize, NodeArena *arena) {
    const size_t carvedSize =
        (sizeof(NodeHeader) + sizeof(DomNodeRecord) + nameSize + valueSize + 7) & ~size_t{7};
    if (arena != nullptr && fitsArena(carvedSize) &&
        static_cast<size_t>(arena->end - arena->next) >= carvedSize) {
        char *block = arena->next;
        arena->next += carvedSize;
        ++arena->carved;
        const auto chunkOffset = static_cast<uint32_t>(block - arena->chunk);
        return fillNodeBlock(block, chunkOffset, nodeType, name, nameSize, value, valueSize);
    }
    return newNodeRecordElsewhere(nodeType, name, nameSize, value, valueSize, arena);
}

inline DomNodeRecord *newNodeRecord(int32_t nodeType, const char *name, const char *value,
                                    NodeArena *arena = nullptr) {
    return newSizedNodeRecord(nodeType, name, sizeWithNul(name), value, sizeWithNul(value), arena);
}

// Whether string lies inside node's own block.
inline bool isInBlock(const DomNodeRecord *node, const char *string) {
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(string) - reinterpret_cast<uintptr_t>(node + 1);
    return offset < headerOf(node)->sharedBytes;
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
        releaseNodeString(node, node->nodeName);
        releaseNodeString(node, node->nodeValue);
        NodeHeader *header = headerOf(node);
        if (header->chunkOffset == 0) {
            free(header);
            return;
        }
        char *chunk = reinterpret_cast<char *>(header) - header->chunkOffset;
        if (chunk != chunk_) {
            flush();
            chunk_ = chunk;
        }
        ++pending_;
    }

  private:
    void flush();

    char *chunk_ = nullptr; // the chunk whose released records are not yet counted
    uint32_t pending_ = 0;
};

} // namespace torv::dom
