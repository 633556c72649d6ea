#include "element_index.h"

#include "../dom/names.h"
#include "../dom/node_arena.h"
#include "../dom/standard_nodes.h"
#include "css_lexer.h"
#include "growable.h"
#include "prefetch.h"
#include "tree_steps.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace torv::selectors {
namespace {

using torv::dom::foldAsciiCase;

constexpr uint32_t kFnvPrime = 16777619U;
constexpr uint32_t kNameSeed = 0x811C9DC5U;
constexpr uint32_t kFirstCapacity = 1024;
// Attribute values with references decode to what their bytes do not show: such an element may
// have any id and classes.
constexpr uint32_t kAnyTraits = UINT32_MAX;

bool isNamed(const char *name, size_t length, const char *wanted, size_t wantedLength) {
    return length == wantedLength && torv::dom::namesEqual(name, wanted);
}

uint32_t classTraits(const char *value) {
    uint32_t traits = 0;
    const auto *at = reinterpret_cast<const unsigned char *>(value);
    for (;;) {
        while (*at != 0 && isBlank(*at)) {
            ++at;
        }
        if (*at == 0) {
            return traits;
        }
        const unsigned char *start = at;
        while (*at != 0 && !isBlank(*at)) {
            ++at;
        }
        traits |= traitBit(Trait::className, reinterpret_cast<const char *>(start),
                           static_cast<size_t>(at - start));
    }
}

// foldedHash of a NUL-terminated string, and its length.
uint32_t hashUpToNul(const char *text, uint32_t seed, size_t &length) {
    uint32_t hash = seed;
    const char *at = text;
    for (; *at != '\0'; ++at) {
        hash = (hash ^ foldAsciiCase(static_cast<unsigned char>(*at))) * kFnvPrime;
    }
    length = static_cast<size_t>(at - text);
    return hash;
}

uint32_t traitsOf(const DomNodeRecord *element) {
    uint32_t traits = 0;
    for (const DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        const char *name = attribute->nodeName;
        if (name == nullptr) {
            continue;
        }
        size_t length;
        traits |= 1U << (hashUpToNul(name, static_cast<uint32_t>(Trait::attribute), length) >> 27);
        const bool id = isNamed(name, length, "id", 2);
        if (!id && !isNamed(name, length, "class", 5)) {
            continue;
        }
        const char *value = attribute->nodeValue != nullptr ? attribute->nodeValue : "";
        if (std::strchr(value, '&') != nullptr) {
            return kAnyTraits;
        }
        traits |= id ? traitBit(Trait::id, value, std::strlen(value)) : classTraits(value);
    }
    return traits;
}

// Room for one more entry; false when memory is short (the index is then freed).
bool makeRoom(ElementIndex *&index) {
    if (index->count < index->capacity) {
        return true;
    }
    const size_t capacity = static_cast<size_t>(index->capacity) * 2;
    if (capacity >= kNoEntry) {
        free(index);
        index = nullptr;
        return false;
    }
    void *grown = realloc(index, sizeof(ElementIndex) + capacity * sizeof(ElementEntry));
    if (grown == nullptr) {
        free(index);
        index = nullptr;
        return false;
    }
    index = static_cast<ElementIndex *>(grown);
    index->capacity = static_cast<uint32_t>(capacity);
    return true;
}

// The children of one node as the walk passes through them.
struct Level {
    uint32_t parent;    // the node's entry, kNoEntry when it is no element
    uint32_t lastChild; // its last element child so far
};

// Every element below the document in the order a selection's walk meets them: template contents
// are left out, as the walk leaves them.
ElementIndex *buildIndex(DomNodeRecord *document, uint64_t records) {
    auto *index = static_cast<ElementIndex *>(
        malloc(sizeof(ElementIndex) + kFirstCapacity * sizeof(ElementEntry)));
    Growable<Level> levels;
    if (index == nullptr || !levels.push({kNoEntry, kNoEntry})) {
        free(index);
        return nullptr;
    }
    *index = {document, records, 0, kFirstCapacity};
    for (DomNodeRecord *node = document->firstChild; node != nullptr;) {
        prefetchAt(node, kRecordsAhead);
        prefetchAt(node, kRecordsAhead + 64);
        uint32_t entry = kNoEntry;
        if (isElement(node)) {
            prefetchAt(node->nodeName, kNamesAhead);
            if (!makeRoom(index)) {
                return nullptr;
            }
            Level &level = levels.back();
            entry = index->count++;
            index->entries()[entry] = {node, elementNameHash(node->nodeName), traitsOf(node),
                                       level.parent, level.lastChild};
            level.lastChild = entry;
        }
        if (node->firstChild != nullptr && !torv::dom::isTemplateContent(node)) {
            if (!levels.push({entry, kNoEntry})) {
                free(index);
                return nullptr;
            }
            node = node->firstChild;
            continue;
        }
        while (node != document && node->nextSibling == nullptr) {
            node = node->parentNode;
            levels.truncate(levels.size() - 1);
        }
        node = node != document ? node->nextSibling : nullptr;
    }
    return index;
}

// A small document's index fits the room left in the slab its last records came from, and then
// costs no block of its own.
bool moveIntoSlab(dom::NodeArena *arena, ElementIndex *&index) {
    const size_t bytes = sizeof(ElementIndex) + index->count * sizeof(ElementEntry);
    const size_t withAlignment = bytes + alignof(ElementIndex) - 1;
    if (!dom::arenaHasStringRoom(arena, withAlignment)) {
        return false;
    }
    const auto room = reinterpret_cast<uintptr_t>(dom::carveStrings(arena, withAlignment));
    auto *moved = reinterpret_cast<ElementIndex *>((room + alignof(ElementIndex) - 1) &
                                                   ~(alignof(ElementIndex) - 1));
    std::memcpy(static_cast<void *>(moved), index, bytes);
    moved->capacity = moved->count;
    free(index);
    index = moved;
    return true;
}

} // namespace

uint32_t foldedHash(const char *bytes, size_t length, uint32_t seed) {
    uint32_t hash = seed;
    for (size_t i = 0; i < length; ++i) {
        hash = (hash ^ foldAsciiCase(static_cast<unsigned char>(bytes[i]))) * kFnvPrime;
    }
    return hash;
}

uint32_t elementNameHash(const char *name) {
    size_t length;
    return name != nullptr ? hashUpToNul(name, kNameSeed, length) | 1U : 0;
}

ElementIndex *elementIndexFor(DomNodeRecord *document) {
    dom::NodeArena *arena = dom::builderOfDocument(document);
    if (arena == nullptr || dom::documentChangedByTreeFunction(arena)) {
        return nullptr;
    }
    // Threads may select below one document at once: the one that makes the second selection
    // builds the index and publishes it, the others walk until it is there. An index that no
    // longer holds is kept until the document goes, as another thread may still read it, and
    // selections walk instead.
    std::atomic_ref<void *> published(arena->elementIndex);
    auto *index = static_cast<ElementIndex *>(published.load(std::memory_order_acquire));
    if (index != nullptr) {
        return index->document == document && index->records == dom::documentRecords(arena)
                   ? index
                   : nullptr;
    }
    std::atomic_ref<uint32_t> selections(arena->selectionsWithoutIndex);
    if (selections.fetch_add(1, std::memory_order_relaxed) != 1) {
        return nullptr;
    }
    index = buildIndex(document, dom::documentRecords(arena));
    arena->elementIndexInSlab = index != nullptr && moveIntoSlab(arena, index);
    published.store(index, std::memory_order_release);
    return index;
}

} // namespace torv::selectors
