// The stack of open elements and its scopes.
#include "open_elements.h"

#include "ascii_case.h"

#include <cstring>

namespace torv::html5 {
namespace {

// Keeps the stack of open elements and answers scope questions by comparing 1-based positions
// instead of walking down. Each entry added goes through link, which classifies the element,
// copies the nearest boundaries from the entry below and makes itself the head of its key's chain
// in topKey_; unlink undoes the chain and the node's open flag. The queries then only read topKey_
// and the links of the current node. Links depend on everything beneath them, so entries must be
// linked bottom up and unlinked top down.
bool isBoundary(const OpenElement &element, Scope scope) {
    if (element.ns == DOM_NAMESPACE_HTML) {
        switch (scope) {
            case Scope::kTable:
                return element.id == TagId::kHtml || element.id == TagId::kTable ||
                       element.id == TagId::kTemplate;
            case Scope::kSelect:
                // Select scope is defined the other way round: everything bounds it except
                // optgroup and option.
                return element.id != TagId::kOptgroup && element.id != TagId::kOption;
            case Scope::kButton:
                if (element.id == TagId::kButton) {
                    return true;
                }
                break;
            case Scope::kListItem:
                if (element.id == TagId::kOl || element.id == TagId::kUl) {
                    return true;
                }
                break;
            case Scope::kDefault:
                break;
        }
        // Button and list item scope add their own elements to the common boundary set, so both
        // fall through to it.
        return inSet(element.id, kScopeBoundary);
    }
    // No foreign element bounds table scope, while each one bounds select scope; the remaining
    // scopes stop only at the elements listed below.
    if (scope == Scope::kTable) {
        return false;
    }
    if (scope == Scope::kSelect) {
        return true;
    }
    return isMathmlTextIntegrationPoint(element) || isSvgHtmlIntegrationPoint(element) ||
           (element.ns == DOM_NAMESPACE_MATHML && element.id == TagId::kAnnotationXml);
}

} // namespace

bool isMathmlTextIntegrationPoint(const OpenElement &element) {
    if (element.ns != DOM_NAMESPACE_MATHML) {
        return false;
    }
    switch (element.id) {
        case TagId::kMi:
        case TagId::kMo:
        case TagId::kMn:
        case TagId::kMs:
        case TagId::kMtext:
            return true;
        default:
            return false;
    }
}

bool isSvgHtmlIntegrationPoint(const OpenElement &element) {
    return element.ns == DOM_NAMESPACE_SVG &&
           (element.id == TagId::kForeignobject || element.id == TagId::kDesc ||
            element.id == TagId::kTitle);
}

bool isHtmlIntegrationPoint(const OpenElement &element) {
    if (isSvgHtmlIntegrationPoint(element)) {
        return true;
    }
    // The node is needed to read the attributes, so an annotation-xml entry without one never
    // qualifies.
    if (element.ns != DOM_NAMESPACE_MATHML || element.id != TagId::kAnnotationXml ||
        element.node == nullptr) {
        return false;
    }
    for (const DomNodeRecord *attribute = element.node->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (attribute->nodeNamespace == DOM_NAMESPACE_NONE &&
            strcmp(attribute->nodeName, "encoding") == 0) {
            // The first encoding attribute without a namespace decides; later attributes are not
            // looked at.
            return equalsLowercased(attribute->nodeValue, "text/html") ||
                   equalsLowercased(attribute->nodeValue, "application/xhtml+xml");
        }
    }
    return false;
}

bool isSpecial(const OpenElement &element) {
    if (element.ns == DOM_NAMESPACE_HTML) {
        return inSet(element.id, kSpecial);
    }
    return isMathmlTextIntegrationPoint(element) || isSvgHtmlIntegrationPoint(element) ||
           (element.ns == DOM_NAMESPACE_MATHML && element.id == TagId::kAnnotationXml);
}

// Picks the slot of topKey_ that chains this element. Known HTML ids use their own number; unknown
// names share kNameBuckets slots placed after the ids, so two different names can land in one
// chain and a reader must still compare names. Foreign elements get no slot, which keeps an SVG
// title from answering a query for the HTML one.
uint32_t OpenElements::keyOf(const OpenElement &element) {
    if (element.ns != DOM_NAMESPACE_HTML) {
        return kNoKey;
    }
    if (element.id != TagId::kUnknown || element.node == nullptr) {
        return static_cast<uint32_t>(element.id);
    }
    // 32-bit FNV-1a over the name's bytes. closableByEndTag repeats this computation and must stay
    // identical, or it would search the wrong bucket.
    uint32_t hash = 2166136261u;
    for (const char *c = element.node->nodeName; *c != '\0'; ++c) {
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    }
    return static_cast<uint32_t>(kTagIdCount) + hash % kNameBuckets;
}

namespace {

// The first bit above the scope bits. With five scopes those take bits 0 to 4 and this is bit 5,
// so a uint8_t has room for two more scopes.
constexpr uint8_t kSpecialBit = 1u << kScopeCount;

// For each HTML element, the scopes it bounds (bit n for Scope n) and whether it is special.
struct ScopeBitTable {
    uint8_t bits[kTagIdCount];
};

// Evaluates the HTML rules of isBoundary and isSpecial once per TagId at compile time, so that
// linking an HTML element costs one table read. A change to the HTML branch of either function has
// to be made here too.
constexpr ScopeBitTable makeScopeBits() {
    ScopeBitTable table{};
    for (size_t id = 0; id < kTagIdCount; ++id) {
        const TagId tag = static_cast<TagId>(id);
        uint8_t bits = 0;
        if (inSet(tag, kScopeBoundary)) {
            bits |= 1u << static_cast<unsigned>(Scope::kDefault);
            bits |= 1u << static_cast<unsigned>(Scope::kListItem);
            bits |= 1u << static_cast<unsigned>(Scope::kButton);
        }
        if (tag == TagId::kOl || tag == TagId::kUl) {
            bits |= 1u << static_cast<unsigned>(Scope::kListItem);
        }
        if (tag == TagId::kButton) {
            bits |= 1u << static_cast<unsigned>(Scope::kButton);
        }
        if (tag == TagId::kHtml || tag == TagId::kTable || tag == TagId::kTemplate) {
            bits |= 1u << static_cast<unsigned>(Scope::kTable);
        }
        if (tag != TagId::kOptgroup && tag != TagId::kOption) {
            bits |= 1u << static_cast<unsigned>(Scope::kSelect);
        }
        if (inSet(tag, kSpecial)) {
            bits |= kSpecialBit;
        }
        table.bits[id] = bits;
    }
    return table;
}

constexpr ScopeBitTable kScopeBits = makeScopeBits();

uint8_t scopeBitsOf(const OpenElement &element) {
    if (element.ns == DOM_NAMESPACE_HTML) {
        return kScopeBits.bits[static_cast<size_t>(element.id)];
    }
    uint8_t bits = 0;
    // Foreign elements are not in the table, so their bits are worked out by asking about each
    // scope in turn.
    for (size_t scope = 0; scope < kScopeCount; ++scope) {
        if (isBoundary(element, static_cast<Scope>(scope))) {
            bits |= static_cast<uint8_t>(1u << scope);
        }
    }
    return isSpecial(element) ? static_cast<uint8_t>(bits | kSpecialBit) : bits;
}

} // namespace

// Requires the entry below to be linked already, since its boundaries are inherited. With a table
// at index 2 and a tr at index 3, the table stores 3 as its own table boundary and the tr copies
// that 3.
void OpenElements::link(size_t index) {
    Entry &entry = items_[index];
    const uint32_t self = static_cast<uint32_t>(index) + 1;
    const uint8_t bits = scopeBitsOf(entry.element);
    if (index > 0) {
        const Entry &below = items_[index - 1];
        for (size_t scope = 0; scope < kScopeCount; ++scope) {
            entry.boundary[scope] = (bits >> scope) & 1u ? self : below.boundary[scope];
        }
        entry.special = (bits & kSpecialBit) != 0 ? self : below.special;
    } else {
        // The bottom entry has nothing to inherit; 0 means no boundary, and every real position is
        // at least 1, so comparisons against it succeed.
        for (size_t scope = 0; scope < kScopeCount; ++scope) {
            entry.boundary[scope] = (bits >> scope) & 1u ? self : 0;
        }
        entry.special = (bits & kSpecialBit) != 0 ? self : 0;
    }
    entry.key = keyOf(entry.element);
    // Without a key belowSameKey is left as it was, which is harmless because unlink checks the
    // key before reading it.
    if (entry.key != kNoKey) {
        entry.belowSameKey = topKey_[entry.key];
        topKey_[entry.key] = self;
    }
    if (entry.element.node != nullptr) {
        entry.element.node->nodeFlags |= kOpenElementFlag;
    }
}

// Valid only for the topmost entry still linked: restoring topKey_ from belowSameKey while a
// higher entry of the same key was linked would drop that one from the chain.
void OpenElements::unlink(size_t index) {
    const Entry &entry = items_[index];
    if (entry.key != kNoKey) {
        topKey_[entry.key] = entry.belowSameKey;
    }
    if (entry.element.node != nullptr) {
        entry.element.node->nodeFlags &= static_cast<uint8_t>(~kOpenElementFlag);
    }
}

void OpenElements::unwindFrom(size_t index) {
    // Counts down with the decrement inside the test, so an index of 0 works with an unsigned
    // counter. The size is unchanged; callers truncate or relink afterwards.
    for (size_t at = items_.size(); at-- > index;) {
        unlink(at);
    }
}

void OpenElements::relinkFrom(size_t index) {
    for (size_t at = index; at < items_.size(); ++at) {
        link(at);
    }
}

OpenElement OpenElements::pop() {
    const OpenElement element = items_[items_.size() - 1].element;
    unlink(items_.size() - 1);
    items_.truncate(items_.size() - 1);
    return element;
}

void OpenElements::removeAt(size_t index) {
    // The entry itself is unwound along with those above it. Removing index 2 of 5 unlinks 4, 3
    // and 2, moves two entries down and links 2 and 3 again at their new positions.
    unwindFrom(index);
    memmove(static_cast<void *>(items_.data() + index), items_.data() + index + 1,
            (items_.size() - index - 1) * sizeof(Entry));
    items_.truncate(items_.size() - 1);
    relinkFrom(index);
}

bool OpenElements::insertAt(size_t index, const OpenElement &element) {
    // Grows once just to secure the memory, so a failure returns before any link has been touched.
    if (items_.grow() == nullptr) {
        return false;
    }
    // Gives the new slot back because its fields are unset and unwindFrom would read them. The
    // second grow cannot fail, as the capacity is now there.
    items_.truncate(items_.size() - 1);
    unwindFrom(index);
    items_.grow();
    memmove(static_cast<void *>(items_.data() + index + 1), items_.data() + index,
            (items_.size() - index - 1) * sizeof(Entry));
    items_[index] = Entry{element, kNoKey, 0, {}, 0};
    relinkFrom(index);
    return true;
}

void OpenElements::replaceAt(size_t index, const OpenElement &element) {
    // Must precede the assignment: unlinking needs the old element's key and node to restore the
    // chain and clear the flag.
    unwindFrom(index);
    items_[index].element = element;
    relinkFrom(index);
}

ptrdiff_t OpenElements::indexOf(const DomNodeRecord *node, size_t reach) const {
    // The flag test spares a node that is not open the search.
    if (!contains(node)) {
        return -1;
    }
    // With 10 entries and a reach of 3 the search covers indexes 9, 8 and 7.
    const size_t lowest = items_.size() > reach ? items_.size() - reach : 0;
    for (size_t index = items_.size(); index-- > lowest;) {
        if (items_[index].element.node == node) {
            return static_cast<ptrdiff_t>(index);
        }
    }
    return -1;
}

bool OpenElements::hasInScope(TagId id, Scope scope) const {
    const uint32_t topmostOne = topKey_[static_cast<size_t>(id)];
    // Equality counts as in scope, so a table that is itself the nearest table boundary is still
    // found.
    return topmostOne != 0 && topmostOne >= nearestBoundary(scope);
}

bool OpenElements::hasNodeInScope(const DomNodeRecord *node, Scope scope) const {
    const ptrdiff_t index = indexOf(node);
    return index >= 0 && static_cast<uint32_t>(index) + 1 >= nearestBoundary(scope);
}

bool OpenElements::hasAnyInScope(uint16_t set, Scope scope) const {
    const uint32_t boundary = nearestBoundary(scope);
    // The cost follows the number of tag ids, not the depth of the stack.
    for (size_t id = 1; id < kTagIdCount; ++id) {
        if (inSet(static_cast<TagId>(id), set) && topKey_[id] != 0 && topKey_[id] >= boundary) {
            return true;
        }
    }
    return false;
}

ptrdiff_t OpenElements::closableByEndTag(TagId id, std::string_view name) const {
    if (items_.empty()) {
        return -1;
    }
    const uint32_t special = items_[items_.size() - 1].special;
    if (id != TagId::kUnknown) {
        const uint32_t topmostOne = topKey_[static_cast<size_t>(id)];
        // With a special div at position 3 and a span at 4, the span can be closed; a b at
        // position 2 cannot, because the div lies above it.
        return topmostOne != 0 && topmostOne >= special ? static_cast<ptrdiff_t>(topmostOne) - 1
                                                        : -1;
    }
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // Follows the bucket's chain downwards and gives up once it passes below the nearest special
    // element. The name comparison sorts out hash collisions.
    for (uint32_t at = topKey_[kTagIdCount + hash % kNameBuckets]; at != 0 && at >= special;
         at = items_[at - 1].belowSameKey) {
        const OpenElement &element = items_[at - 1].element;
        if (element.id == TagId::kUnknown && element.node != nullptr &&
            name == element.node->nodeName) {
            return static_cast<ptrdiff_t>(at) - 1;
        }
    }
    return -1;
}

void OpenElements::clear() {
    // Unwinding first clears the flag on each node and returns the topKey_ slots to 0; dropping
    // the entries alone would leave both stale.
    unwindFrom(0);
    items_.clear();
}

} // namespace torv::html5
