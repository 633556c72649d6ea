// Small pieces shared by the XML and HTML tree builders. Each builder's record is allocated
// together with a node arena right behind it, from which the builder takes every node it makes:
// carving records from shared blocks is much cheaper than one allocation per node, and the nodes
// stay free to be destroyed or moved on their own.
#pragma once

#include "../dom/attribute_set.h"
#include "../dom/node_arena.h"
#include "../dom/node_storage.h"

#include <cstdlib>
#include <cstring>
#include <torv/dom.h>

// Marks a function that must not be inlined into a hot caller.
#if defined(__GNUC__)
#define TORV_COLD_PATH __attribute__((noinline))
#else
#define TORV_COLD_PATH
#endif

namespace torv::builder {

using dom::NodeArena;

// A builder record followed by its arena, in one zeroed block.
template <typename Record>
struct RecordWithArena {
    Record record; // first, so the record's address is the block's
    NodeArena arena;
};

template <typename Record>
Record *newRecordWithArena() {
    auto *block =
        static_cast<RecordWithArena<Record> *>(calloc(1, sizeof(RecordWithArena<Record>)));
    return block != nullptr ? &block->record : nullptr;
}

template <typename Record>
NodeArena *arenaOf(Record *record) {
    return &reinterpret_cast<RecordWithArena<Record> *>(record)->arena;
}

// Releases the record and lets go of its arena; nodes still alive keep their blocks.
template <typename Record>
void releaseRecordWithArena(Record *record) {
    dom::releaseArena(arenaOf(record));
    free(reinterpret_cast<RecordWithArena<Record> *>(record));
}

// The node constructors of the tree, taking their records from the arena.
inline DomNodeRecord *newDocument(NodeArena *arena) {
    return dom::newCarvedNodeRecord(arena, DOM_NODE_TYPE_DOCUMENT, dom::FixedName::kDocument,
                                    "#document", sizeof "#document", nullptr, 0);
}

inline DomNodeRecord *newElement(NodeArena *arena, const char *name) {
    return dom::newCarvedNodeRecord(arena, DOM_NODE_TYPE_ELEMENT, dom::FixedName::kNone, name,
                                    strlen(name) + 1, nullptr, 0);
}

inline DomNodeRecord *newText(NodeArena *arena, const char *text) {
    return dom::newCarvedNodeRecord(arena, DOM_NODE_TYPE_TEXT, dom::FixedName::kText, "#text",
                                    sizeof "#text", text, strlen(text) + 1);
}

inline DomNodeRecord *newComment(NodeArena *arena, const char *text) {
    return dom::newCarvedNodeRecord(arena, DOM_NODE_TYPE_COMMENT, dom::FixedName::kComment,
                                    "#comment", sizeof "#comment", text, strlen(text) + 1);
}

// Makes sure a document exists, so that events fed to a parser that was never started by a
// parse (a caller driving _torvParseChunk itself) still build a tree. Null when memory is short.
inline DomNodeRecord *ensureDocument(DomNodeRecord *&document, NodeArena *arena) {
    if (document == nullptr) {
        document = newDocument(arena);
    }
    return document;
}

// Appends a freshly made node under the insertion point and reports whether it was added. A
// node that could not be made (null) is not added; one with nowhere to go (no document could be
// made) is destroyed, so nothing leaks.
inline bool appendNode(DomNodeRecord *&document, NodeArena *arena, DomNodeRecord *current,
                       DomNodeRecord *node) {
    if (node == nullptr) {
        return false;
    }
    DomNodeRecord *parent = current != nullptr ? current : ensureDocument(document, arena);
    if (parent == nullptr) {
        domNodeDestroy(node);
        return false;
    }
    domNodeAppendChild(parent, node);
    return true;
}

// Replaces the previous parse's tree by a fresh document.
inline void restartDocument(DomNodeRecord *&document, NodeArena *arena) {
    domDocumentDestroy(document);
    document = newDocument(arena);
}

} // namespace torv::builder
