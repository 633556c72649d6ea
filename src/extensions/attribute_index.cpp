// The current node's attribute chain as the builder knows it, and the tables of the elements
// above it. Chains get a table (open addressing, linear probing) once they reach
// kIndexedCount attributes; shorter ones are walked when their filter cannot rule a name out.
#include "attribute_index.h"

#include "../dom/built_nodes.h"
#include "../dom/names.h"
#include "../dom/node_storage.h"
#include "name_hash.h"

#include <cstdlib>
#include <cstring>

namespace torv::builder {
namespace {

constexpr uint32_t kIndexedCount = kIndexedAttributeCount;
constexpr uint32_t kFirstSlots = 64;
constexpr uint64_t kWalkAlways = ~static_cast<uint64_t>(0);

uint64_t hashOf(const AttributeIndex *index, std::string_view name) {
    return foldedNameHash(name, hashSeedFrom(index));
}

// The first attribute of element named name, walking the chain.
DomNodeRecord *walkFor(const DomNodeRecord *element, std::string_view name) {
    for (DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (dom::nodeHasName(attribute, name)) {
            return attribute;
        }
    }
    return nullptr;
}

// The slot holding the attribute of that name, or the empty slot where it would go.
AttributeSlot *probe(const KnownChain &chain, uint64_t hash, std::string_view name) {
    const uint32_t mask = chain.capacity - 1;
    for (uint32_t slot = static_cast<uint32_t>(hash) & mask;; slot = (slot + 1) & mask) {
        AttributeSlot *candidate = &chain.slots[slot];
        if (candidate->attribute == nullptr ||
            (candidate->hash == hash && dom::nodeHasName(candidate->attribute, name))) {
            return candidate;
        }
    }
}

// Files an attribute whose name the table does not hold yet (nameless ones are never found).
void fileAttribute(KnownChain &chain, uint64_t hash, DomNodeRecord *attribute) {
    if (attribute->nodeName != nullptr) {
        *probe(chain, hash, std::string_view(attribute->nodeName)) = {hash, attribute};
    }
}

void dropTable(KnownChain &chain) {
    free(chain.slots);
    chain.slots = nullptr;
    chain.capacity = 0;
    chain.filter = kWalkAlways;
}

// Gives the chain a table of `capacity` slots holding all its names; false (and the chain as it
// was) when memory is short. The first of two equal names is the one found, as by a walk.
bool buildTable(const AttributeIndex *index, KnownChain &chain, uint32_t capacity) {
    auto *slots = static_cast<AttributeSlot *>(calloc(capacity, sizeof(AttributeSlot)));
    if (slots == nullptr) {
        return false;
    }
    free(chain.slots);
    chain.slots = slots;
    chain.capacity = capacity;
    for (DomNodeRecord *attribute = chain.element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (attribute->nodeName == nullptr) {
            continue;
        }
        const uint64_t hash = hashOf(index, std::string_view(attribute->nodeName));
        AttributeSlot *slot = probe(chain, hash, attribute->nodeName);
        if (slot->attribute == nullptr) {
            *slot = {hash, attribute};
        }
    }
    return true;
}

uint32_t slotsFor(uint32_t count) {
    uint32_t capacity = kFirstSlots;
    while (capacity < count * 2 + 2 && capacity <= UINT32_MAX / 2) {
        capacity *= 2;
    }
    return capacity;
}

// Learns an element's chain by walking it.
KnownChain walkChain(const AttributeIndex *index, DomNodeRecord *element) {
    KnownChain chain = {};
    chain.element = element;
    for (DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        ++chain.count;
        chain.last = attribute;
        if (attribute->nodeName != nullptr) {
            chain.filter |= attributeFilterBit(attribute->nodeName);
        }
    }
    if (chain.count >= kIndexedCount) {
        buildTable(index, chain, slotsFor(chain.count));
    }
    return chain;
}

// Makes the index describe element's chain: fresh, taken back from where it was saved when the
// builder went down to a child, or learnt by walking it.
void moveTo(AttributeIndex *index, DomNodeRecord *element) {
    if (index->current.slots != nullptr) {
        free(index->current.slots);
    }
    index->current = {};
    if (element->attributes == nullptr) {
        index->current.element = element;
        return;
    }
    if (index->savedCount > 0 && index->saved[index->savedCount - 1].chain.element == element) {
        const KnownChain saved = index->saved[--index->savedCount].chain;
        if (endsAtLast(saved)) {
            index->current = saved;
            return;
        }
        free(saved.slots);
    }
    index->current = walkChain(index, element);
}

// Files a new attribute in the table, growing it first when it is half full.
void fileInTable(const AttributeIndex *index, KnownChain &chain, uint64_t hash,
                 DomNodeRecord *attribute) {
    if (chain.count * 2 > chain.capacity) {
        if (chain.capacity > UINT32_MAX / 2 || !buildTable(index, chain, chain.capacity * 2)) {
            dropTable(chain);
        }
        return; // a rebuilt table holds the new attribute already
    }
    fileAttribute(chain, hash, attribute);
}

bool pushSaved(AttributeIndex *index, const KnownChain &chain) {
    if (index->savedCount == index->savedCapacity) {
        const uint32_t capacity = index->savedCapacity != 0 ? index->savedCapacity * 2 : 8;
        if (capacity <= index->savedCapacity) {
            return false;
        }
        void *saved = realloc(index->saved, capacity * sizeof(SavedChain));
        if (saved == nullptr) {
            return false;
        }
        index->saved = static_cast<SavedChain *>(saved);
        index->savedCapacity = capacity;
    }
    index->saved[index->savedCount++] = {chain, index->level};
    return true;
}

// A repeated attribute takes the later value. Its copy goes where the walk that may release the
// document node by node expects the attribute's strings: in the attribute's own slab, which is
// nearly always the one the arena carves from, or else in a block of its own that the document
// keeps. The earlier copy stays where it is; one in a block of its own is freed instead, which
// the document's release as a whole could not tell, so the document is then released node by
// node.
void replaceValue(dom::NodeArena *arena, DomNodeRecord *attribute, std::string_view value) {
    const size_t size = value.size() + 1;
    char *copy = nullptr;
    if (size <= dom::kLongestSlabString && dom::isCarved(attribute) &&
        reinterpret_cast<char *>(dom::slabOf(attribute)) == arena->slab &&
        dom::arenaHasStringRoom(arena, size)) {
        copy = dom::carveStrings(arena, size);
    } else {
        copy = dom::carveLongString(arena, size);
    }
    if (copy == nullptr) {
        return;
    }
    dom::copyBytes(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    if (!dom::isInBlock(attribute, attribute->nodeValue)) {
        dom::noteStringFreedAlone(attribute);
        dom::releaseNodeString(attribute, attribute->nodeValue);
    }
    attribute->nodeValue = copy;
}

} // namespace

void setIndexedAttributeInGeneral(AttributeIndex *index, dom::NodeArena *arena,
                                  DomNodeRecord *element, std::string_view name,
                                  std::string_view value) {
    if (index->current.element != element || !endsAtLast(index->current)) {
        moveTo(index, element);
    }
    KnownChain &chain = index->current;
    uint64_t hash = 0;
    uint64_t bit = 0;
    DomNodeRecord *existing = nullptr;
    if (chain.slots != nullptr) {
        hash = hashOf(index, name);
        existing = probe(chain, hash, name)->attribute;
    } else {
        bit = attributeFilterBit(name);
        existing = (chain.filter & bit) != 0 ? walkFor(element, name) : nullptr;
    }
    if (existing != nullptr) {
        replaceValue(arena, existing, value);
        return;
    }
    DomNodeRecord *attribute = dom::buildAttribute(arena, name, value);
    if (attribute == nullptr) {
        return;
    }
    appendToChain(chain, attribute);
    if (chain.slots != nullptr) {
        fileInTable(index, chain, hash, attribute);
        return;
    }
    chain.filter |= bit;
    if (chain.count == kIndexedCount) {
        buildTable(index, chain, slotsFor(chain.count));
    }
}

void saveCurrentChain(AttributeIndex *index) {
    if (!pushSaved(index, index->current)) {
        free(index->current.slots);
    }
    index->current = {};
}

void dropSavedBelowLevel(AttributeIndex *index) {
    while (index->savedCount > 0 && index->saved[index->savedCount - 1].level > index->level) {
        free(index->saved[--index->savedCount].chain.slots);
    }
}

void releaseAttributeIndex(AttributeIndex *index) {
    free(index->current.slots);
    for (uint32_t saved = 0; saved < index->savedCount; ++saved) {
        free(index->saved[saved].chain.slots);
    }
    free(index->saved);
    memset(index, 0, sizeof *index);
}

} // namespace torv::builder
