// Slabs of node records with a count of the records still alive.
#include "node_arena.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace torv::dom {
namespace {

// A new slab holds this many references, far more than it can hold records. Carving a record
// takes one of them without touching the shared count, and the arena gives back the ones it did
// not use when it lets go of the slab, so only releases update the count.
constexpr uint32_t kUnclaimed = 1U << 30;
// The first slab always holds a whole aligned chunk with room for a record and its strings.
// Slabs stay below the size from which allocators commonly map each block on its own, which
// would make every slab cost system calls and fresh pages.
constexpr size_t kFirstSlabSize = 8192;
constexpr size_t kLargestSlabSize = 120 * 1024;

static_assert(kFirstSlabSize >= sizeof(SlabHead) + kChunkBytes - 1 + sizeof(ChunkHead) +
                                    kCarvedRecordStride + kLargestCarvedStrings +
                                    sizeof kFixedNames);

void startChunk(NodeArena *arena, char *chunk) {
    reinterpret_cast<ChunkHead *>(chunk)->slab = reinterpret_cast<SlabHead *>(arena->slab);
    arena->next = chunk + sizeof(ChunkHead);
    arena->chunkLimit = chunk + kChunkBytes;
}

char *firstChunkIn(char *slab) {
    const uintptr_t afterHead = reinterpret_cast<uintptr_t>(slab) + sizeof(SlabHead);
    const uintptr_t aligned = (afterHead + kChunkBytes - 1) & ~(kChunkBytes - 1);
    return slab + (aligned - reinterpret_cast<uintptr_t>(slab));
}

bool startSlab(NodeArena *arena) {
    const size_t size = arena->nextSlabSize != 0 ? arena->nextSlabSize : kFirstSlabSize;
    releaseArena(arena);
    auto *slab = static_cast<char *>(malloc(size));
    if (slab == nullptr) {
        return false;
    }
    auto *head = reinterpret_cast<SlabHead *>(slab);
    head->references = kUnclaimed;
    head->size = static_cast<uint32_t>(size);
    char *names = slab + size - sizeof kFixedNames;
    memcpy(names, kFixedNames, sizeof kFixedNames);
    arena->slab = slab;
    arena->tail = names;
    arena->nextSlabSize =
        static_cast<uint32_t>(size * 2 < kLargestSlabSize ? size * 2 : kLargestSlabSize);
    char *firstChunk = firstChunkIn(slab);
    arena->spare = slab + sizeof(SlabHead);
    arena->spareEnd = firstChunk;
    startChunk(arena, firstChunk);
    return true;
}

} // namespace

bool makeArenaRoom(NodeArena *arena, size_t stringBytes) {
    if (arena->slab != nullptr) {
        char *chunk = arena->chunkLimit;
        const size_t needed = sizeof(ChunkHead) + kCarvedRecordStride + stringBytes;
        if (arena->tail > chunk && static_cast<size_t>(arena->tail - chunk) >= needed) {
            startChunk(arena, chunk);
            return true;
        }
    }
    return startSlab(arena);
}

void releaseArena(NodeArena *arena) {
    if (arena->slab != nullptr) {
        releaseSlabRecords(reinterpret_cast<SlabHead *>(arena->slab), kUnclaimed - arena->carved);
    }
    arena->slab = nullptr;
    arena->next = nullptr;
    arena->chunkLimit = nullptr;
    arena->tail = nullptr;
    arena->spare = nullptr;
    arena->spareEnd = nullptr;
    arena->carved = 0;
}

void releaseSlabRecords(SlabHead *slab, uint32_t count) {
    std::atomic_ref<uint32_t> references(slab->references);
    if (references.fetch_sub(count, std::memory_order_acq_rel) == count) {
        free(slab);
    }
}

} // namespace torv::dom
