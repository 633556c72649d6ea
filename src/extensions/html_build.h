// What the HTML builder does with each event and at the end of each tag, for its handlers and
// hook and for the scan that builds as it reads (builder_scan.h). Names, values and texts come as
// runs of bytes with their lengths and no zero byte in them, which the nodes copy or, in place,
// point at (built_nodes.h). The builder's current node is kept here while events arrive and goes
// back to its record with commit().
#pragma once

#include "../dom/names.h"
#include "builder_support.h"

#include <string_view>
#include <torv/parser.h>

namespace torv::builder {

namespace html {

inline bool listHolds(const char *const *names, std::string_view name) {
    for (; *names != nullptr; ++names) {
        if (dom::namesEqual(*names, name)) {
            return true;
        }
    }
    return false;
}

// The entry of autocloseElements that name could equal, told by its first letters, so that the
// name is compared with one entry at most; null when none could.
inline const char *autocloseCandidate(std::string_view name) {
    using dom::foldAsciiCase;
    if (name.empty()) {
        return nullptr;
    }
    switch (foldAsciiCase(static_cast<unsigned char>(name[0]))) {
        case 'b':
            return "br";
        case 'd':
            return "dd";
        case 'h':
            return "hr";
        case 'i':
            return name.size() > 1 && foldAsciiCase(static_cast<unsigned char>(name[1])) == 'm'
                       ? "img"
                       : "input";
        case 'l':
            return name.size() == 2 ? "li" : "link";
        case 'm':
            return "meta";
        case 'p':
            return "p";
        case 'w':
            return "wbr";
        default:
            return nullptr;
    }
}

inline bool isAutocloseName(std::string_view name) {
    const char *candidate = autocloseCandidate(name);
    return candidate != nullptr && dom::namesEqual(candidate, name);
}

inline bool isBlankText(std::string_view text) {
    for (const char byte : text) {
        if (byte != '\t' && byte != '\n' && byte != '\r' && byte != ' ') {
            return false;
        }
    }
    return true;
}

inline constexpr uint32_t kPendingAttributeFlags =
    TORV_FLAG_ATTR_NAME | TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED;

} // namespace html

struct HtmlBuild {
    HtmlBuilderRecord *record;
    BuilderState *state;
    DomNodeRecord *current;

    // The builder's hook acts at the end of every tag before the dispatcher (endOfTag).
    static constexpr bool kHasEndOfTagHook = true;

    static HtmlBuild of(HtmlBuilderRecord *record) {
        return HtmlBuild{record, stateOf(record), record->current};
    }

    void commit() const { record->current = current; }

    bool has(uint32_t option) const { return (record->options & option) != 0; }

    bool isRefusedByAllowList(std::string_view name) const {
        return has(TORV_HTML_ALLOWED_ONLY) && record->allowedElements != nullptr &&
               !html::listHolds(record->allowedElements, name);
    }

    // Leaves the current element for its parent, and goes on up past every element that an
    // earlier end tag marked closed.
    void leaveCurrent() {
        DomNodeRecord *node = current->parentNode;
        uint32_t steps = 1;
        while (node != nullptr && node->closed) {
            node = node->parentNode;
            ++steps;
        }
        current = node;
        attributeIndexAscended(&state->attributes, steps);
        openElementsLeftTo(&state->openElements, node);
    }

    // The three steps every attribute goes through, whether it comes from the dispatcher or from
    // the end-of-tag hook.
    TORV_INLINE_ALWAYS void attribute(dom::Run name, dom::Run value) {
        if (has(TORV_HTML_IGNORE_ELEMENTS)) {
            return;
        }
        if (record->skipNextAttribute) {
            record->skipNextAttribute = 0;
            return;
        }
        if (current != nullptr) {
            setIndexedAttribute(&state->attributes, &state->arena, current, name, value);
        }
    }

    // Returns the new element's name, or null when none was made.
    TORV_INLINE_ALWAYS const char *elementBegin(dom::Run name) {
        if (has(TORV_HTML_IGNORE_ELEMENTS)) {
            return nullptr;
        }
        DomNodeRecord *element = appendElement(record->document, &state->arena, current, name);
        if (element == nullptr) {
            return nullptr;
        }
        element->escaped = isRefusedByAllowList(name.bytes()) ? 1 : 0;
        element->autoclose = html::isAutocloseName(name.bytes()) ? 1 : 0;
        current = element;
        attributeIndexDescended(&state->attributes, element->parentNode);
        openElementEntered(&state->openElements, element);
        return element->nodeName;
    }

    TORV_INLINE_ALWAYS void elementEnd(std::string_view name) {
        if (has(TORV_HTML_IGNORE_ELEMENTS) || current == nullptr) {
            return;
        }
        // The document node is no open element, whatever an end tag spells: </#document> names
        // none and is dropped.
        if (current->nodeType == DOM_NODE_TYPE_DOCUMENT) {
            return;
        }
        if (current->nodeName != nullptr && dom::namesEqual(current->nodeName, name)) {
            leaveCurrent();
            return;
        }
        markOuterClosed(name);
    }

    // An end tag for an outer element: mark it, and leave it once the inner ones are done.
    TORV_COLD_PATH void markOuterClosed(std::string_view name) {
        DomNodeRecord *open = nearestOpenAncestor(&state->openElements, current, name);
        if (open != nullptr && open->nodeType != DOM_NODE_TYPE_DOCUMENT) {
            open->closed = 1;
            open->autoclose = 0;
        }
    }

    TORV_INLINE_ALWAYS void text(dom::Run text) {
        if (has(TORV_HTML_IGNORE_TEXT) ||
            (has(TORV_HTML_IGNORE_BLANK_TEXT) && html::isBlankText(text.bytes()))) {
            return;
        }
        appendValueNode(record->document, &state->arena, current, DOM_NODE_TYPE_TEXT, text);
    }

    TORV_INLINE_ALWAYS void comment(dom::Run text) {
        if (has(TORV_HTML_IGNORE_COMMENTS)) {
            return;
        }
        appendValueNode(record->document, &state->arena, current, DOM_NODE_TYPE_COMMENT, text);
    }

    // Whether the hook acts at a transition: at the ">" that ends a tag or a comment.
    static bool isEndOfTag(uint32_t oldFlags, uint32_t newFlags) {
        return (oldFlags & TORV_FLAG_MARKUP) != 0 && (newFlags & TORV_FLAG_CONTENT) != 0;
    }

    // The hook's steps at the end of a tag, before the dispatcher sees the transition: the
    // attribute still pending lands on the element the tag belongs to, the skip mark is set for
    // the dispatcher's second delivery of it, and finished elements are left. text is what the
    // transition collected (empty when nothing), lastAttributeName the dispatcher's saved name.
    TORV_INLINE_ALWAYS void endOfTag(uint32_t oldFlags, dom::Run text, dom::Run lastAttributeName) {
        if ((oldFlags & html::kPendingAttributeFlags) != 0 || record->skipNextAttribute != 0) {
            settle(oldFlags, text, lastAttributeName);
        }
        if (current != nullptr && (current->autoclose || current->closed)) {
            leaveCurrent();
        }
    }

    // After the dispatcher: the mark must not drop an attribute of a later tag.
    TORV_INLINE_ALWAYS void afterEndOfTag() { record->skipNextAttribute = 0; }

  private:
    TORV_COLD_PATH void settle(uint32_t oldFlags, dom::Run text, dom::Run lastAttributeName) {
        if ((oldFlags & TORV_FLAG_ATTR_NAME) != 0) {
            // Written right before the slash of a self-closing tag, the name still carries it.
            if ((oldFlags & TORV_FLAG_SLASH) != 0 && !text.bytes().empty() &&
                text.bytes().back() == '/') {
                text = text.withoutLastByte();
            }
            if (!text.bytes().empty()) {
                attribute(text, {});
            }
            record->skipNextAttribute = 1;
        } else if ((oldFlags & (TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED)) != 0) {
            attribute(lastAttributeName, text);
            record->skipNextAttribute = 1;
        }
    }
};

} // namespace torv::builder
