// How the builders set attributes in constant time. The builder only ever sets attributes on its
// current node, so it remembers that node's attribute chain: its last attribute, to append
// without a walk, and its names, to tell a repeated name without a walk. A few names are held
// as a 64-bit filter (a name whose bit is clear is surely new; a set bit costs a walk of the
// short chain), many in a hash table. An element that the builder leaves for a child gets its
// table back when the child is done; one it leaves upwards never receives attributes again.
// Everything here describes chains that only the builder changes while a parse runs.
#pragma once

#include "../dom/built_nodes.h"
#include "../dom/node_arena.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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

// A chain is given a table once it holds this many attributes.
inline constexpr uint32_t kIndexedAttributeCount = 16;

// Bytes of a name with every 0x20 bit set, so that names equal ignoring ASCII case read alike.
inline uint64_t foldedLoad8(const char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word | UINT64_C(0x2020202020202020);
}

inline uint64_t foldedLoad4(const char *bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word | UINT32_C(0x20202020);
}

// The name's bit in a chain's filter. It reads up to eight bytes from each end, overlapping in
// shorter names: names of one length that differ in a single byte (part1_code, part2_code) are
// common in data files, and a shared bit costs a walk of the chain for every such element.
inline uint64_t attributeFilterBit(std::string_view name) {
    const char *bytes = name.data();
    const size_t length = name.size();
    uint64_t mixed = length;
    if (length >= 8) {
        mixed +=
            foldedLoad8(bytes) ^ (foldedLoad8(bytes + length - 8) * UINT64_C(0xff51afd7ed558ccd));
    } else if (length >= 4) {
        mixed += foldedLoad4(bytes) | (foldedLoad4(bytes + length - 4) << 32);
    } else if (length > 0) {
        mixed +=
            (static_cast<uint64_t>(static_cast<unsigned char>(bytes[0]) | 0x20U) << 8) |
            (static_cast<uint64_t>(static_cast<unsigned char>(bytes[length / 2]) | 0x20U) << 16) |
            (static_cast<uint64_t>(static_cast<unsigned char>(bytes[length - 1]) | 0x20U) << 24);
    }
    return UINT64_C(1) << ((mixed * UINT64_C(0x9e3779b97f4a7c15)) >> 58);
}

// Whether the chain still ends where it was left (nothing appended behind the builder's back).
inline bool endsAtLast(const KnownChain &chain) {
    return chain.last != nullptr ? chain.last->nextSibling == nullptr
                                 : chain.element->attributes == nullptr;
}

inline void appendToChain(KnownChain &chain, DomNodeRecord *attribute) {
    if (chain.last != nullptr) {
        chain.last->nextSibling = attribute;
        attribute->previousSibling = chain.last;
    } else {
        chain.element->attributes = attribute;
    }
    chain.last = attribute;
    ++chain.count;
}

// setIndexedAttribute's general path: other chains, tables, repeated names.
void setIndexedAttributeInGeneral(AttributeIndex *index, dom::NodeArena *arena,
                                  DomNodeRecord *element, dom::Run name, dom::Run value);

// domElementSetAttribute for the builder's current node, with a new attribute node carved from
// the arena; name and value are runs of bytes without a zero byte (built_nodes.h). Its common
// case, a new name on a short chain the index knows, is carved and appended inline.
inline void setIndexedAttribute(AttributeIndex *index, dom::NodeArena *arena,
                                DomNodeRecord *element, dom::Run name, dom::Run value) {
    KnownChain &chain = index->current;
    if (chain.element != element && element->attributes == nullptr && chain.slots == nullptr) {
        chain = KnownChain{}; // an element without attributes yet, as the builder just made it
        chain.element = element;
    }
    const uint64_t bit = attributeFilterBit(name.bytes());
    if (chain.element == element && chain.slots == nullptr && (chain.filter & bit) == 0 &&
        chain.count + 1 < kIndexedAttributeCount && endsAtLast(chain)) [[likely]] {
        DomNodeRecord *attribute = dom::buildAttribute(arena, name, value);
        if (attribute != nullptr) {
            appendToChain(chain, attribute);
            chain.filter |= bit;
        }
        return;
    }
    setIndexedAttributeInGeneral(index, arena, element, name, value);
}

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
