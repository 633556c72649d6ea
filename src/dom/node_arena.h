// Blocks that many node records share, for the tree builders. A chunk holds a head, the record
// blocks carved upwards behind it and, carved downwards from its end, the strings of those
// records, packed without padding, below one copy of the fixed names "#document", "#text" and
// "#comment" that the chunk's documents, texts and comments point at. A chunk is freed when the
// arena has moved on and its last record is released, so every node stays destroyable on its
// own and may outlive the arena and its document. A chunk counts its records atomically, because
// nodes of one chunk may be moved into trees that other threads destroy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torv::dom {

// The names a chunk holds once for all its nodes.
enum class FixedName { kNone, kDocument, kText, kComment };

// All zero: empty and ready.
struct NodeArena {
    char *chunk;            // the chunk records are carved from, or null
    char *next;             // the first free byte, behind the records
    char *tail;             // the first byte of the strings: the free room ends here
    uint32_t carved;        // records carved from the chunk so far
    uint32_t nextChunkSize; // 0 until the first chunk
};

struct ChunkHead {
    uint32_t references;
    uint32_t size; // bytes in the chunk, head included
};

inline const ChunkHead *headOf(const char *chunk) {
    return reinterpret_cast<const ChunkHead *>(chunk);
}

// Whether the bytes at `where` belong to the chunk.
inline bool chunkHolds(const char *chunk, const char *where) {
    return reinterpret_cast<uintptr_t>(where) - reinterpret_cast<uintptr_t>(chunk) <
           headOf(chunk)->size;
}

// At the very end of every chunk.
constexpr char kFixedNames[] = "#document\0#text\0#comment";

// The chunk's copy of a fixed name (not kNone).
inline const char *fixedNameIn(const char *chunk, FixedName name) {
    const char *names = chunk + headOf(chunk)->size - sizeof kFixedNames;
    switch (name) {
        case FixedName::kText:
            return names + sizeof "#document";
        case FixedName::kComment:
            return names + sizeof "#document" + sizeof "#text";
        default:
            return names;
    }
}

// The strings of one record are carved from a chunk only up to this many bytes; longer ones go
// with their record into a block of its own.
constexpr size_t kLargestCarvedStrings = 1024;

// Starts a new chunk, letting go of the current one; false when it cannot be allocated (the
// arena is then empty).
bool startChunk(NodeArena *arena);

// The arena lets go of its current chunk, which goes once its records have gone, and is empty.
void releaseArena(NodeArena *arena);

// Releases `count` records of the chunk that starts at `chunk`.
void releaseChunkRecords(char *chunk, uint32_t count);

} // namespace torv::dom
