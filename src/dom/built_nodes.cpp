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

bool isLong(std::string_view run) {
    return slabBytesOfRun(run) > kLongestSlabString;
}

// The bytes a run takes in the slab: none for a long one.
size_t inSlab(std::string_view run) {
    return isLong(run) ? 0 : slabBytesOfRun(run);
}

// Room for a record and stringBytes of strings (at most kLargestCarvedStrings) in the arena.
bool makeRoom(NodeArena *arena, size_t stringBytes) {
    return arenaHasRoom(arena, stringBytes) || makeArenaRoom(arena, stringBytes);
}

// Stores the run in *field: a long copy made before, or a copy placed in the slab.
void store(NodeArena *arena, char **field, std::string_view run, char *longCopyMade) {
    if (longCopyMade != nullptr) {
        *field = longCopyMade;
        return;
    }
    char *strings = carveStrings(arena, slabBytesOfRun(run));
    placeRun(field, run, &strings);
}

} // namespace

DomNodeRecord *buildElementInGeneral(NodeArena *arena, std::string_view name) {
    if (!makeRoom(arena, inSlab(name))) {
        return nullptr;
    }
    char *copy = nullptr;
    if (isLong(name) && (copy = longCopy(arena, name)) == nullptr) {
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ELEMENT);
    store(arena, &node->nodeName, name, copy);
    return node;
}

DomNodeRecord *buildValueNodeInGeneral(NodeArena *arena, int32_t nodeType, std::string_view value) {
    if (!makeRoom(arena, value.empty() ? 0 : inSlab(value))) {
        return nullptr;
    }
    char *copy = nullptr;
    if (isLong(value) && (copy = longCopy(arena, value)) == nullptr) {
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, nodeType);
    giveFixedName(arena, node, nodeType);
    if (value.empty()) {
        node->nodeValue = emptyStringIn(arena->slab);
    } else {
        store(arena, &node->nodeValue, value, copy);
    }
    return node;
}

DomNodeRecord *buildAttributeInGeneral(NodeArena *arena, std::string_view name,
                                       std::string_view value) {
    if (!makeRoom(arena, inSlab(name) + (value.empty() ? 0 : inSlab(value)))) {
        return nullptr;
    }
    char *nameCopy = nullptr;
    if (isLong(name) && (nameCopy = longCopy(arena, name)) == nullptr) {
        return nullptr;
    }
    char *valueCopy = nullptr;
    if (isLong(value) && (valueCopy = longCopy(arena, value)) == nullptr) {
        if (nameCopy != nullptr) {
            dropNewestLongString(arena);
        }
        return nullptr;
    }
    DomNodeRecord *node = carveBare(arena, DOM_NODE_TYPE_ATTRIBUTE);
    store(arena, &node->nodeName, name, nameCopy);
    if (value.empty()) {
        node->nodeValue = emptyStringIn(arena->slab);
    } else {
        store(arena, &node->nodeValue, value, valueCopy);
    }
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
