// Node records with a header and their constructor's strings in one block.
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

} // namespace

DomNodeRecord *newNodeRecordElsewhere(int32_t nodeType, const char *name, size_t nameSize,
                                      const char *value, size_t valueSize, NodeArena *arena) {
    const bool shared = nameSize <= kMaxSharedBytes && valueSize <= kMaxSharedBytes - nameSize;
    const size_t sharedBytes = shared ? nameSize + valueSize : 0;
    const size_t size = sizeof(NodeHeader) + sizeof(DomNodeRecord) + sharedBytes;
    const size_t carvedSize = (size + 7) & ~size_t{7};
    uint32_t chunkOffset = 0;
    void *block = arena != nullptr && fitsArena(carvedSize)
                      ? carveFromArena(arena, carvedSize, &chunkOffset)
                      : malloc(size);
    if (block == nullptr) {
        return nullptr;
    }
    if (shared) {
        return fillNodeBlock(block, chunkOffset, nodeType, name, nameSize, value, valueSize);
    }
    DomNodeRecord *node = fillNodeBlock(block, chunkOffset, nodeType, nullptr, 0, nullptr, 0);
    bool failed = false;
    node->nodeName = separateCopy(name, nameSize, &failed);
    node->nodeValue = separateCopy(value, valueSize, &failed);
    if (failed) {
        RecordReleaser().release(node);
        return nullptr;
    }
    return node;
}

void RecordReleaser::flush() {
    if (pending_ > 0) {
        releaseChunkRecords(chunk_, pending_);
    }
    chunk_ = nullptr;
    pending_ = 0;
}

} // namespace torv::dom
