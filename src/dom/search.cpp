// Name search over a tree and the result lists it fills.
#include "names.h"
#include "scope_walk.h"

#include <cstdlib>
#include <torv/dom.h>

namespace {

using torv::dom::nodeHasName;
using torv::dom::ScopeWalk;

// Appends an item; false (and the list unchanged) when the item cannot be allocated.
bool appendItem(DomNodeListRecord *list, DomNodeRecord *node) {
    auto *item = static_cast<DomNodeListItem *>(malloc(sizeof(DomNodeListItem)));
    if (item == nullptr) {
        return false;
    }
    item->node = node;
    item->next = nullptr;
    // lastItem is null exactly when the list is empty, so the new item then becomes the head as
    // well.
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

// Frees the items and the list itself; the nodes they point to are left alone.
void domNodeListDestroy(DomNodeListRecord *list) {
    if (list == nullptr) {
        return;
    }
    DomNodeListItem *item = list->firstItem;
    while (item != nullptr) {
        // The link is read first because the item is gone after free.
        DomNodeListItem *next = item->next;
        free(item);
        item = next;
    }
    free(list);
}

void domNodeListAddNode(DomNodeListRecord *list, DomNodeRecord *node) {
    if (list != nullptr) {
        appendItem(list, node);
    }
}

// Unlinks only the first item holding the node: removing A from A, B, A leaves B, A and a count of
// 2. The node itself is untouched.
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
    // When the tail goes, its predecessor becomes the tail. For a sole item that is null, which
    // lets appendItem start again from an empty list.
    if (list->lastItem == item) {
        list->lastItem = before;
    }
    free(item);
    --list->numEntries;
}

int32_t domNodeListGetNumEntries(DomNodeListRecord *list) {
    return list != nullptr ? list->numEntries : 0;
}

DomNodeListItem *domNodeListGetFirstNode(DomNodeListRecord *list) {
    return list != nullptr ? list->firstItem : nullptr;
}

} // extern "C"
