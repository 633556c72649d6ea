// The stack of open elements of the HTML standard's tree construction, with its scopes ("has an
// element in scope", in button, list item, table and select scope). An array: nothing recurses.
// Each entry keeps the element's TagId and namespace beside the node, so that categories are
// table lookups; a count of the HTML elements of each TagId on the stack answers most scope
// questions ("no p is open at all") without a walk.
#pragma once

#include "../html5_tokenizer/tag_names.h"
#include "../selectors/growable.h"
#include "tag_sets.h"

#include <cstddef>
#include <cstdint>
#include <torv/dom.h>

namespace torv::html5 {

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

class OpenElements {
  public:
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    OpenElement &operator[](size_t index) { return items_[index]; }
    const OpenElement &operator[](size_t index) const { return items_[index]; }
    // The current node; an empty entry when the stack is empty (only after memory ran short).
    const OpenElement &top() const { return items_.empty() ? kNone : items_[items_.size() - 1]; }

    bool push(const OpenElement &element);
    // Pops the current node and returns it (the stack must not be empty).
    OpenElement pop();
    void removeAt(size_t index);
    bool insertAt(size_t index, const OpenElement &element);
    void replaceAt(size_t index, const OpenElement &element);

    // The index of the entry holding node, or -1.
    ptrdiff_t indexOf(const DomNodeRecord *node) const;
    bool contains(const DomNodeRecord *node) const { return indexOf(node) >= 0; }
    // Whether an HTML element of that TagId is open anywhere.
    bool holds(TagId id) const { return counts_[static_cast<size_t>(id)] != 0; }
    // The topmost HTML element of that TagId, or -1.
    ptrdiff_t topmost(TagId id) const;

    bool hasInScope(TagId id, Scope scope) const;
    bool hasNodeInScope(const DomNodeRecord *node, Scope scope) const;
    // Any of the six headings, or any of the three table sections, in default/table scope.
    bool hasAnyInScope(uint16_t set, Scope scope) const;

    void clear();

  private:
    static inline const OpenElement kNone{nullptr, TagId::kUnknown, 0};

    void counted(const OpenElement &element, int delta) {
        if (element.ns == DOM_NAMESPACE_HTML) {
            counts_[static_cast<size_t>(element.id)] += static_cast<uint32_t>(delta);
        }
    }

    selectors::Growable<OpenElement> items_;
    uint32_t counts_[kTagIdCount] = {};
};

} // namespace torv::html5
