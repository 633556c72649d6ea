// The stack of open elements of the HTML standard's tree construction, with its scopes ("has an
// element in scope", in button, list item, table and select scope). An array: nothing recurses.
//
// Every entry also keeps links that answer the standard's walks down the stack in constant time,
// so that a million open elements cost no more per token than ten: for each scope, the nearest
// boundary element at or below it; the nearest special element; and the entry below it with the
// same key (an HTML element's TagId, or for a name outside tag_names.h a hash of it), whose
// topmost entry per key is kept too. "Has a p element in button scope" is then "the topmost p
// lies at or above the nearest boundary". Pushes and pops keep the links in constant time; an
// edit in the middle of the stack (the adoption agency, a removed form) unwinds the links above
// it and lays them again.
#pragma once

#include "../html5_tokenizer/tag_names.h"
#include "../selectors/growable.h"
#include "tag_sets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <torv/dom.h>

namespace torv::html5 {

// Set in nodeFlags while an element is on the stack, so that "is it open" is one test; cleared
// when it leaves, so that no finished tree carries it.
constexpr uint8_t kOpenElementFlag = 0x80u;

struct OpenElement {
    DomNodeRecord *node;
    TagId id;   // kUnknown for a name outside tag_names.h: compare node->nodeName then
    uint8_t ns; // DOM_NAMESPACE_HTML, _SVG or _MATHML

    bool is(TagId tag) const { return id == tag && ns == DOM_NAMESPACE_HTML; }
    bool isHtml() const { return ns == DOM_NAMESPACE_HTML; }
    bool inHtmlSet(uint16_t set) const { return ns == DOM_NAMESPACE_HTML && inSet(id, set); }
};

// The element categories that include SVG and MathML elements.
bool isSpecial(const OpenElement &element);
bool isMathmlTextIntegrationPoint(const OpenElement &element);
// The SVG ones only; annotation-xml depends on its encoding attribute (isHtmlIntegrationPoint).
bool isSvgHtmlIntegrationPoint(const OpenElement &element);
bool isHtmlIntegrationPoint(const OpenElement &element);

enum class Scope : uint8_t { kDefault, kListItem, kButton, kTable, kSelect };
constexpr size_t kScopeCount = 5;

class OpenElements {
  public:
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const OpenElement &operator[](size_t index) const { return items_[index].element; }
    // The current node; an empty entry when the stack is empty (only after memory ran short).
    const OpenElement &top() const {
        return items_.empty() ? kNone : items_[items_.size() - 1].element;
    }

    bool push(OpenElement element) {
        Entry *entry = items_.grow();
        if (entry == nullptr) {
            return false;
        }
        entry->element = element;
        link(items_.size() - 1);
        return true;
    }
    // Pops the current node and returns it (the stack must not be empty).
    OpenElement pop();
    void removeAt(size_t index);
    bool insertAt(size_t index, const OpenElement &element);
    void replaceAt(size_t index, const OpenElement &element);

    // The index of the entry holding node, or -1; with a reach, -1 also when the entry lies more
    // than `reach` entries below the current node.
    ptrdiff_t indexOf(const DomNodeRecord *node, size_t reach = SIZE_MAX) const;
    static bool contains(const DomNodeRecord *node) {
        return node != nullptr && (node->nodeFlags & kOpenElementFlag) != 0;
    }
    // Whether an HTML element of that TagId is open anywhere.
    bool holds(TagId id) const { return topKey_[static_cast<size_t>(id)] != 0; }
    // The topmost HTML element of that TagId, or -1.
    ptrdiff_t topmost(TagId id) const {
        return static_cast<ptrdiff_t>(topKey_[static_cast<size_t>(id)]) - 1;
    }

    bool hasInScope(TagId id, Scope scope) const;
    bool hasNodeInScope(const DomNodeRecord *node, Scope scope) const;
    // Whether the entry at index is in that scope.
    bool isInScope(size_t index, Scope scope) const {
        return static_cast<uint32_t>(index) + 1 >= nearestBoundary(scope);
    }
    // Any HTML element of the set (the headings, the table sections) in that scope.
    bool hasAnyInScope(uint16_t set, Scope scope) const;
    // The entry "any other end tag" of the in body mode closes: the topmost HTML element named
    // name (with that id) with no special element above it, or -1.
    ptrdiff_t closableByEndTag(TagId id, std::string_view name) const;

    void clear();

  private:
    struct Entry {
        OpenElement element;
        uint32_t key;                   // kNoKey for foreign elements
        uint32_t belowSameKey;          // 1-based index, 0 for none
        uint32_t boundary[kScopeCount]; // 1-based index of the nearest boundary at or below
        uint32_t special;               // 1-based index of the nearest special at or below
    };

    // The entries: a plain array, grown in place, so that a push writes the new entry's fields
    // where they stay instead of copying a whole entry from a temporary.
    class Entries {
      public:
        Entries() = default;
        Entries(const Entries &) = delete;
        Entries &operator=(const Entries &) = delete;
        ~Entries() { free(items_); }

        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Entry *data() { return items_; }
        Entry &operator[](size_t index) { return items_[index]; }
        const Entry &operator[](size_t index) const { return items_[index]; }
        void truncate(size_t size) { size_ = size; }
        void clear() { size_ = 0; }
        // One more entry at the end, its fields unset; null when memory is short.
        Entry *grow() {
            if (size_ == capacity_) {
                const size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
                void *grown = realloc(items_, capacity * sizeof(Entry));
                if (grown == nullptr) {
                    return nullptr;
                }
                items_ = static_cast<Entry *>(grown);
                capacity_ = capacity;
            }
            return &items_[size_++];
        }

      private:
        Entry *items_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    static constexpr uint32_t kNameBuckets = 64;
    static constexpr uint32_t kNoKey = UINT32_MAX;
    static inline const OpenElement kNone{nullptr, TagId::kUnknown, 0};

    static uint32_t keyOf(const OpenElement &element);
    void link(size_t index);
    void unlink(size_t index);
    void unwindFrom(size_t index);
    void relinkFrom(size_t index);
    uint32_t nearestBoundary(Scope scope) const {
        return items_.empty() ? 0 : items_[items_.size() - 1].boundary[static_cast<size_t>(scope)];
    }

    Entries items_;
    uint32_t topKey_[kTagIdCount + kNameBuckets] = {};
};

} // namespace torv::html5
