// Small pieces shared by the XML and HTML tree builders. Each builder's record is allocated
// together with hidden working state right behind it: a node arena from which the builder takes
// every node it makes (carving records from shared blocks is much cheaper than one allocation per
// node, and the nodes stay free to be destroyed or moved on their own), and the indexes that keep
// attributes and end tags in constant time on any input. The indexes describe the tree only while
// the builder alone changes it: they are let go at the start and at the end of every parse.
#pragma once

#include "../dom/attribute_set.h"
#include "../dom/node_arena.h"
#include "../dom/node_storage.h"
#include "attribute_index.h"
#include "open_elements.h"

#include <cstdlib>
#include <cstring>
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

// The node constructors of the tree, taking their records from the arena.
inline DomNodeRecord *newDocument(NodeArena *arena) {
    return dom::newCarvedNodeRecord(arena, DOM_NODE_TYPE_DOCUMENT, dom::FixedName::kDocument,
                                    "#document", sizeof "#document", nullptr, 0);
}

// The fixed name of text and comment nodes.
inline dom::FixedName fixedNameOf(int32_t nodeType) {
    return nodeType == DOM_NODE_TYPE_TEXT ? dom::FixedName::kText : dom::FixedName::kComment;
}

// Makes sure a document exists, so that events fed to a parser that was never started by a
// parse (a caller driving _torvParseChunk itself) still build a tree. Null when memory is short.
inline DomNodeRecord *ensureDocument(DomNodeRecord *&document, NodeArena *arena) {
    if (document == nullptr) {
        document = newDocument(arena);
    }
    return document;
}

// The common case of the append functions below: a current node to go under and room in the
// arena for strings of `size` bytes, so the node is carved and linked without further calls.
inline bool carvesInPlace(const NodeArena *arena, const DomNodeRecord *current, size_t size) {
    return current != nullptr && size <= dom::kLongestSlabString && dom::arenaHasRoom(arena, size);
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

// Appends a text or comment node (nodeType) with a copy of text, whose size with its NUL is
// given, as appendNode would. Out of line: the general path, with its calls.
TORV_COLD_PATH inline void appendValueNodeInGeneral(DomNodeRecord *&document, NodeArena *arena,
                                                    DomNodeRecord *current, int32_t nodeType,
                                                    const char *text, size_t size) {
    const dom::FixedName fixed = fixedNameOf(nodeType);
    const char *name = fixed == dom::FixedName::kText ? "#text" : "#comment";
    appendNode(
        document, arena, current,
        dom::newCarvedNodeRecord(arena, nodeType, fixed, name, strlen(name) + 1, text, size));
}

// Appends a text or comment node (nodeType) with a copy of text under the insertion point. Its
// common case, a current node and room in the arena, makes no call after measuring the text,
// so that the handlers keep few registers.
inline void appendValueNode(DomNodeRecord *&document, NodeArena *arena, DomNodeRecord *current,
                            int32_t nodeType, const char *text) {
    const size_t size = strlen(text) + 1;
    if (carvesInPlace(arena, current, size)) {
        dom::linkAsLastChild(current, dom::carveNodeRecord(arena, nodeType, fixedNameOf(nodeType),
                                                           nullptr, 0, text, size));
        return;
    }
    appendValueNodeInGeneral(document, arena, current, nodeType, text, size);
}

// appendElement's general path, with its calls: name's size with its NUL is given.
TORV_COLD_PATH inline DomNodeRecord *appendElementInGeneral(DomNodeRecord *&document,
                                                            NodeArena *arena,
                                                            DomNodeRecord *current,
                                                            const char *name, size_t size) {
    DomNodeRecord *element = dom::newCarvedNodeRecord(
        arena, DOM_NODE_TYPE_ELEMENT, dom::FixedName::kNone, name, size, nullptr, 0);
    return appendNode(document, arena, current, element) != nullptr ? element : nullptr;
}

// Appends a new element named name under the insertion point, as appendNode would; null when it
// could not be made or placed. Its common case makes no call after measuring the name.
inline DomNodeRecord *appendElement(DomNodeRecord *&document, NodeArena *arena,
                                    DomNodeRecord *current, const char *name) {
    const size_t size = strlen(name) + 1;
    if (carvesInPlace(arena, current, size)) {
        DomNodeRecord *element = dom::carveNodeRecord(
            arena, DOM_NODE_TYPE_ELEMENT, dom::FixedName::kNone, name, size, nullptr, 0);
        dom::linkAsLastChild(current, element);
        return element;
    }
    return appendElementInGeneral(document, arena, current, name, size);
}

// Replaces the previous parse's tree by a fresh document.
inline void restartDocument(DomNodeRecord *&document, NodeArena *arena) {
    dom::releaseDocument(arena, document, true);
    document = newDocument(arena);
}

} // namespace torv::builder
