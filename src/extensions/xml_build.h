// What the XML builder does with each event, for its handlers and for the scan that builds as it
// reads (builder_scan.h). Names, values and texts come as runs of bytes with their lengths and no
// zero byte in them, which the nodes copy or, in place, point at (built_nodes.h). The builder's
// current node is kept here while events arrive and goes back to its record with commit().
#pragma once

#include "builder_support.h"

#include <string_view>
#include <torv/parser.h>

namespace torv::builder {

struct XmlBuild {
    XmlBuilderRecord *record;
    BuilderState *state;
    DomNodeRecord *current;

    // The builder has no end-of-tag hook of its own.
    static constexpr bool kHasEndOfTagHook = false;

    static XmlBuild of(XmlBuilderRecord *record) {
        return XmlBuild{record, stateOf(record), record->current};
    }

    void commit() const { record->current = current; }

    // Names beginning with "?", the declaration and processing instructions, make no element.
    static bool isInstruction(std::string_view name) { return !name.empty() && name[0] == '?'; }

    bool has(uint32_t option) const { return (state->xmlOptions & option) != 0; }

    // Returns the new element's name, or null when none was made.
    TORV_INLINE_ALWAYS const char *elementBegin(dom::Run name) {
        state->inInstruction = isInstruction(name.bytes());
        if (state->inInstruction) {
            return nullptr;
        }
        DomNodeRecord *element = appendElement(record->document, &state->arena, current, name);
        if (element == nullptr) {
            return nullptr;
        }
        current = element;
        attributeIndexDescended(&state->attributes, element->parentNode);
        return element->nodeName;
    }

    // Whatever name the end tag spells, the current node's parent becomes current.
    TORV_INLINE_ALWAYS void elementEnd(std::string_view name) {
        state->inInstruction = false;
        if (isInstruction(name) || current == nullptr) {
            return;
        }
        current = current->parentNode;
        attributeIndexAscended(&state->attributes, 1);
    }

    // An instruction's words are set on no node.
    TORV_INLINE_ALWAYS void attribute(dom::Run name, dom::Run value) {
        if (current == nullptr || state->inInstruction) {
            return;
        }
        setIndexedAttribute(&state->attributes, &state->arena, current, name, value);
    }

    TORV_INLINE_ALWAYS void text(dom::Run text) {
        state->inInstruction = false;
        if (text.bytes().empty() && has(TORV_XML_IGNORE_EMPTY_TEXT)) {
            return;
        }
        appendValueNode(record->document, &state->arena, current, DOM_NODE_TYPE_TEXT, text);
    }

    TORV_INLINE_ALWAYS void comment(dom::Run text) {
        state->inInstruction = false;
        appendValueNode(record->document, &state->arena, current, DOM_NODE_TYPE_COMMENT, text);
    }
};

} // namespace torv::builder
