// Node records in blocks of their own, with their constructor's strings behind them.
#include "node_storage.h"

#include <cstdlib>
#include <cstring>

namespace torv::dom {
namespace {

// Strings together longer than the header can count get blocks of their own.
constexpr size_t kMaxSharedBytes = UINT32_MAX;

// A copy in a block of its own; null for null text or when memory is short (*failed then set).
char *separateCopy(const char *text, size_t size, bool *failed) {
    if (text == nullptr) {
        return nullptr;
    }
    auto *copy = static_cast<char *>(malloc(size));
    if (copy == nullptr) {
        *failed = true;
        return nullptr;
    }
    return static_cast<char *>(memcpy(copy, text, size));
}

// Room for the header and for placing the record 8 past a multiple of 16, whatever the
// alignment malloc gives.
constexpr size_t kOwnSlack = sizeof(OwnHeader) + 15;

// Where the record goes in a block: the first place behind the header that lies 8 past a
// multiple of 16, so that it is never taken for a carved record.
size_t recordShift(uintptr_t block) {
    const uintptr_t afterHeader = block + sizeof(OwnHeader);
    return sizeof(OwnHeader) + ((24 - (afterHeader & 15)) & 15);
}

} // namespace

DomNodeRecord *newOwnNodeRecord(int32_t nodeType, const char *name, size_t nameSize,
                                const char *value, size_t valueSize) {
    const bool shared = nameSize <= kMaxSharedBytes && valueSize <= kMaxSharedBytes - nameSize;
    const size_t sharedBytes = shared ? nameSize + valueSize : 0;
    auto *block = static_cast<char *>(malloc(kOwnSlack + sizeof(DomNodeRecord) + sharedBytes));
    if (block == nullptr) {
        return nullptr;
    }
    const size_t shift = recordShift(reinterpret_cast<uintptr_t>(block));
    auto *node = reinterpret_cast<DomNodeRecord *>(block + shift);
    *ownHeaderOf(node) = {static_cast<uint32_t>(shift), static_cast<uint32_t>(sharedBytes)};
    clearRecord(node, nodeType);
    if (shared) {
        char *strings = reinterpret_cast<char *>(node + 1);
        placeString(&node->nodeName, name, nameSize, &strings);
        placeString(&node->nodeValue, value, valueSize, &strings);
        return node;
    }
    bool failed = false;
    node->nodeName = separateCopy(name, nameSize, &failed);
    node->nodeValue = separateCopy(value, valueSize, &failed);
    if (failed) {
        RecordReleaser().release(node);
        return nullptr;
    }
    return node;
}

DomNodeRecord *newCarvedNodeRecordWithLongString(NodeArena *arena, int32_t nodeType,
                                                 FixedName fixed, const char *name, size_t nameSize,
                                                 const char *value, size_t valueSize) {
    const bool ownName = fixed == FixedName::kNone;
    const size_t nameBytes = ownName ? slabBytesOf(nameSize) : 0;
    const size_t valueBytes = slabBytesOf(valueSize);
    if (!arenaHasRoom(arena, nameBytes + valueBytes) &&
        !makeArenaRoom(arena, nameBytes + valueBytes)) {
        return nullptr;
    }
    char *longName = nullptr;
    if (ownName && name != nullptr && nameBytes == 0) {
        longName = copyLongString(arena, name, nameSize);
        if (longName == nullptr) {
            return nullptr;
        }
    }
    char *longValue = nullptr;
    if (value != nullptr && valueBytes == 0) {
        longValue = copyLongString(arena, value, valueSize);
        if (longValue == nullptr) {
            if (longName != nullptr) {
                dropNewestLongString(arena);
            }
            return nullptr;
        }
    }
    DomNodeRecord *node =
        carveNodeRecord(arena, nodeType, fixed, longName != nullptr ? nullptr : name, nameBytes,
                        longValue != nullptr ? nullptr : value, valueBytes);
    if (longName != nullptr) {
        node->nodeName = longName;
    }
    if (longValue != nullptr) {
        node->nodeValue = longValue;
    }
    return node;
}

void RecordReleaser::flush() {
    if (pending_ > 0) {
        releaseSlabRecords(slab_, pending_);
    }
    slab_ = nullptr;
    pending_ = 0;
}

} // namespace torv::dom
