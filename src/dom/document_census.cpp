// The walk that counts a builder's document before it is released as a whole.
#include "document_census.h"

#include "node_storage.h"

#include <cstdint>

namespace torv::dom {
namespace {

// The walk meets records nearly in the order they were carved, so it fetches the memory this far
// ahead of the record it stands on: each step would otherwise wait for the next record to arrive.
constexpr uintptr_t kFetchAhead = 16 * 1024;

// Counts records, each checked to be one carved for the arena's document. The slab the last one
// lay in is remembered, so only a record in another slab costs a look at that slab's owner.
class Census {
  public:
    explicit Census(NodeArena *arena) : arena_(arena), expected_(documentRecords(arena)) {}

    // False when the record is one too many or was not carved for the document.
    bool count(const DomNodeRecord *node) {
        if (++counted_ > expected_) {
            return false;
        }
        const auto address = reinterpret_cast<uintptr_t>(node);
        if (address - slabStart_ < slabSize_) {
            return true;
        }
        if (!isCarved(node)) {
            return false;
        }
        SlabHead *slab = slabOf(node);
        if (slabOwner(slab) != arena_) {
            return false;
        }
        slabStart_ = reinterpret_cast<uintptr_t>(slab);
        slabSize_ = slab->size;
        return true;
    }

    bool complete() const { return counted_ == expected_; }

  private:
    NodeArena *arena_;
    uint64_t expected_;
    uint64_t counted_ = 0;
    uintptr_t slabStart_ = 0;
    uintptr_t slabSize_ = 0;
};

// The builders' attributes have no children and no attributes of their own.
bool countAttributes(Census &census, const DomNodeRecord *node) {
    for (const DomNodeRecord *attribute = node->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (!census.count(attribute) || attribute->parentNode != nullptr ||
            attribute->firstChild != nullptr || attribute->attributes != nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

// Every step down or along checks the parent link it will climb back by, so the walk returns
// to the document however the links were written.
bool treeHoldsExactlyItsRecords(NodeArena *arena, const DomNodeRecord *document) {
    Census census(arena);
    if (document == nullptr) {
        return census.complete();
    }
    if (document->parentNode != nullptr || document->previousSibling != nullptr ||
        document->nextSibling != nullptr) {
        return false;
    }
    const DomNodeRecord *node = document;
    for (;;) {
        __builtin_prefetch(
            reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(node) + kFetchAhead));
        if (!census.count(node) || !countAttributes(census, node)) {
            return false;
        }
        if (node->firstChild != nullptr) {
            if (node->firstChild->parentNode != node) {
                return false;
            }
            node = node->firstChild;
            continue;
        }
        while (node != document && node->nextSibling == nullptr) {
            node = node->parentNode;
        }
        if (node == document) {
            return census.complete();
        }
        if (node->nextSibling->parentNode != node->parentNode) {
            return false;
        }
        node = node->nextSibling;
    }
}

} // namespace torv::dom
