// Slabs of node records with a count of the records still alive, the long strings beside them,
// and the release of a document as a whole or node by node.
#include "node_arena.h"

#include "document_census.h"
#include "node_storage.h"
#include "slab_cache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace torv::dom {
namespace {

// A new slab holds this many references, far more than it can hold records. Carving a record
// takes one of them without touching the shared count, and the arena gives back the ones it did
// not use when it lets go of the slab, so only releases update the count. The arena keeps one
// more for the document until the document is released, so that a slab stays while its document
// lists it, even when every node of it was destroyed on its own.
constexpr uint32_t kUnclaimed = 1U << 30;
constexpr uint32_t kDocumentHold = 1;
// The first slab always holds a whole aligned chunk with room for a record and its strings.
// Slabs stay below the size from which allocators commonly map each block on its own, which
// would make every slab cost system calls and fresh pages.
constexpr size_t kFirstSlabSize = 8192;
constexpr size_t kLargestSlabSize = 120 * 1024;

static_assert(kFirstSlabSize >= sizeof(SlabHead) + kChunkBytes - 1 + sizeof(ChunkHead) +
                                    kCarvedRecordStride + kLargestCarvedStrings +
                                    sizeof kFixedNames);

void startChunk(NodeArena *arena, char *chunk) {
    auto *head = reinterpret_cast<ChunkHead *>(chunk);
    head->slab = reinterpret_cast<SlabHead *>(arena->slab);
    head->check = chunkCheckOf(head->slab, head);
    arena->next = chunk + sizeof(ChunkHead);
    arena->chunkLimit = chunk + kChunkBytes;
}

char *firstChunkIn(char *slab) {
    const uintptr_t afterHead = reinterpret_cast<uintptr_t>(slab) + sizeof(SlabHead);
    const uintptr_t aligned = (afterHead + kChunkBytes - 1) & ~(kChunkBytes - 1);
    return slab + (aligned - reinterpret_cast<uintptr_t>(slab));
}

// The arena carves from the slab from its start, as from a fresh one.
void carveFromStart(NodeArena *arena, char *slab) {
    auto *head = reinterpret_cast<SlabHead *>(slab);
    head->references = kUnclaimed;
    head->edited = 0;
    arena->slab = slab;
    arena->tail = slab + head->size - sizeof kFixedNames;
    arena->carved = 0;
    char *firstChunk = firstChunkIn(slab);
    arena->spare = slab + sizeof(SlabHead);
    arena->spareEnd = firstChunk;
    startChunk(arena, firstChunk);
}

// The arena carves from no slab.
void forgetSlab(NodeArena *arena) {
    arena->slab = nullptr;
    arena->next = nullptr;
    arena->chunkLimit = nullptr;
    arena->tail = nullptr;
    arena->spare = nullptr;
    arena->spareEnd = nullptr;
    arena->carved = 0;
}

// The arena stops carving from its slab, keeping the document's hold on it.
void letGoOfSlab(NodeArena *arena) {
    if (arena->slab != nullptr) {
        releaseSlabRecords(reinterpret_cast<SlabHead *>(arena->slab),
                           kUnclaimed - kDocumentHold - arena->carved);
        arena->carvedBefore += arena->carved;
    }
    forgetSlab(arena);
}

// A slab released before, or else a new one of `size` bytes; null when memory is short.
SlabHead *newSlab(NodeArena *arena, size_t size) {
    if (arena->reserve == nullptr) {
        arena->reserve = takeCachedSlabs();
    }
    SlabHead *slab = arena->reserve;
    if (slab != nullptr) {
        arena->reserve = slab->older;
        return slab;
    }
    slab = static_cast<SlabHead *>(malloc(size));
    if (slab != nullptr) {
        slab->size = static_cast<uint32_t>(size);
    }
    return slab;
}

bool startSlab(NodeArena *arena) {
    const size_t size = arena->nextSlabSize != 0 ? arena->nextSlabSize : kFirstSlabSize;
    letGoOfSlab(arena);
    SlabHead *head = newSlab(arena, size);
    if (head == nullptr) {
        return false;
    }
    auto *slab = reinterpret_cast<char *>(head);
    head->older = arena->slabs;
    head->owner = arena;
    arena->slabs = head;
    memcpy(slab + head->size - sizeof kFixedNames, kFixedNames, sizeof kFixedNames);
    arena->nextSlabSize =
        static_cast<uint32_t>(size * 2 < kLargestSlabSize ? size * 2 : kLargestSlabSize);
    carveFromStart(arena, slab);
    return true;
}

// Every node is in the document: the memory goes as a whole, but for the newest slab when the
// arena carves the next document from it.
void releaseWhole(NodeArena *arena, bool keepNewestSlab) {
    for (LongStringTail *string = arena->longStrings; string != nullptr;) {
        LongStringTail *older = string->older;
        free(string->block);
        string = older;
    }
    arena->longStrings = nullptr;
    SlabHead *kept = keepNewestSlab ? arena->slabs : nullptr;
    cacheSlabs(kept != nullptr ? kept->older : arena->slabs);
    arena->slabs = kept;
    arena->carvedBefore = 0;
    if (kept != nullptr) {
        kept->older = nullptr;
        carveFromStart(arena, reinterpret_cast<char *>(kept));
    } else {
        forgetSlab(arena);
    }
}

// Some node may have left the document, or joined it: the tree goes node by node, and each slab
// once the last of its records has gone. Long strings belong to their nodes. A document that was
// linked into another tree is cut out of it first, as domNodeDestroy does.
void releaseNodeByNode(NodeArena *arena, DomNodeRecord *document) {
    letGoOfSlab(arena);
    domNodeDestroy(document);
    for (SlabHead *slab = arena->slabs; slab != nullptr;) {
        SlabHead *older = slab->older;
        std::atomic_ref<const NodeArena *>(slab->owner).store(nullptr, std::memory_order_relaxed);
        releaseSlabRecords(slab, kDocumentHold);
        slab = older;
    }
    arena->slabs = nullptr;
    arena->longStrings = nullptr;
    arena->carvedBefore = 0;
}

// Slabs the arena took from the cache and did not use go back to it.
void returnReserve(NodeArena *arena) {
    cacheSlabs(arena->reserve);
    arena->reserve = nullptr;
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

char *carveLongString(NodeArena *arena, size_t size) {
    const size_t tailAt = (size + alignof(LongStringTail) - 1) & ~(alignof(LongStringTail) - 1);
    if (tailAt < size || tailAt > SIZE_MAX - sizeof(LongStringTail)) {
        return nullptr;
    }
    auto *block = static_cast<char *>(malloc(tailAt + sizeof(LongStringTail)));
    if (block == nullptr) {
        return nullptr;
    }
    auto *tail = reinterpret_cast<LongStringTail *>(block + tailAt);
    tail->older = arena->longStrings;
    tail->block = block;
    arena->longStrings = tail;
    return block;
}

void dropNewestLongString(NodeArena *arena) {
    LongStringTail *newest = arena->longStrings;
    arena->longStrings = newest->older;
    free(newest->block);
}

void releaseDocument(NodeArena *arena, DomNodeRecord *document, bool keepSlab) {
    if (!arena->elementIndexInSlab) {
        free(arena->elementIndex);
    }
    arena->elementIndex = nullptr;
    arena->elementIndexInSlab = false;
    arena->selectionsWithoutIndex = 0;
    if (arena->slabs != nullptr && !documentEdited(arena) &&
        treeHoldsExactlyItsRecords(arena, document)) {
        releaseWhole(arena, keepSlab);
    } else {
        releaseNodeByNode(arena, document);
    }
    returnReserve(arena);
}

NodeArena *builderOfDocument(const DomNodeRecord *document) {
    if (document->nodeType != DOM_NODE_TYPE_DOCUMENT || !isCarved(document) ||
        !bearsBuilderDocumentTag(document)) {
        return nullptr;
    }
    // The 4 KiB that hold the record are mapped, so their first bytes can be read whoever owns
    // them; the slab they name is only looked at once the check says it is one.
    const auto *chunk = reinterpret_cast<const ChunkHead *>(reinterpret_cast<uintptr_t>(document) &
                                                            ~(kChunkBytes - 1));
    if (chunk->check == 0 || chunk->check != chunkCheckOf(chunk->slab, chunk)) {
        return nullptr;
    }
    // A builder's document lives as long as its arena, which holds the slab meanwhile.
    return const_cast<NodeArena *>(slabOwner(chunk->slab));
}

bool documentEdited(const NodeArena *arena) {
    for (SlabHead *slab = arena->slabs; slab != nullptr; slab = slab->older) {
        if (slabEdited(slab)) {
            return true;
        }
    }
    return false;
}

bool documentChangedByTreeFunction(const NodeArena *arena) {
    for (SlabHead *slab = arena->slabs; slab != nullptr; slab = slab->older) {
        if ((slabMarks(slab) & kChangedByTreeFunction) != 0) {
            return true;
        }
    }
    return false;
}

void freeSlab(SlabHead *slab) {
    char *start = firstChunkIn(reinterpret_cast<char *>(slab));
    char *end = reinterpret_cast<char *>(slab) + slab->size;
    for (char *chunk = start; chunk + sizeof(ChunkHead) <= end; chunk += kChunkBytes) {
        reinterpret_cast<ChunkHead *>(chunk)->check = 0;
    }
    free(slab);
}

void releaseSlabRecords(SlabHead *slab, uint32_t count) {
    std::atomic_ref<uint32_t> references(slab->references);
    if (references.fetch_sub(count, std::memory_order_acq_rel) == count) {
        slab->older = nullptr;
        cacheSlabs(slab);
    }
}

} // namespace torv::dom
