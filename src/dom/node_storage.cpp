// Node records with their strings in one block where the allocator reports block sizes.
#include "node_storage.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && __has_include(<malloc.h>)
#include <malloc.h>
#define TORV_KNOWS_BLOCK_SIZE 1
#else
#define TORV_KNOWS_BLOCK_SIZE 0
#endif

namespace torv::dom {
namespace {

// Only strings ending within this many bytes behind the record share its block. A string further
// away is then known to have its own block without asking the allocator, which also keeps records
// that a caller laid out itself (on the stack, say) from ever being asked about.
constexpr size_t kMaxSharedBytes = 64 * 1024;

// The bytes behind the record that belong to its block, asked of the allocator once, when a
// string near enough to be one of them is looked at.
class BlockTail {
  public:
    explicit BlockTail(const DomNodeRecord *node)
        : start_(reinterpret_cast<uintptr_t>(node + 1)), node_(node) {}

    bool holds(const char *string) {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(string) - start_;
        if (offset >= kMaxSharedBytes) {
            return false;
        }
        return offset < size();
    }

  private:
    size_t size() {
#if TORV_KNOWS_BLOCK_SIZE
        if (size_ == kUnknown) {
            size_ = malloc_usable_size(const_cast<DomNodeRecord *>(node_)) - sizeof(DomNodeRecord);
        }
        return size_;
#else
        return 0;
#endif
    }

    static constexpr size_t kUnknown = SIZE_MAX;
    uintptr_t start_;
    const DomNodeRecord *node_;
    size_t size_ = kUnknown;
};

// Bytes to reserve behind the record for a string of `size` bytes (NUL included) when `used`
// are taken already; 0 when it gets a block of its own.
size_t sharedBytesFor(size_t size, size_t used) {
    if (!TORV_KNOWS_BLOCK_SIZE || size == 0 || size > kMaxSharedBytes - used) {
        return 0;
    }
    return size;
}

size_t sizeWithNul(const char *text) {
    return text != nullptr ? strlen(text) + 1 : 0;
}

// Stores a copy of text: at *tail when room was reserved there, else in a block of its own.
// False when that block cannot be allocated.
bool storeCopy(char **field, const char *text, size_t size, size_t reserved, char **tail) {
    if (text == nullptr) {
        return true;
    }
    if (reserved > 0) {
        memcpy(*tail, text, size);
        *field = *tail;
        *tail += size;
        return true;
    }
    *field = static_cast<char *>(malloc(size));
    if (*field == nullptr) {
        return false;
    }
    memcpy(*field, text, size);
    return true;
}

} // namespace

DomNodeRecord *newNodeRecord(int32_t nodeType, const char *name, const char *value) {
    const size_t nameSize = sizeWithNul(name);
    const size_t valueSize = sizeWithNul(value);
    const size_t nameShared = sharedBytesFor(nameSize, 0);
    const size_t valueShared = sharedBytesFor(valueSize, nameShared);
    auto *node =
        static_cast<DomNodeRecord *>(malloc(sizeof(DomNodeRecord) + nameShared + valueShared));
    if (node == nullptr) {
        return nullptr;
    }
    memset(node, 0, sizeof *node);
    node->nodeType = nodeType;
    char *tail = reinterpret_cast<char *>(node + 1);
    if (!storeCopy(&node->nodeName, name, nameSize, nameShared, &tail) ||
        !storeCopy(&node->nodeValue, value, valueSize, valueShared, &tail)) {
        releaseNodeRecord(node);
        return nullptr;
    }
    return node;
}

void releaseNodeString(const DomNodeRecord *node, char *string) {
    if (string != nullptr && !BlockTail(node).holds(string)) {
        free(string);
    }
}

void releaseNodeRecord(DomNodeRecord *node) {
    BlockTail tail(node);
    if (node->nodeName != nullptr && !tail.holds(node->nodeName)) {
        free(node->nodeName);
    }
    if (node->nodeValue != nullptr && !tail.holds(node->nodeValue)) {
        free(node->nodeValue);
    }
    free(node);
}

} // namespace torv::dom
