// Name search over a tree and the result lists it fills.
#include "names.h"
#include "scope_walk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <torv/dom.h>

namespace {

using torv::dom::nodeHasName;
using torv::dom::ScopeWalk;

// Items live in blocks that their list allocates, each slot an item behind a pointer to its block,
// so that adding an item costs no allocation of its own. Blocks double from kFirstItems slots up
// to kMostItems, and a block is freed when the last of its items is released. Items are only
// carved from the block of the list's last item, so no two lists share a block.
struct alignas(alignof(DomNodeListItem *)) ItemBlock {
    uint32_t live;     // items carved and not yet released
    uint32_t carved;   // slots used so far
    uint32_t capacity; // slots in all
};

struct ItemSlot {
    ItemBlock *block;
    DomNodeListItem item;
};

constexpr uint32_t kFirstItems = 8;
constexpr uint32_t kMostItems = 4096; // about 96 KiB: below where malloc maps blocks of their own

ItemSlot *slotsOf(ItemBlock *block) {
    return reinterpret_cast<ItemSlot *>(block + 1);
}
static_assert(sizeof(ItemBlock) % alignof(ItemSlot) == 0);

ItemBlock *blockOf(DomNodeListItem *item) {
    return reinterpret_cast<ItemSlot *>(reinterpret_cast<char *>(item) - offsetof(ItemSlot, item))
        ->block;
}

// A new item from the block of the list's last item, or from a new block; null when memory is
// short.
DomNodeListItem *carveItem(DomNodeListRecord *list) {
    ItemBlock *block = list->lastItem != nullptr ? blockOf(list->lastItem) : nullptr;
    if (block == nullptr || block->carved == block->capacity) {
        const uint32_t capacity =
            block == nullptr ? kFirstItems : std::min(block->capacity * 2, kMostItems);
        block = static_cast<ItemBlock *>(malloc(sizeof(ItemBlock) + capacity * sizeof(ItemSlot)));
        if (block == nullptr) {
            return nullptr;
        }
        *block = {0, 0, capacity};
    }
    ItemSlot *slot = slotsOf(block) + block->carved++;
    ++block->live;
    slot->block = block;
    return &slot->item;
}

void releaseItem(DomNodeListItem *item) {
    ItemBlock *block = blockOf(item);
    if (--block->live == 0) {
        free(block);
    }
}

// Appends an item; false (and the list unchanged) when the item cannot be allocated.
bool appendItem(DomNodeListRecord *list, DomNodeRecord *node) {
    DomNodeListItem *item = carveItem(list);
    if (item == nullptr) {
        return false;
    }
    item->node = node;
    item->next = nullptr;
    if (list->lastItem != nullptr) {
        list->lastItem->next = item;
    } else {
        list->firstItem = item;
    }
    list->lastItem = item;
    ++list->numEntries;
    return true;
}

// Appends every match in visit order; false when an item could not be allocated, in which case
// the list holds the matches before that one.
bool appendMatches(DomNodeListRecord *list, DomNodeRecord *start, const char *name) {
    ScopeWalk walk(start);
    for (DomNodeRecord *node = start; node != nullptr; node = walk.next(node)) {
        if (nodeHasName(node, name) && !appendItem(list, node)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" {

// Returns the first match in visit order, testing start itself before its descendants. A start
// with neither parent nor previous sibling has its following siblings searched too.
DomNodeRecord *domNodeFindNodeByName(DomNodeRecord *start, const char *name) {
    if (start == nullptr || name == nullptr) {
        return nullptr;
    }
    ScopeWalk walk(start);
    for (DomNodeRecord *node = start; node != nullptr; node = walk.next(node)) {
        if (nodeHasName(node, name)) {
            return node;
        }
    }
    return nullptr;
}

// The caller owns the returned list and releases it with domNodeListDestroy. Null stands for no
// match as well as for failed memory, so a returned list has at least one entry.
DomNodeListRecord *domNodeFindNodesByName(DomNodeRecord *start, const char *name) {
    if (start == nullptr || name == nullptr) {
        return nullptr;
    }
    DomNodeListRecord *list = domNodeListNew();
    if (list == nullptr) {
        return nullptr;
    }
    // A false result can leave earlier matches in the list; they are discarded so that a partial
    // result is not taken for a full one.
    if (!appendMatches(list, start, name) || list->numEntries == 0) {
        domNodeListDestroy(list);
        return nullptr;
    }
    return list;
}

// Adds behind whatever the list already holds, without looking for duplicates. If memory runs out,
// the matches found so far stay in it.
void domNodeFindNodesByName_r(DomNodeListRecord *list, DomNodeRecord *start, const char *name) {
    if (list == nullptr || start == nullptr || name == nullptr) {
        return;
    }
    appendMatches(list, start, name);
}

DomNodeListRecord *domNodeListNew(void) {
    auto *list = static_cast<DomNodeListRecord *>(malloc(sizeof(DomNodeListRecord)));
    if (list != nullptr) {
        list->firstItem = nullptr;
        list->lastItem = nullptr;
        list->numEntries = 0;
    }
    return list;
}

void domNodeListDestroy(DomNodeListRecord *list) {
    if (list == nullptr) {
        return;
    }
    DomNodeListItem *item = list->firstItem;
    while (item != nullptr) {
        DomNodeListItem *next = item->next;
        releaseItem(item);
        item = next;
    }
    free(list);
}

void domNodeListAddNode(DomNodeListRecord *list, DomNodeRecord *node) {
    if (list != nullptr) {
        appendItem(list, node);
    }
}

void domNodeListRemoveNode(DomNodeListRecord *list, DomNodeRecord *node) {
    if (list == nullptr) {
        return;
    }
    DomNodeListItem *before = nullptr;
    DomNodeListItem *item = list->firstItem;
    while (item != nullptr && item->node != node) {
        before = item;
        item = item->next;
    }
    if (item == nullptr) {
        return;
    }
    if (before != nullptr) {
        before->next = item->next;
    } else {
        list->firstItem = item->next;
    }
    if (list->lastItem == item) {
        list->lastItem = before;
    }
    releaseItem(item);
    --list->numEntries;
}

int32_t domNodeListGetNumEntries(DomNodeListRecord *list) {
    return list != nullptr ? list->numEntries : 0;
}

DomNodeListItem *domNodeListGetFirstNode(DomNodeListRecord *list) {
    return list != nullptr ? list->firstItem : nullptr;
}

} // extern "C"
