// Chunks of node records with a count of the records still alive.
#include "node_arena.h"

#include <atomic>
#include <cstdlib>

namespace torv::dom {
namespace {

// Heads every chunk; 8 bytes, so the blocks behind it stay 8-aligned.
struct ChunkHead {
    uint32_t references;
    uint32_t unused;
};

// A new chunk holds this many references, far more than it can hold records. Carving a record
// takes one of them without touching the shared count, and the arena gives back the ones it did
// not use when it lets go of the chunk, so only releases update the count.
constexpr uint32_t kUnclaimed = 1U << 30;
constexpr size_t kFirstChunkSize = 4096;
constexpr size_t kLargestChunkSize = 64 * 1024;

bool startChunk(NodeArena *arena) {
    const size_t size = arena->nextChunkSize != 0 ? arena->nextChunkSize : kFirstChunkSize;
    releaseArena(arena);
    auto *chunk = static_cast<char *>(malloc(size));
    if (chunk == nullptr) {
        return false;
    }
    reinterpret_cast<ChunkHead *>(chunk)->references = kUnclaimed;
    arena->chunk = chunk;
    arena->next = chunk + sizeof(ChunkHead);
    arena->end = chunk + size;
    arena->nextChunkSize = static_cast<uint32_t>(size < kLargestChunkSize ? size * 2 : size);
    return true;
}

} // namespace

void *carveFromNewChunk(NodeArena *arena, size_t size, uint32_t *chunkOffset) {
    if (!startChunk(arena)) {
        return nullptr;
    }
    return carveFromArena(arena, size, chunkOffset);
}

void releaseArena(NodeArena *arena) {
    if (arena->chunk != nullptr) {
        releaseChunkRecords(arena->chunk, kUnclaimed - arena->carved);
    }
    arena->chunk = nullptr;
    arena->next = nullptr;
    arena->end = nullptr;
    arena->carved = 0;
}

void releaseChunkRecords(char *chunk, uint32_t count) {
    std::atomic_ref<uint32_t> references(reinterpret_cast<ChunkHead *>(chunk)->references);
    if (references.fetch_sub(count, std::memory_order_acq_rel) == count) {
        free(chunk);
    }
}

} // namespace torv::dom
