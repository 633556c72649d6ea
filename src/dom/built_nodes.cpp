// The general paths of the nodes a tree builder makes.
#include "built_nodes.h"

#include <cstring>

namespace torv::dom {
namespace {

// A copy of the run, terminated, in a block of its own that the arena's document keeps; null
// when memory is short.
char *longCopy(NodeArena *arena, std::string_view run) {
    char *copy = carveLongString(arena, run.size() + 1);
    if (copy != nullptr) {
        memcpy(copy, run.data(), run.size());
        copy[run.size()] = '\0';
    }
    return copy;
}

// A run copied into a block of its own.
bool isLong(Run run) {
    return slabBytesOf(run) > kLongestSlabString;
}

// The bytes a run takes in the slab: none for a long one.
size_t inSlab(Run run) {
    return isLong(run) ? 0 : slabBytesOf(run);
}

// Room for a record and stringBytes of strings (at most kLargestCarvedStrings) in the arena.
bool makeRoom(NodeArena *arena, size_t stringBytes) {
    return arenaHasRoom(arena, stringBytes) || makeArenaRoom(arena, stringBytes);
}

// Makes the long copy of a run that needs one; false when memory is short.
bool copyIfLong(NodeArena *arena, Run run, char **copy) {
    *copy = nullptr;
    return !isLong(run) || (*copy = longCopy(arena, run.bytes())) != nullptr;
}

// Stores the run in *field: a long copy made before, or as storeRun places it in the slab.
void store(NodeArena *arena, char **field, Run run, char *longCopyMade) {
    if (longCopyMade != nullptr) {
        *field = longCopyMade;
        return;
    }
    char *strings = carveRunRoom(arena, slabBytesOf(run));
    storeRun(field, run, arena->slab, &strings);
}

} // namespace

DomNodeRecord *buildElementInGeneral(NodeArena *arena, Run name) {
    char *copy = nullptr;
    if (!makeRoom(arena, inSlab(name)) || !copyIfLong(arena, name, &copy)) {
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ELEMENT);
    store(arena, &node->nodeName, name, copy);
    return node;
}

DomNodeRecord *buildValueNodeInGeneral(NodeArena *arena, int32_t nodeType, Run value) {
    char *copy = nullptr;
    if (!makeRoom(arena, inSlab(value)) || !copyIfLong(arena, value, &copy)) {
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, nodeType);
    giveFixedName(arena, node, nodeType);
    store(arena, &node->nodeValue, value, copy);
    return node;
}

DomNodeRecord *buildAttributeInGeneral(NodeArena *arena, Run name, Run value) {
    char *nameCopy = nullptr;
    if (!makeRoom(arena, inSlab(name) + inSlab(value)) || !copyIfLong(arena, name, &nameCopy)) {
        return nullptr;
    }
    char *valueCopy = nullptr;
    if (!copyIfLong(arena, value, &valueCopy)) {
        if (nameCopy != nullptr) {
            dropNewestLongString(arena);
        }
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ATTRIBUTE);
    store(arena, &node->nodeName, name, nameCopy);
    store(arena, &node->nodeValue, value, valueCopy);
    return node;
}

DomNodeRecord *buildDocument(NodeArena *arena) {
    if (!makeRoom(arena, 0)) {
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_DOCUMENT);
    node->nodeName = const_cast<char *>(fixedNameIn(arena->slab, FixedName::kDocument));
    tagBuilderDocument(node);
    return node;
}

} // namespace torv::dom
