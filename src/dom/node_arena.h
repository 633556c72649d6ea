// Blocks that many node records share, for the tree builders. A slab is one allocation. Inside
// it, records are carved upwards through 4 KiB-aligned chunks, each headed by a pointer to the
// slab, so a record finds its slab by rounding its own address down and needs no header. The
// records' strings fill the bytes before the first chunk and are then carved downwards from the
// slab's end, packed without padding, below one copy of the fixed names "#document", "#text" and
// "#comment" that the slab's documents, texts and comments point at; a string too long for a slab
// gets a block of its own, which it starts, so that it can be freed like any string.
//
// An arena builds one document at a time and keeps every slab and long string of it. While the
// tree holds exactly the records carved for it, the document is released as a whole: its slabs
// and long strings are freed without a visit to any node. Every change that the tree functions
// make to a builder's node (a node linked in or out, a string or attribute set, a node destroyed)
// marks the node's slab as edited; links written by hand mark nothing, so before a release as a
// whole one walk of the tree counts its records and checks that each was carved for the document
// (document_census.h). A document with an edited slab, or one that fails the walk, is released
// node by node instead: a slab is then freed when its last record is released and the arena has
// let go of it, so every node stays destroyable on its own and may outlive the arena and its
// document. A slab counts its records, and marks itself, atomically, because nodes of one slab
// may be moved into trees that other threads destroy.
//
// A builder links every record it carves into the document, or destroys it through the tree
// functions: a record that is in neither has the document released node by node and is never
// freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <torv/dom.h>

namespace torv::dom {

// The names a slab holds once for all its nodes.
enum class FixedName { kNone, kDocument, kText, kComment };

// Carved records start at addresses that are multiples of 16 (records with a block of their own
// never do: see node_storage.h), one after another at this stride.
constexpr size_t kCarvedRecordStride = (sizeof(DomNodeRecord) + 15) & ~static_cast<size_t>(15);

constexpr size_t kChunkBytes = 4096;

struct NodeArena;

struct SlabHead {
    uint32_t references;
    uint32_t size;   // bytes in the slab, head included
    uint32_t edited; // kReleaseNodeByNode and kChangedByTreeFunction marks (atomic)
    SlabHead *older; // the document's slab made before this one, or null
    // The arena whose document the slab belongs to, or null once the arena let go of it while
    // records of it live on (atomic).
    const NodeArena *owner;
};

// The tail of a block that holds one long string, which starts the block.
struct LongStringTail {
    LongStringTail *older; // the document's long string made before this one, or null
    char *block;
};

// Heads every chunk; a multiple of 16 bytes, so the records behind it start at a multiple of 16.
// The check tells a chunk of a live slab from whatever bytes start the 4 KiB around a record that
// a caller laid out itself (its slab is freed with the check cleared).
struct alignas(16) ChunkHead {
    SlabHead *slab;
    uintptr_t check;
};

inline uintptr_t chunkCheckOf(const SlabHead *slab, const ChunkHead *chunk) {
    return (reinterpret_cast<uintptr_t>(slab) ^ reinterpret_cast<uintptr_t>(chunk)) *
               0x9E3779B97F4A7C15ULL +
           1;
}
static_assert(sizeof(ChunkHead) % 16 == 0 && kCarvedRecordStride % 16 == 0);

// All zero: empty and ready.
struct NodeArena {
    char *slab;                  // the slab records are carved from, or null
    char *next;                  // where the next record goes
    char *chunkLimit;            // the end of the aligned chunk that `next` lies in
    char *tail;                  // the first byte of the strings: records stay below it
    char *spare;                 // strings also go between the slab head and the first chunk,
    char *spareEnd;              // from spare up to spareEnd
    uint32_t carved;             // records carved from the slab so far
    uint32_t nextSlabSize;       // 0 until the first slab
    uint64_t carvedBefore;       // records carved for the document from its earlier slabs
    SlabHead *slabs;             // every slab of the document, newest first
    LongStringTail *longStrings; // every long string of the document, newest first
    SlabHead *reserve;           // slabs from the cache (slab_cache.h) not carved from yet
    // The selectors' index of the document's elements, or null: in the slack of a slab, or a
    // block of its own that goes with the document. And how many selections ran below the
    // document without one. Selections on several threads read and set both atomically.
    void *elementIndex;
    bool elementIndexInSlab;
    uint32_t selectionsWithoutIndex;
};

// The slab a carved record lies in.
inline SlabHead *slabOf(const DomNodeRecord *node) {
    const uintptr_t chunk = reinterpret_cast<uintptr_t>(node) & ~(kChunkBytes - 1);
    return reinterpret_cast<const ChunkHead *>(chunk)->slab;
}

// A slab's marks: its document is released node by node; and a tree function changed one of its
// nodes, which is what selections ask (the builders mark the first alone).
constexpr uint32_t kReleaseNodeByNode = 1;
constexpr uint32_t kChangedByTreeFunction = 2;

inline void markSlab(SlabHead *slab, uint32_t marks) {
    std::atomic_ref<uint32_t> edited(slab->edited);
    if ((edited.load(std::memory_order_relaxed) & marks) != marks) {
        edited.fetch_or(marks, std::memory_order_relaxed);
    }
}

// The tree functions changed one of the slab's nodes: its document is released node by node.
inline void markSlabEdited(SlabHead *slab) {
    markSlab(slab, kReleaseNodeByNode | kChangedByTreeFunction);
}

inline uint32_t slabMarks(SlabHead *slab) {
    return std::atomic_ref<uint32_t>(slab->edited).load(std::memory_order_relaxed);
}

inline bool slabEdited(SlabHead *slab) {
    return slabMarks(slab) != 0;
}

inline const NodeArena *slabOwner(SlabHead *slab) {
    return std::atomic_ref<const NodeArena *>(slab->owner).load(std::memory_order_relaxed);
}

// Records carved for the arena's document so far.
inline uint64_t documentRecords(const NodeArena *arena) {
    return arena->carvedBefore + arena->carved;
}

// Whether the bytes at `where` belong to the slab.
inline bool slabHolds(const SlabHead *slab, const char *where) {
    return reinterpret_cast<uintptr_t>(where) - reinterpret_cast<uintptr_t>(slab) < slab->size;
}

// At the very end of every slab.
constexpr char kFixedNames[] = "#document\0#text\0#comment";

// The slab's copy of a fixed name (not kNone).
inline const char *fixedNameIn(const char *slab, FixedName name) {
    const char *names = slab + reinterpret_cast<const SlabHead *>(slab)->size - sizeof kFixedNames;
    switch (name) {
        case FixedName::kText:
            return names + sizeof "#document";
        case FixedName::kComment:
            return names + sizeof "#document" + sizeof "#text";
        default:
            return names;
    }
}

// The strings of one record take at most this many bytes of a slab.
constexpr size_t kLargestCarvedStrings = 2048;

// Room for `stringBytes` of strings, once arenaHasRoom has said that they fit.
inline char *carveStrings(NodeArena *arena, size_t stringBytes) {
    if (stringBytes <= static_cast<size_t>(arena->spareEnd - arena->spare)) {
        char *strings = arena->spare;
        arena->spare += stringBytes;
        return strings;
    }
    arena->tail -= stringBytes;
    return arena->tail;
}

// Whether `stringBytes` of strings alone fit in the arena's slab.
inline bool arenaHasStringRoom(const NodeArena *arena, size_t stringBytes) {
    return arena->slab != nullptr &&
           (stringBytes <= static_cast<size_t>(arena->spareEnd - arena->spare) ||
            stringBytes <= static_cast<size_t>(arena->tail - arena->next));
}

// Whether one more record and `stringBytes` of strings fit where the arena stands.
inline bool arenaHasRoom(const NodeArena *arena, size_t stringBytes) {
    return kCarvedRecordStride <= static_cast<size_t>(arena->chunkLimit - arena->next) &&
           kCarvedRecordStride + stringBytes <= static_cast<size_t>(arena->tail - arena->next);
}

// Makes room for one more record and `stringBytes` (at most kLargestCarvedStrings) of strings:
// in the next chunk of the slab, or else in a new slab. False when that cannot be allocated
// (the arena is then empty).
bool makeArenaRoom(NodeArena *arena, size_t stringBytes);

// A block of its own for a string of `size` bytes, kept with the arena's document; null when
// memory is short.
char *carveLongString(NodeArena *arena, size_t size);

// Frees the long string carved last, which no node took.
void dropNewestLongString(NodeArena *arena);

// Releases the document the arena built, tree and memory (null: only the memory of nodes that
// never joined it). Afterwards the arena is ready for the next document; with keepSlab it may
// carve that one from a slab it kept, else it holds no memory at all.
void releaseDocument(NodeArena *arena, DomNodeRecord *document, bool keepSlab);

// A builder's document carries a tag made from its own address in the padding at the end of its
// record, so that telling it from a record a caller laid out reads nothing outside the record
// unless that record bears the tag too, which no copy of a document does.
constexpr size_t kDocumentTagAt = 76;
static_assert(offsetof(DomNodeRecord, escaped) < kDocumentTagAt &&
              kDocumentTagAt + sizeof(uint32_t) == sizeof(DomNodeRecord));

inline uint32_t documentTagFor(const DomNodeRecord *document) {
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(document) * 0x9E3779B97F4A7C15ULL) >>
                                 32) |
           1U;
}

inline void tagBuilderDocument(DomNodeRecord *document) {
    const uint32_t tag = documentTagFor(document);
    memcpy(reinterpret_cast<char *>(document) + kDocumentTagAt, &tag, sizeof tag);
}

inline bool bearsBuilderDocumentTag(const DomNodeRecord *document) {
    uint32_t tag;
    memcpy(&tag, reinterpret_cast<const char *>(document) + kDocumentTagAt, sizeof tag);
    return tag == documentTagFor(document);
}

// The arena that built the document, or null when it is not a tree builder's document. Any
// record may be asked about, one that a caller laid out itself included.
NodeArena *builderOfDocument(const DomNodeRecord *document);

// Whether a tree function changed a node of the arena's document.
bool documentEdited(const NodeArena *arena);

// Whether a tree function changed a node of the arena's document (the builder's own changes
// left out).
bool documentChangedByTreeFunction(const NodeArena *arena);

// Frees a slab that no record uses.
void freeSlab(SlabHead *slab);

// Releases `count` records of the slab; the last one gives the slab to the cache.
void releaseSlabRecords(SlabHead *slab, uint32_t count);

} // namespace torv::dom
