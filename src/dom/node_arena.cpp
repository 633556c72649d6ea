// Chunks of node records with a count of the records still alive.
#include "node_arena.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace torv::dom {
namespace {

// A new chunk holds this many references, far more than it can hold records. Carving a record
// takes one of them without touching the shared count, and the arena gives back the ones it did
// not use when it lets go of the chunk, so only releases update the count.
constexpr uint32_t kUnclaimed = 1U << 30;
constexpr size_t kFirstChunkSize = 4096;
constexpr size_t kLargestChunkSize = 64 * 1024;

} // namespace

bool startChunk(NodeArena *arena) {
    const size_t size = arena->nextChunkSize != 0 ? arena->nextChunkSize : kFirstChunkSize;
    releaseArena(arena);
    auto *chunk = static_cast<char *>(malloc(size));
    if (chunk == nullptr) {
        return false;
    }
    auto *head = reinterpret_cast<ChunkHead *>(chunk);
    head->references = kUnclaimed;
    head->size = static_cast<uint32_t>(size);
    char *names = chunk + size - sizeof kFixedNames;
    memcpy(names, kFixedNames, sizeof kFixedNames);
    arena->chunk = chunk;
    arena->next = chunk + sizeof(ChunkHead);
    arena->tail = names;
    arena->nextChunkSize = static_cast<uint32_t>(size < kLargestChunkSize ? size * 2 : size);
    return true;
}

void releaseArena(NodeArena *arena) {
    if (arena->chunk != nullptr) {
        releaseChunkRecords(arena->chunk, kUnclaimed - arena->carved);
    }
    arena->chunk = nullptr;
    arena->next = nullptr;
    arena->tail = nullptr;
    arena->carved = 0;
}

void releaseChunkRecords(char *chunk, uint32_t count) {
    std::atomic_ref<uint32_t> references(reinterpret_cast<ChunkHead *>(chunk)->references);
    if (references.fetch_sub(count, std::memory_order_acq_rel) == count) {
        free(chunk);
    }
}

} // namespace torv::dom
