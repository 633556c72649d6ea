#include "named_references.h"

#include <cstring>

namespace torv::text {

namespace {

// Sorts as the generator sorted: by bytes, a name before the longer ones it starts.
int compareName(const NamedReferenceRecord &record, const char *name, size_t length) {
    const size_t common = record.nameLength < length ? record.nameLength : length;
    const int order = memcmp(kNamedReferenceBytes + record.offset, name, common);
    if (order != 0) {
        return order;
    }
    return static_cast<int>(record.nameLength) - static_cast<int>(length);
}

} // namespace

Replacement findNamedReference(const char *name, size_t length) {
    if (length == 0 || length > kLongestReferenceName) {
        return {nullptr, 0};
    }
    const auto first = static_cast<unsigned char>(name[0]);
    if (first < 'A' || first > 'z') {
        return {nullptr, 0};
    }
    // Every name starts with a letter; the bytes between 'Z' and 'a' start empty ranges.
    size_t low = kNamedReferenceStart[first - 'A'];
    size_t high = kNamedReferenceStart[first - 'A' + 1];
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const NamedReferenceRecord &record = kNamedReferences[middle];
        const int order = compareName(record, name, length);
        if (order == 0) {
            return {kNamedReferenceBytes + record.offset + record.nameLength, record.valueLength};
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return {nullptr, 0};
}

} // namespace torv::text
