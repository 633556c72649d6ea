// The stack of open elements and its scopes.
#include "open_elements.h"

#include <cstring>

namespace torv::html5 {
namespace {

bool isBoundary(const OpenElement &element, Scope scope) {
    if (element.ns == DOM_NAMESPACE_HTML) {
        switch (scope) {
            case Scope::kTable:
                return element.id == TagId::kHtml || element.id == TagId::kTable ||
                       element.id == TagId::kTemplate;
            case Scope::kSelect:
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
        return inSet(element.id, kScopeBoundary);
    }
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

namespace {

bool equalsIgnoringCase(const char *text, const char *lower) {
    for (; *lower != '\0'; ++text, ++lower) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
        if (c != *lower) {
            return false;
        }
    }
    return *text == '\0';
}

} // namespace

bool isHtmlIntegrationPoint(const OpenElement &element) {
    if (isSvgHtmlIntegrationPoint(element)) {
        return true;
    }
    if (element.ns != DOM_NAMESPACE_MATHML || element.id != TagId::kAnnotationXml ||
        element.node == nullptr) {
        return false;
    }
    for (const DomNodeRecord *attribute = element.node->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (attribute->nodeNamespace == DOM_NAMESPACE_NONE &&
            strcmp(attribute->nodeName, "encoding") == 0) {
            return equalsIgnoringCase(attribute->nodeValue, "text/html") ||
                   equalsIgnoringCase(attribute->nodeValue, "application/xhtml+xml");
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

bool OpenElements::push(const OpenElement &element) {
    if (!items_.push(element)) {
        return false;
    }
    counted(element, 1);
    return true;
}

OpenElement OpenElements::pop() {
    OpenElement element = items_.back();
    items_.truncate(items_.size() - 1);
    counted(element, -1);
    return element;
}

void OpenElements::removeAt(size_t index) {
    counted(items_[index], -1);
    memmove(static_cast<void *>(items_.data() + index), items_.data() + index + 1,
            (items_.size() - index - 1) * sizeof(OpenElement));
    items_.truncate(items_.size() - 1);
}

bool OpenElements::insertAt(size_t index, const OpenElement &element) {
    if (!items_.push(element)) {
        return false;
    }
    memmove(static_cast<void *>(items_.data() + index + 1), items_.data() + index,
            (items_.size() - index - 1) * sizeof(OpenElement));
    items_[index] = element;
    counted(element, 1);
    return true;
}

void OpenElements::replaceAt(size_t index, const OpenElement &element) {
    counted(items_[index], -1);
    items_[index] = element;
    counted(element, 1);
}

ptrdiff_t OpenElements::indexOf(const DomNodeRecord *node) const {
    for (size_t index = items_.size(); index-- > 0;) {
        if (items_[index].node == node) {
            return static_cast<ptrdiff_t>(index);
        }
    }
    return -1;
}

ptrdiff_t OpenElements::topmost(TagId id) const {
    if (!holds(id)) {
        return -1;
    }
    for (size_t index = items_.size(); index-- > 0;) {
        if (items_[index].is(id)) {
            return static_cast<ptrdiff_t>(index);
        }
    }
    return -1;
}

bool OpenElements::hasInScope(TagId id, Scope scope) const {
    if (!holds(id)) {
        return false;
    }
    for (size_t index = items_.size(); index-- > 0;) {
        const OpenElement &element = items_[index];
        if (element.is(id)) {
            return true;
        }
        if (isBoundary(element, scope)) {
            return false;
        }
    }
    return false;
}

bool OpenElements::hasNodeInScope(const DomNodeRecord *node, Scope scope) const {
    for (size_t index = items_.size(); index-- > 0;) {
        const OpenElement &element = items_[index];
        if (element.node == node) {
            return true;
        }
        if (isBoundary(element, scope)) {
            return false;
        }
    }
    return false;
}

bool OpenElements::hasAnyInScope(uint16_t set, Scope scope) const {
    for (size_t index = items_.size(); index-- > 0;) {
        const OpenElement &element = items_[index];
        if (element.inHtmlSet(set)) {
            return true;
        }
        if (isBoundary(element, scope)) {
            return false;
        }
    }
    return false;
}

void OpenElements::clear() {
    items_.clear();
    memset(counts_, 0, sizeof counts_);
}

} // namespace torv::html5
