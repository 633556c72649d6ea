// How the builders set attributes in constant time. The builder only ever sets attributes on its
// current node, so it remembers that node's attribute chain: its last attribute, to append
// without a walk, and its names, to tell a repeated name without a walk. A few names are held
// as a 64-bit filter (a name whose bit is clear is surely new; a set bit costs a walk of the
// short chain), many in a hash table. An element that the builder leaves for a child gets its
// table back when the child is done; one it leaves upwards never receives attributes again.
// Everything here describes chains that only the builder changes while a parse runs.
#pragma once

#include "../dom/node_arena.h"

#include <cstddef>
#include <cstdint>
#include <torv/dom.h>

namespace torv::builder {

struct AttributeSlot {
    uint64_t hash;
    DomNodeRecord *attribute; // null: empty
};

// What is known of one element's attribute chain.
struct KnownChain {
    DomNodeRecord *element; // null: nothing known
    DomNodeRecord *last;    // its last attribute, null when it has none
    AttributeSlot *slots;   // the names, once there are many; else null
    uint64_t filter;        // without slots: a bit for each name (all set: walk always)
    uint32_t count;
    uint32_t capacity; // slots, a power of two, or 0
};

// The table of an element the builder left for a descendant, and that element's depth.
struct SavedChain {
    KnownChain chain;
    uint32_t level;
};

// All zero: nothing known, and ready.
struct AttributeIndex {
    KnownChain current;
    SavedChain *saved; // outermost first
    uint32_t savedCount;
    uint32_t savedCapacity;
    uint32_t level; // depth of the node that receives children (the document's is 0)
};

// domElementSetAttribute for the builder's current node, with a new attribute node carved from
// the arena.
void setIndexedAttribute(AttributeIndex *index, dom::NodeArena *arena, DomNodeRecord *element,
                         const char *name, const char *value);

// The current chain has a table and its element is left for a child: the table is saved.
void saveCurrentChain(AttributeIndex *index);

// Drops the saved tables of elements deeper than the level.
void dropSavedBelowLevel(AttributeIndex *index);

// The builder appended a new element under `parent` (its current node, or the document) and
// made it current.
inline void attributeIndexDescended(AttributeIndex *index, const DomNodeRecord *parent) {
    if (index->current.element == parent && index->current.slots != nullptr) {
        saveCurrentChain(index);
    }
    ++index->level;
}

// The builder made an ancestor `steps` levels up current; none at all is the document's level.
inline void attributeIndexAscended(AttributeIndex *index, uint32_t steps) {
    index->level = index->level > steps ? index->level - steps : 0;
    if (index->savedCount > 0 && index->saved[index->savedCount - 1].level > index->level) {
        dropSavedBelowLevel(index);
    }
}

// Forgets everything and releases the memory; ready again as after zeroing.
void releaseAttributeIndex(AttributeIndex *index);

} // namespace torv::builder
