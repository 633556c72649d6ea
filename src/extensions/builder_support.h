// Small pieces shared by the XML and HTML tree builders. Each builder's record is allocated
// together with hidden working state right behind it: a node arena from which the builder takes
// every node it makes (carving records from shared blocks is much cheaper than one allocation per
// node, and the nodes stay free to be destroyed or moved on their own), and the indexes that keep
// attributes and end tags in constant time on any input. The indexes describe the tree only while
// the builder alone changes it: they are let go at the start and at the end of every parse.
#pragma once

#include "../dom/attribute_set.h"
#include "../dom/built_nodes.h"
#include "../dom/node_arena.h"
#include "../dom/node_storage.h"
#include "../parser/inline_always.h"
#include "attribute_index.h"
#include "open_elements.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <torv/dom.h>
#include <torv/parser.h>

// Marks a function that must not be inlined into a hot caller.
#if defined(__GNUC__)
#define TORV_COLD_PATH __attribute__((noinline))
#else
#define TORV_COLD_PATH
#endif

namespace torv::builder {

using dom::NodeArena;

struct BuilderState {
    NodeArena arena;
    AttributeIndex attributes;
    OpenElements openElements; // the HTML builder's only
    // The XML builder's only: the tag being read makes no element (its name begins with "?"),
    // so the attributes that follow are its own and go nowhere.
    bool inInstruction;
    uint32_t xmlOptions; // the XML builder's TORV_XML_* option bits
    // The parser's own state rows, made when it indexed a rule table of its own while it used
    // the shared state table; null when it has none. Released with the builder.
    TorvStateRow *ownStateRows;
};

// A builder record followed by its state, in one zeroed block.
template <typename Record>
struct RecordWithState {
    Record record; // first, so the record's address is the block's
    BuilderState state;
};

template <typename Record>
Record *newRecordWithState() {
    auto *block =
        static_cast<RecordWithState<Record> *>(calloc(1, sizeof(RecordWithState<Record>)));
    return block != nullptr ? &block->record : nullptr;
}

template <typename Record>
BuilderState *stateOf(Record *record) {
    return &reinterpret_cast<RecordWithState<Record> *>(record)->state;
}

template <typename Record>
NodeArena *arenaOf(Record *record) {
    return &stateOf(record)->arena;
}

// Lets go of the indexes, which must not outlive the parse that built them.
inline void releaseIndexes(BuilderState *state) {
    releaseAttributeIndex(&state->attributes);
    releaseOpenElements(&state->openElements);
}

// Releases the record with its document; nodes that left the document keep their blocks.
template <typename Record>
void releaseRecordWithState(Record *record) {
    BuilderState *state = stateOf(record);
    releaseIndexes(state);
    dom::releaseDocument(&state->arena, record->document, false);
    free(state->ownStateRows);
    free(reinterpret_cast<RecordWithState<Record> *>(record));
}

// The document node, its record taken from the arena.
inline DomNodeRecord *newDocument(NodeArena *arena) {
    return dom::buildDocument(arena);
}

// Makes sure a document exists, so that events fed to a parser that was never started by a
// parse (a caller driving _torvParseChunk itself) still build a tree. Null when memory is short.
inline DomNodeRecord *ensureDocument(DomNodeRecord *&document, NodeArena *arena) {
    if (document == nullptr) {
        document = newDocument(arena);
    }
    return document;
}

// Appends a freshly made node under the insertion point and returns the node it went under. A
// node that could not be made (null) is not added; one with nowhere to go (no document could be
// made) is destroyed, so nothing leaks; both give null.
inline DomNodeRecord *appendNode(DomNodeRecord *&document, NodeArena *arena, DomNodeRecord *current,
                                 DomNodeRecord *node) {
    if (node == nullptr) {
        return nullptr;
    }
    DomNodeRecord *parent = current != nullptr ? current : ensureDocument(document, arena);
    if (parent == nullptr) {
        domNodeDestroy(node);
        return nullptr;
    }
    dom::linkAsLastChild(parent, node);
    return parent;
}

// Appends a node without a current node to go under, or with one but no room in the arena. Out
// of line: the general path, with its calls.
TORV_COLD_PATH inline DomNodeRecord *appendInGeneral(DomNodeRecord *&document, NodeArena *arena,
                                                     DomNodeRecord *current, int32_t nodeType,
                                                     dom::Run run) {
    DomNodeRecord *node = nodeType == DOM_NODE_TYPE_ELEMENT
                              ? dom::buildElement(arena, run)
                              : dom::buildValueNode(arena, nodeType, run);
    return appendNode(document, arena, current, node) != nullptr ? node : nullptr;
}

// Appends a text or comment node (nodeType) holding the run under the insertion point. Its
// common case, a current node and room in the arena, makes no call.
TORV_INLINE_ALWAYS void appendValueNode(DomNodeRecord *&document, NodeArena *arena,
                                        DomNodeRecord *current, int32_t nodeType, dom::Run text) {
    if (current != nullptr && dom::carvesAtOnce(arena, dom::slabBytesOf(text))) [[likely]] {
        dom::linkAsLastChild(current, dom::buildValueNode(arena, nodeType, text));
        return;
    }
    appendInGeneral(document, arena, current, nodeType, text);
}

// Appends a new element named by the run under the insertion point, as appendNode would; null
// when it could not be made or placed. Its common case makes no call.
TORV_INLINE_ALWAYS DomNodeRecord *appendElement(DomNodeRecord *&document, NodeArena *arena,
                                                DomNodeRecord *current, dom::Run name) {
    if (current != nullptr && dom::carvesAtOnce(arena, dom::slabBytesOf(name))) [[likely]] {
        DomNodeRecord *element = dom::buildElement(arena, name);
        dom::linkAsLastChild(current, element);
        return element;
    }
    return appendInGeneral(document, arena, current, DOM_NODE_TYPE_ELEMENT, name);
}

// Replaces the previous parse's tree by a fresh document.
inline void restartDocument(DomNodeRecord *&document, NodeArena *arena) {
    dom::releaseDocument(arena, document, true);
    document = newDocument(arena);
}

} // namespace torv::builder
