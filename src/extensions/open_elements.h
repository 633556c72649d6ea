// The HTML builder's open elements (the current node and its ancestors up to the document),
// indexed by name ignoring ASCII case, so that an end tag finds the nearest open element of its
// name in constant time however deep the tree is and however often end tags name no open
// element. The index starts only once the walks up the tree have cost more than a few steps per
// element made, or one walk would pass more than a few dozen; from then on it follows every move
// of the current node on a stack of the open elements. An element is filed under its name (a
// hash and a table update) only once an end tag asks for an ancestor while it is open, so the
// many that come and go between such end tags cost a push and a pop. When the index loses track
// (the current node moved without it) it is rebuilt from the current node up; when its memory
// cannot be had, the builder walks up the tree instead.
#pragma once

#include <cstdint>
#include <string_view>
#include <torv/dom.h>

namespace torv::builder {

struct OpenElement {
    DomNodeRecord *node;
    uint32_t hash;
    uint32_t below; // 1 + the index of the nearest entry under it with an equal name; 0: none
};

// How end tags find their element.
enum OpenElementsMode : uint32_t {
    kWalking,     // not started: end tags walk up the tree while the budget lasts
    kFollowing,   // the entries are the current node's ancestors
    kLost,        // the current node moved without the index; rebuilt when next needed
    kUnavailable, // memory ran out: walks only, until the builder starts over
};

// All zero: unused and ready.
struct OpenElements {
    OpenElement *entries; // from the document (0) to the current node (depth - 1)
    uint32_t *slots;      // 1 + the index of the innermost filed element of each name; 0: empty
    uint32_t depth;
    uint32_t filed; // the entries below this depth are filed under their names
    uint32_t entryCapacity;
    uint32_t slotCapacity; // a power of two, or 0
    uint32_t names;        // slots in use
    uint32_t mode;         // an OpenElementsMode
    uint64_t walkedSteps;  // ancestors passed by the plain walks so far
    uint64_t madeElements; // elements made while walking
};

// openElementEntered and openElementsLeftTo while the entries follow the current node, for what
// their inline parts leave: a stack to grow, a move the entries did not follow, filed entries.
void followEnteredElement(OpenElements *open, DomNodeRecord *element);
void followLeftTo(OpenElements *open, DomNodeRecord *node);

// The builder made `element` current, as the newest child of the node that was current.
inline void openElementEntered(OpenElements *open, DomNodeRecord *element) {
    if (open->mode == kWalking) {
        ++open->madeElements;
    } else if (open->mode == kFollowing) {
        if (open->depth > 0 && open->depth < open->entryCapacity &&
            open->entries[open->depth - 1].node == element->parentNode) [[likely]] {
            open->entries[open->depth++].node = element;
            return;
        }
        followEnteredElement(open, element);
    }
}

// The builder made `node` (an ancestor of the previous current node, or null) current.
inline void openElementsLeftTo(OpenElements *open, DomNodeRecord *node) {
    if (open->mode == kFollowing) {
        while (open->depth > open->filed && open->entries[open->depth - 1].node != node) {
            --open->depth; // never filed: nothing to take out of the table
        }
        if (open->depth == 0 || open->entries[open->depth - 1].node != node) {
            followLeftTo(open, node);
        }
    }
}

// The nearest of current's ancestors whose name equals name ignoring ASCII case, or null.
DomNodeRecord *nearestOpenAncestor(OpenElements *open, DomNodeRecord *current,
                                   std::string_view name);

// Forgets everything and releases the memory; ready again as after zeroing.
void releaseOpenElements(OpenElements *open);

} // namespace torv::builder
