// A compact copy of what selections ask first about the elements of a builder's document: each
// element in document order with a hash of its name, a few bits for its attribute names, id and
// classes, and where its parent and previous element sibling stand. A selection below the
// document scans it, a few megabytes, instead of the tree's records, some ten times as many, and
// reads a record only for an element that the index cannot rule out.
//
// The first selection below a document walks the tree; the second builds the index, so that a
// document selected once costs nothing more. The index holds while no tree function has changed
// the document: one that changes a node of it marks the node's slab (and every node it links
// in gets there through a node of the document), and a builder that adds nodes counts them;
// either way the selections after it walk the tree.
#pragma once

#include <cstdint>
#include <torv/dom.h>

namespace torv::selectors {

constexpr uint32_t kNoEntry = UINT32_MAX;

struct ElementEntry {
    DomNodeRecord *element;
    uint32_t nameHash; // elementNameHash of its name (0 for none)
    uint32_t traits;   // traitBit of each attribute name, of the id and of each class
    uint32_t parent;   // the entry of its parent element, or kNoEntry
    uint32_t previous; // the entry of its previous element sibling, or kNoEntry
};

struct ElementIndex {
    const DomNodeRecord *document;
    uint64_t records; // the document's records when the index was made
    uint32_t count;
    uint32_t capacity;
    ElementEntry *entries() { return reinterpret_cast<ElementEntry *>(this + 1); }
};
static_assert(sizeof(ElementIndex) % alignof(ElementEntry) == 0);

// FNV-1a over the bytes with ASCII letters folded: equal names under any of the ways selectors
// compare them have equal hashes.
uint32_t foldedHash(const char *bytes, size_t length, uint32_t seed);

enum class Trait : uint32_t { attribute = 0x811C9DC5U, id = 0x050C5D1FU, className = 0x2F9A3E6BU };

inline uint32_t traitBit(Trait kind, const char *bytes, size_t length) {
    return 1U << (foldedHash(bytes, length, static_cast<uint32_t>(kind)) >> 27);
}

uint32_t elementNameHash(const char *name);

// The index of the document's elements, when the document is a builder's and unchanged since
// the index was made; on the second selection below it, made now. Null otherwise, or when memory
// is short: the selection then walks the tree.
ElementIndex *elementIndexFor(DomNodeRecord *document);

} // namespace torv::selectors
