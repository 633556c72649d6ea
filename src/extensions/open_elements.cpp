// The open elements as a stack of entries, with an open-addressing table (linear probing) from
// each name to its innermost entry; entries of equal names are chained from the inner to the
// outer one, so moving the current node one step costs one table update.
#include "open_elements.h"

#include "../dom/names.h"
#include "name_hash.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace torv::builder {
namespace {

// The plain walks may pass this many ancestors per element made, and this many more, before the
// index starts: the index pays for itself beyond that, and the walks stay linear in the input.
constexpr uint64_t kWalkStepsPerElement = 8;
constexpr uint64_t kFreeWalkSteps = 256;
// No plain walk passes more ancestors than this: in a tree that deep the walks would chase
// parents through memory far apart, and the index starts at once instead.
constexpr uint32_t kLongestWalk = 64;
constexpr uint32_t kFirstSlots = 64;
// Entries whose node has no name: never found, never in the table.
constexpr uint32_t kUnnamed = UINT32_MAX;

bool sameName(const DomNodeRecord *node, std::string_view name) {
    return node->nodeName != nullptr && dom::namesEqual(node->nodeName, name);
}

// The nearest of node and its ancestors named name; a walk that reaches the limit of steps stops
// there and tells so through *cut.
DomNodeRecord *walkUp(DomNodeRecord *node, std::string_view name, uint32_t *steps, uint32_t limit,
                      bool *cut) {
    for (; node != nullptr; node = node->parentNode) {
        if (*steps == limit) {
            *cut = true;
            return nullptr;
        }
        ++*steps;
        if (sameName(node, name)) {
            return node;
        }
    }
    return nullptr;
}

uint32_t hashOf(const OpenElements *open, std::string_view name) {
    return static_cast<uint32_t>(foldedNameHash(name, hashSeedFrom(open)));
}

// The slot that holds name's innermost entry, or the empty slot where it would go.
uint32_t probe(const OpenElements *open, uint32_t hash, std::string_view name) {
    const uint32_t mask = open->slotCapacity - 1;
    uint32_t slot = hash & mask;
    for (; open->slots[slot] != 0; slot = (slot + 1) & mask) {
        const OpenElement &entry = open->entries[open->slots[slot] - 1];
        if (entry.hash == hash && sameName(entry.node, name)) {
            return slot;
        }
    }
    return slot;
}

bool resizeSlots(OpenElements *open, uint32_t capacity) {
    auto *slots = static_cast<uint32_t *>(calloc(capacity, sizeof(uint32_t)));
    if (slots == nullptr) {
        return false;
    }
    const uint32_t mask = capacity - 1;
    for (uint32_t old = 0; old < open->slotCapacity; ++old) {
        const uint32_t held = open->slots[old];
        if (held == 0) {
            continue;
        }
        uint32_t slot = open->entries[held - 1].hash & mask;
        while (slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = held;
    }
    free(open->slots);
    open->slots = slots;
    open->slotCapacity = capacity;
    return true;
}

bool reserveEntries(OpenElements *open, uint32_t count) {
    if (count <= open->entryCapacity) {
        return true;
    }
    uint32_t capacity = open->entryCapacity != 0 ? open->entryCapacity : 64;
    while (capacity < count) {
        if (capacity > UINT32_MAX / 2) {
            return false;
        }
        capacity *= 2;
    }
    void *entries = realloc(open->entries, static_cast<size_t>(capacity) * sizeof(OpenElement));
    if (entries == nullptr) {
        return false;
    }
    open->entries = static_cast<OpenElement *>(entries);
    open->entryCapacity = capacity;
    return true;
}

// Files the entry at index under its name; false when the table could not grow.
bool fileEntry(OpenElements *open, uint32_t index) {
    OpenElement &entry = open->entries[index];
    if (entry.node->nodeName == nullptr) {
        entry.below = kUnnamed;
        return true;
    }
    const std::string_view name = entry.node->nodeName;
    if ((open->names + 1) * 2 > open->slotCapacity &&
        !resizeSlots(open, open->slotCapacity != 0 ? open->slotCapacity * 2 : kFirstSlots)) {
        return false;
    }
    entry.hash = hashOf(open, name);
    const uint32_t slot = probe(open, entry.hash, name);
    entry.below = open->slots[slot];
    if (entry.below == 0) {
        ++open->names;
    }
    open->slots[slot] = index + 1;
    return true;
}

// Empties a slot, moving later entries of its probe run back so that every name stays reachable
// from its home slot.
void clearSlot(OpenElements *open, uint32_t slot) {
    const uint32_t mask = open->slotCapacity - 1;
    uint32_t hole = slot;
    for (uint32_t next = (hole + 1) & mask; open->slots[next] != 0; next = (next + 1) & mask) {
        const uint32_t home = open->entries[open->slots[next] - 1].hash & mask;
        const bool staysBehindHole =
            hole <= next ? hole < home && home <= next : hole < home || home <= next;
        if (!staysBehindHole) {
            open->slots[hole] = open->slots[next];
            hole = next;
        }
    }
    open->slots[hole] = 0;
    --open->names;
}

// Takes the innermost entry, filed, out of the table.
void popEntry(OpenElements *open) {
    const uint32_t index = --open->depth;
    open->filed = index;
    const OpenElement &entry = open->entries[index];
    if (entry.below == kUnnamed) {
        return;
    }
    const uint32_t mask = open->slotCapacity - 1;
    uint32_t slot = entry.hash & mask;
    while (open->slots[slot] != index + 1) {
        slot = (slot + 1) & mask;
    }
    if (entry.below != 0) {
        open->slots[slot] = entry.below;
    } else {
        clearSlot(open, slot);
    }
}

void giveUp(OpenElements *open) {
    releaseOpenElements(open);
    open->mode = kUnavailable;
}

// Makes the entries the chain from the root down to node; false when memory ran out.
bool rebuildFrom(OpenElements *open, DomNodeRecord *node) {
    uint32_t depth = 0;
    for (const DomNodeRecord *up = node; up != nullptr; up = up->parentNode) {
        if (depth == UINT32_MAX) {
            return false;
        }
        ++depth;
    }
    if (!reserveEntries(open, depth)) {
        return false;
    }
    if (open->slotCapacity != 0) {
        memset(open->slots, 0, open->slotCapacity * sizeof(uint32_t));
    }
    open->names = 0;
    uint32_t index = depth;
    for (DomNodeRecord *up = node; up != nullptr; up = up->parentNode) {
        open->entries[--index].node = up;
    }
    open->depth = depth;
    open->filed = 0;
    open->mode = kFollowing;
    return true;
}

// Files the entries that are not yet; false when the table could not grow.
bool fileOpenEntries(OpenElements *open) {
    for (; open->filed < open->depth; ++open->filed) {
        if (!fileEntry(open, open->filed)) {
            return false;
        }
    }
    return true;
}

DomNodeRecord *walkAndCount(OpenElements *open, DomNodeRecord *current, std::string_view name,
                            uint32_t limit, bool *cut) {
    uint32_t steps = 0;
    DomNodeRecord *found = walkUp(current->parentNode, name, &steps, limit, cut);
    open->walkedSteps += steps;
    return found;
}

} // namespace

void followEnteredElement(OpenElements *open, DomNodeRecord *element) {
    if (open->depth == 0 || open->entries[open->depth - 1].node != element->parentNode) {
        open->mode = kLost;
        return;
    }
    if (!reserveEntries(open, open->depth + 1)) {
        giveUp(open);
        return;
    }
    open->entries[open->depth++].node = element;
}

void followLeftTo(OpenElements *open, DomNodeRecord *node) {
    while (open->depth > 0 && open->entries[open->depth - 1].node != node) {
        if (open->depth > open->filed) {
            --open->depth;
        } else {
            popEntry(open);
        }
    }
    if (open->depth == 0 && node != nullptr) {
        open->mode = kLost;
    }
}

DomNodeRecord *nearestOpenAncestor(OpenElements *open, DomNodeRecord *current,
                                   std::string_view name) {
    if (open->mode == kWalking &&
        open->walkedSteps > kFreeWalkSteps + kWalkStepsPerElement * open->madeElements) {
        open->mode = kLost;
    }
    bool cut = false;
    if (open->mode == kUnavailable) {
        return walkAndCount(open, current, name, UINT32_MAX, &cut);
    }
    if (open->mode == kWalking) {
        DomNodeRecord *found = walkAndCount(open, current, name, kLongestWalk, &cut);
        if (!cut) {
            return found;
        }
        open->mode = kLost;
    }
    const bool following = open->mode == kFollowing && open->depth > 0 &&
                           open->entries[open->depth - 1].node == current;
    if ((!following && !rebuildFrom(open, current)) || !fileOpenEntries(open)) {
        giveUp(open);
        return walkAndCount(open, current, name, UINT32_MAX, &cut);
    }
    const uint32_t held = open->slots[probe(open, hashOf(open, name), name)];
    if (held == 0) {
        return nullptr;
    }
    // The current node itself is no ancestor: the next entry of that name is.
    const uint32_t index = held == open->depth ? open->entries[held - 1].below : held;
    return index != 0 ? open->entries[index - 1].node : nullptr;
}

void releaseOpenElements(OpenElements *open) {
    free(open->entries);
    free(open->slots);
    memset(open, 0, sizeof *open);
}

} // namespace torv::builder
