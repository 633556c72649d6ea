// Blocks that many node records share, for the tree builders. Records are carved one after
// another from the arena's current chunk; a chunk is freed when the arena has moved on and its
// last record is released. So every node stays destroyable on its own and may outlive the arena
// and its document. A chunk counts its records atomically, because nodes of one chunk may be
// moved into trees that other threads destroy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torv::dom {

// All zero: empty and ready.
struct NodeArena {
    char *chunk;            // the chunk records are carved from, or null
    char *next;             // its first free byte
    char *end;              // one past its last byte
    uint32_t carved;        // records carved from it so far
    uint32_t nextChunkSize; // 0 until the first chunk
};

// Whether a record block of `size` bytes is carved from an arena rather than given its own.
inline bool fitsArena(size_t size) {
    constexpr size_t kLargestCarved = 1024;
    return size <= kLargestCarved;
}

// carveFromArena when the current chunk has no room left.
void *carveFromNewChunk(NodeArena *arena, size_t size, uint32_t *chunkOffset);

// Room for a record block of `size` bytes (a multiple of 8 that fitsArena) or null when a new
// chunk is needed and cannot be allocated. *chunkOffset receives the block's distance from the
// start of its chunk, never 0.
inline void *carveFromArena(NodeArena *arena, size_t size, uint32_t *chunkOffset) {
    if (static_cast<size_t>(arena->end - arena->next) < size) {
        return carveFromNewChunk(arena, size, chunkOffset);
    }
    char *block = arena->next;
    arena->next += size;
    ++arena->carved;
    *chunkOffset = static_cast<uint32_t>(block - arena->chunk);
    return block;
}

// The arena lets go of its current chunk, which goes once its records have gone, and is empty.
void releaseArena(NodeArena *arena);

// Releases `count` records of the chunk that starts at `chunk`.
void releaseChunkRecords(char *chunk, uint32_t count);

} // namespace torv::dom
