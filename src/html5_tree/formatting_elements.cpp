// The list of active formatting elements: markers, the Noah's Ark clause, reconstruction, and the
// adoption agency algorithm with the loop bounds the HTML standard gives it (8 outer rounds, and
// inner rounds that drop formatting elements after the third).
#include "../dom/node_storage.h"
#include "tree_builder.h"

#include <cstdlib>
#include <cstring>

namespace torv::html5 {
namespace {

// Keeps the list of open formatting elements such as b and i, which can outlive their place on the
// stack of open elements, and repairs the tree when their end tags are misnested. An entry with a
// null node is a marker, and searches through the list stop there. The list and the stack refer to
// the same nodes, so replacing an element by a clone has to update both. Signatures are cached in
// the entries and only filter: attributes are compared in full before two elements count as
// identical.
size_t attributeCount(const DomNodeRecord *element) {
    size_t count = 0;
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        ++count;
    }
    return count;
}

bool sameAttribute(const DomNodeRecord *a, const DomNodeRecord *b) {
    return a->nodeNamespace == b->nodeNamespace && strcmp(a->nodeName, b->nodeName) == 0 &&
           strcmp(a->nodeValue, b->nodeValue) == 0;
}

// Orders by name alone, and qsort keeps no order among equals. Pairing the sorted lists therefore
// relies on an element not having two attributes of the same name.
int compareAttributes(const void *left, const void *right) {
    const auto *a = *static_cast<const DomNodeRecord *const *>(left);
    const auto *b = *static_cast<const DomNodeRecord *const *>(right);
    return strcmp(a->nodeName, b->nodeName);
}

// Whether two elements carry the same attributes, in any order. Orders that agree are compared
// in one pass; others by sorting both lists, so that huge attribute counts stay n log n.
bool sameAttributes(const DomNodeRecord *x, const DomNodeRecord *y, size_t count) {
    // The count must be right for both elements: it sizes the buffer and marks where the second
    // half begins.
    const DomNodeRecord *a = x->attributes;
    const DomNodeRecord *b = y->attributes;
    while (a != nullptr && b != nullptr && sameAttribute(a, b)) {
        a = a->nextSibling;
        b = b->nextSibling;
    }
    if (a == nullptr && b == nullptr) {
        return true;
    }
    // Never asked for zero bytes, because two empty lists already returned above. If memory runs
    // out the elements count as different, which at worst keeps an extra entry in the list.
    auto **sorted = static_cast<const DomNodeRecord **>(malloc(2 * count * sizeof(void *)));
    if (sorted == nullptr) {
        return false;
    }
    size_t index = 0;
    for (a = x->attributes; a != nullptr; a = a->nextSibling) {
        sorted[index++] = a;
    }
    for (b = y->attributes; b != nullptr; b = b->nextSibling) {
        sorted[index++] = b;
    }
    qsort(sorted, count, sizeof(void *), compareAttributes);
    qsort(sorted + count, count, sizeof(void *), compareAttributes);
    bool same = true;
    // The first half holds x's attributes and the second half y's. With two each, sorted[0] is
    // compared with sorted[2] and sorted[1] with sorted[3].
    for (index = 0; index < count && same; ++index) {
        same = sameAttribute(sorted[index], sorted[count + index]);
    }
    free(sorted);
    return same;
}

// An FNV-1a hash with unsigned wraparound. The starting value is a parameter so that hashes can be
// chained, an attribute's name seeding the hash of its value.
uint32_t hashOf(const char *text, uint32_t hash) {
    for (; *text != '\0'; ++text) {
        hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    }
    return hash;
}

} // namespace

uint32_t formattingSignature(const DomNodeRecord *element) {
    // The attributes' hashes are summed, so that their order does not matter.
    uint32_t signature = hashOf(element->nodeName, 2166136261u);
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        signature += hashOf(a->nodeValue, hashOf(a->nodeName, 2166136261u ^ a->nodeNamespace));
    }
    // kNoSignature means "not computed yet", so a real hash that happens to equal it is moved on
    // by one.
    return signature != kNoSignature ? signature : signature + 1;
}

void TreeBuilder::pushFormatting(DomNodeRecord *node, TagId id) {
    // The Noah's Ark clause: at most three identical entries after the last marker. Signatures
    // (a walk over every attribute's bytes) are made only for entries of the same element, which
    // most pushes never meet.
    size_t identical = 0;
    size_t earliest = 0;
    size_t afterMarker = 0;
    size_t count = 0;
    uint32_t signature = kNoSignature;
    for (size_t index = formatting_.size(); index-- > 0;) {
        FormattingEntry &entry = formatting_[index];
        if (entry.node == nullptr) {
            break;
        }
        ++afterMarker;
        if (entry.id != id ||
            (id == TagId::kUnknown && strcmp(entry.node->nodeName, node->nodeName) != 0)) {
            // Unknown elements all share one id, so for them the names have to be compared as
            // well.
            continue; // a known id names the element on its own
        }
        if (signature == kNoSignature) {
            signature = formattingSignature(node);
            count = attributeCount(node);
        }
        // Entries are pushed without a signature unless one was needed, so it is filled in on
        // first use and kept for later pushes.
        if (entry.signature == kNoSignature) {
            entry.signature = formattingSignature(entry.node);
        }
        if (entry.signature != signature || attributeCount(entry.node) != count ||
            !sameAttributes(entry.node, node, count)) {
            continue;
        }
        ++identical;
        // The walk runs from newest to oldest, so the last assignment leaves the oldest match.
        // With matches at 8, 6 and 5 it ends as 5, and removing that entry leaves room for the new
        // one to be the third.
        earliest = index;
    }
    if (identical >= 3) {
        removeFormattingAt(earliest);
    } else if (afterMarker >= kMaxFormattingElements) {
        // Caps the entries after the marker by dropping the oldest of them. With 10 entries and
        // the marker at index 3, afterMarker is 6 and index 4 goes.
        removeFormattingAt(formatting_.size() - afterMarker);
    }
    if (!formatting_.push(FormattingEntry{node, id, signature})) {
        markFailed();
    }
}

void TreeBuilder::insertMarker() {
    if (!formatting_.push(FormattingEntry{nullptr, TagId::kUnknown, 0})) {
        markFailed();
    }
}

// Removes the marker too. Without a marker the whole list is emptied.
void TreeBuilder::clearFormattingToLastMarker() {
    while (!formatting_.empty()) {
        const bool marker = formatting_.back().node == nullptr;
        formatting_.truncate(formatting_.size() - 1);
        if (marker) {
            break;
        }
    }
}

ptrdiff_t TreeBuilder::formattingIndexOf(const DomNodeRecord *node) const {
    // Every element it is asked about was opened after the last marker, if listed at all.
    for (size_t index = formatting_.size(); index-- > 0;) {
        if (formatting_[index].node == node) {
            return static_cast<ptrdiff_t>(index);
        }
        if (formatting_[index].node == nullptr) {
            break;
        }
    }
    return -1;
}

void TreeBuilder::removeFormattingAt(size_t index) {
    // Closes the gap and keeps the order. Later entries move down by one, so a caller holding an
    // index past this one has to lower it.
    memmove(static_cast<void *>(formatting_.data() + index), formatting_.data() + index + 1,
            (formatting_.size() - index - 1) * sizeof(FormattingEntry));
    formatting_.truncate(formatting_.size() - 1);
}

// Finds the newest entry with this id, so that an end tag closes the most recently opened element
// of its kind.
ptrdiff_t TreeBuilder::formattingAfterMarker(TagId id) const {
    for (size_t index = formatting_.size(); index-- > 0;) {
        const FormattingEntry &entry = formatting_[index];
        if (entry.node == nullptr) {
            return -1;
        }
        if (entry.id == id) {
            return static_cast<ptrdiff_t>(index);
        }
    }
    return -1;
}

void TreeBuilder::reconstructFormatting() {
    if (formatting_.empty()) {
        return;
    }
    size_t index = formatting_.size() - 1;
    // If the newest entry is a marker or still open, there is nothing to reopen. This is the usual
    // case and costs one check.
    if (formatting_[index].node == nullptr || open_.contains(formatting_[index].node)) {
        return;
    }
    // Steps back to the oldest entry that needs reopening. After <p><b><i>x</p> neither b nor i is
    // open, so index goes from 1 to 0 and both are recreated, b first.
    while (index > 0) {
        const FormattingEntry &previous = formatting_[index - 1];
        if (previous.node == nullptr || open_.contains(previous.node)) {
            break;
        }
        --index;
    }
    for (; index < formatting_.size(); ++index) {
        FormattingEntry &entry = formatting_[index];
        // Worked out anew in each round, because the clone pushed in the round before is now the
        // current node and the next one has to nest inside it.
        const InsertionLocation location = appropriateLocation();
        DomNodeRecord *element = cloneElement(entry.node);
        if (element == nullptr) {
            return;
        }
        insertAt(location, element);
        if (!pushOpen(OpenElement{element, entry.id, DOM_NAMESPACE_HTML})) {
            return;
        }
        // The list must point at the open clone, or the end tag would look for the old, closed
        // element.
        entry.node = element;
    }
}

// Returns false only when no entry matches, leaving the end tag to the caller. For
// <b>1<p>2</b>3</p>, the first round moves p out of b into body and wraps "2" in a new b inside p.
// The second round finds nothing special above that new b, pops it and drops its entry. "3" then
// lands directly in p, giving <b>1</b><p><b>2</b>3</p>.
bool TreeBuilder::adoptionAgency(const TagToken &tag) {
    const OpenElement &top = current();
    if (!formatting_.empty() && top.is(tag.id) &&
        formatting_[formatting_.size() - 1].node == top.node) {
        // The common end tag: the element is the current node and the last entry of the list,
        // so it is the formatting element, with no furthest block above it.
        popCurrent();
        formatting_.truncate(formatting_.size() - 1);
        return true;
    }
    // The current element has the right name but isn't in the list, so closing it needs no repair.
    if (top.is(tag.id) && formattingIndexOf(top.node) < 0) {
        popCurrent();
        return true;
    }
    for (int outer = 0; outer < 8; ++outer) {
        const ptrdiff_t formattingIndex = formattingAfterMarker(tag.id);
        if (formattingIndex < 0) {
            return false;
        }
        DomNodeRecord *formattingElement = formatting_[static_cast<size_t>(formattingIndex)].node;
        // The entry is stale, its element having been closed already. Only the list needs tidying.
        if (!OpenElements::contains(formattingElement)) {
            removeFormattingAt(static_cast<size_t>(formattingIndex));
            return true;
        }
        const ptrdiff_t stackIndex = open_.indexOf(formattingElement, kAdoptionAgencyReach);
        // A select between them keeps a formatting end tag from reaching outside it.
        if (stackIndex < 0 || !open_.isInScope(static_cast<size_t>(stackIndex), Scope::kDefault) ||
            open_.topmost(TagId::kSelect) > stackIndex) {
            return true;
        }
        // Looks for the furthest block: the special element nearest above the formatting element
        // on the stack.
        size_t furthestIndex = static_cast<size_t>(stackIndex) + 1;
        while (furthestIndex < open_.size() && !isSpecial(open_[furthestIndex])) {
            ++furthestIndex;
        }
        if (furthestIndex >= open_.size()) {
            // Only inline elements lie above, so popping is enough. With html, body, p, b, i open,
            // </b> pops i and b. The entry for i stays in the list, so it can be reopened for the
            // text that follows.
            while (open_.size() > static_cast<size_t>(stackIndex)) {
                popCurrent();
            }
            removeFormattingAt(static_cast<size_t>(formattingIndex));
            return true;
        }
        flushText();
        DomNodeRecord *furthestBlock = open_[furthestIndex].node;
        // The element just below the formatting element, so stackIndex has to be at least 1.
        const OpenElement commonAncestor = open_[static_cast<size_t>(stackIndex) - 1];
        // The place in the list where the replacement entry will go. Each removal before it has to
        // lower it by one.
        size_t bookmark = static_cast<size_t>(formattingIndex);
        DomNodeRecord *lastNode = furthestBlock;
        size_t nodeIndex = furthestIndex;
        // Walks down the stack from the furthest block to the formatting element, building a chain
        // of clones around the block. lastNode is the top of that chain so far.
        for (int inner = 1;; ++inner) {
            --nodeIndex;
            OpenElement entry = open_[nodeIndex];
            if (entry.node == formattingElement) {
                break;
            }
            ptrdiff_t entryFormatting = formattingIndexOf(entry.node);
            if (inner > 3 && entryFormatting >= 0) {
                removeFormattingAt(static_cast<size_t>(entryFormatting));
                if (static_cast<size_t>(entryFormatting) < bookmark) {
                    --bookmark;
                }
                entryFormatting = -1;
            }
            if (entryFormatting < 0) {
                open_.removeAt(nodeIndex);
                // The furthest block sat above the removed element and has slid down by one.
                // nodeIndex needs no change, as the next round lowers it anyway.
                --furthestIndex;
                continue;
            }
            DomNodeRecord *clone = cloneElement(entry.node);
            if (clone == nullptr) {
                return true;
            }
            // The clone takes over in both the list and the stack, while the original stays in the
            // tree with the content it already has.
            formatting_[static_cast<size_t>(entryFormatting)].node = clone;
            open_.replaceAt(nodeIndex, OpenElement{clone, entry.id, entry.ns});
            if (lastNode == furthestBlock) {
                // The first clone sits directly around the block, so the new formatting element's
                // entry belongs right after it, which keeps the list in nesting order.
                bookmark = static_cast<size_t>(entryFormatting) + 1;
            }
            appendChild(clone, lastNode);
            lastNode = clone;
        }
        unlink(lastNode);
        insertAt(appropriateLocation(&commonAncestor), lastNode);
        DomNodeRecord *element = cloneElement(formattingElement);
        if (element == nullptr) {
            return true;
        }
        // Appending moves a child out of the block, so firstChild advances until none is left. The
        // new element then becomes the block's only child.
        while (furthestBlock->firstChild != nullptr) {
            appendChild(element, furthestBlock->firstChild);
        }
        appendChild(furthestBlock, element);
        // Looked up again, since removals in the inner loop may have shifted the index found
        // earlier.
        const ptrdiff_t oldFormatting = formattingIndexOf(formattingElement);
        if (oldFormatting >= 0) {
            removeFormattingAt(static_cast<size_t>(oldFormatting));
            if (static_cast<size_t>(oldFormatting) < bookmark) {
                --bookmark;
            }
        }
        if (bookmark > formatting_.size()) {
            bookmark = formatting_.size();
        }
        // The blank entry only makes room at the end. With 4 entries and bookmark 2, the size
        // becomes 5 and the two entries from index 2 move to 3.
        if (!formatting_.push(FormattingEntry{})) {
            markFailed();
            return true;
        }
        memmove(static_cast<void *>(formatting_.data() + bookmark + 1),
                formatting_.data() + bookmark,
                (formatting_.size() - bookmark - 1) * sizeof(FormattingEntry));
        formatting_[bookmark] = FormattingEntry{element, tag.id, kNoSignature};
        // Removing the formatting element lowers the furthest block by one. The new element then
        // goes right above the block, matching its place in the tree as the block's child.
        open_.removeAt(static_cast<size_t>(stackIndex));
        --furthestIndex;
        if (!open_.insertAt(furthestIndex + 1, OpenElement{element, tag.id, DOM_NAMESPACE_HTML})) {
            markFailed();
            return true;
        }
    }
    return true;
}

} // namespace torv::html5
