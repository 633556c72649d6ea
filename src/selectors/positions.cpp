#include "positions.h"

#include "../dom/names.h"
#include "element_names.h"
#include "matcher.h"

#include <cstdlib>

namespace torv::selectors {

namespace {

using torv::dom::foldAsciiCase;

uint64_t packed(uint64_t index, uint64_t count) {
    return index | count << 32;
}

// A remembered place: from the start, or from the end, or 0 when the element is not counted.
uint64_t placeOf(uint64_t value, bool fromEnd) {
    const uint64_t index = value & 0xFFFFFFFFULL;
    const uint64_t count = value >> 32;
    return index == 0 ? 0 : fromEnd ? count - index + 1 : index;
}

// Counts the element's place by stepping over its siblings towards the start or the end; 0
// when that takes more than kDirectCount steps.
template <class Counts>
uint64_t countDirectly(DomNodeRecord *element, bool fromEnd, Counts counts) {
    uint64_t place = 1;
    DomNodeRecord *node = element;
    for (int step = 0; step < kDirectCount; ++step) {
        node = fromEnd ? nextElement(node) : previousElement(node);
        if (node == nullptr) {
            return place;
        }
        place += counts(node) ? 1 : 0;
    }
    return 0;
}

// Numbers the element children from first on: each gets its index among those counted and the
// number counted, remembered under feature.
void numberChildren(MatchRun &run, DomNodeRecord *first, uint32_t ofList, uint32_t feature) {
    uint64_t counted = 0;
    for (DomNodeRecord *node = first; node != nullptr && !run.outOfMemory;
         node = node->nextSibling) {
        if (isElement(node)) {
            const bool counts = ofList == kNoList || matchList(run, ofList, node);
            run.remember(node, feature, counts ? ++counted : 0);
        }
    }
    for (DomNodeRecord *node = first; node != nullptr && !run.outOfMemory;
         node = node->nextSibling) {
        uint64_t index;
        if (isElement(node) && run.recall(node, feature, index)) {
            run.remember(node, feature, packed(index, counted));
        }
    }
}

// A type (see sameType) with its number of elements so far and in all, in a table for one pass.
struct NameCount {
    const DomNodeRecord *first; // the first element of the type, or null for an empty slot
    uint32_t hash;
    uint64_t total;
    uint64_t seen;
};

uint32_t nameHash(const char *name) {
    uint32_t hash = 2166136261U;
    for (; name != nullptr && *name != '\0'; ++name) {
        hash = (hash ^ foldAsciiCase(static_cast<unsigned char>(*name))) * 16777619U;
    }
    return hash;
}

// Elements of one type have names equal in any case, so they hash alike.
NameCount &slotFor(NameCount *slots, size_t mask, const DomNodeRecord *element) {
    const uint32_t hash = nameHash(element->nodeName);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        NameCount &slot = slots[at];
        if (slot.first == nullptr) {
            slot.first = element;
            slot.hash = hash;
            return slot;
        }
        if (slot.hash == hash && sameType(slot.first, element)) {
            return slot;
        }
    }
}

void numberByType(MatchRun &run, DomNodeRecord *first) {
    size_t elements = 0;
    for (DomNodeRecord *node = first; node != nullptr; node = node->nextSibling) {
        elements += isElement(node) ? 1 : 0;
    }
    size_t capacity = 16;
    while (capacity < elements * 2) {
        capacity *= 2;
    }
    auto *slots = static_cast<NameCount *>(calloc(capacity, sizeof(NameCount)));
    if (slots == nullptr) {
        run.outOfMemory = true;
        return;
    }
    for (DomNodeRecord *node = first; node != nullptr; node = node->nextSibling) {
        if (isElement(node)) {
            ++slotFor(slots, capacity - 1, node).total;
        }
    }
    for (DomNodeRecord *node = first; node != nullptr && !run.outOfMemory;
         node = node->nextSibling) {
        if (isElement(node)) {
            NameCount &slot = slotFor(slots, capacity - 1, node);
            run.remember(node, kTypePositionFeature, packed(++slot.seen, slot.total));
        }
    }
    free(slots);
}

} // namespace

uint64_t childPlace(MatchRun &run, DomNodeRecord *element, uint32_t ofList, uint32_t feature,
                    bool fromEnd) {
    if (ofList == kNoList) {
        const uint64_t place =
            countDirectly(element, fromEnd, [](DomNodeRecord *) { return true; });
        if (place != 0) {
            return place;
        }
    }
    uint64_t value;
    if (!run.recall(element, feature, value)) {
        numberChildren(run, firstSibling(element), ofList, feature);
        if (!run.recall(element, feature, value)) {
            return 0;
        }
    }
    return placeOf(value, fromEnd);
}

uint64_t typePlace(MatchRun &run, DomNodeRecord *element, bool fromEnd) {
    const uint64_t place = countDirectly(
        element, fromEnd, [element](DomNodeRecord *sibling) { return sameType(sibling, element); });
    if (place != 0) {
        return place;
    }
    uint64_t value;
    if (!run.recall(element, kTypePositionFeature, value)) {
        numberByType(run, firstSibling(element));
        if (!run.recall(element, kTypePositionFeature, value)) {
            return 0;
        }
    }
    return placeOf(value, fromEnd);
}

} // namespace torv::selectors
