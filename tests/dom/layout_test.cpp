// The public records are an ABI: field order and widths are fixed.
#include <cstddef>
#include <gtest/gtest.h>
#include <torv/dom.h>
#include <type_traits>

namespace {

// The conditions are checked while compiling, so a changed layout stops the build; the test body
// only reports success at run time.
TEST(DomLayout, NodeRecordFieldOrderAndWidths) {
    static_assert(std::is_same_v<decltype(DomNodeRecord::nodeType), int32_t>);
    static_assert(std::is_same_v<decltype(DomNodeRecord::autoclose), uint8_t>);
    static_assert(std::is_same_v<decltype(DomNodeRecord::closed), uint8_t>);
    static_assert(std::is_same_v<decltype(DomNodeRecord::escaped), uint8_t>);
    static_assert(offsetof(DomNodeRecord, nodeType) == 0);
    // The pointer fields are compared by order alone, because their exact offsets depend on the
    // pointer size of the platform.
    static_assert(offsetof(DomNodeRecord, nodeName) < offsetof(DomNodeRecord, nodeValue));
    static_assert(offsetof(DomNodeRecord, nodeValue) < offsetof(DomNodeRecord, attributes));
    static_assert(offsetof(DomNodeRecord, attributes) < offsetof(DomNodeRecord, parentNode));
    static_assert(offsetof(DomNodeRecord, parentNode) < offsetof(DomNodeRecord, firstChild));
    static_assert(offsetof(DomNodeRecord, firstChild) < offsetof(DomNodeRecord, lastChild));
    static_assert(offsetof(DomNodeRecord, lastChild) < offsetof(DomNodeRecord, previousSibling));
    static_assert(offsetof(DomNodeRecord, previousSibling) < offsetof(DomNodeRecord, nextSibling));
    static_assert(offsetof(DomNodeRecord, nextSibling) < offsetof(DomNodeRecord, autoclose));
    // The three marks are single bytes and must follow one another without a gap.
    static_assert(offsetof(DomNodeRecord, autoclose) + 1 == offsetof(DomNodeRecord, closed));
    static_assert(offsetof(DomNodeRecord, closed) + 1 == offsetof(DomNodeRecord, escaped));
    SUCCEED();
}

// The namespace and flag bytes of the standard HTML tree lie in what was padding: the specified
// fields keep their offsets and the record its size.
TEST(DomLayout, StandardTreeBytesLieInThePadding) {
    static_assert(std::is_same_v<decltype(DomNodeRecord::nodeNamespace), uint8_t>);
    static_assert(std::is_same_v<decltype(DomNodeRecord::nodeFlags), uint8_t>);
    // nodeType fills bytes 0 to 3, so these two take bytes 4 and 5. With pointers aligned to 8,
    // nodeName still starts at 8, and bytes 6 and 7 stay padding.
    static_assert(offsetof(DomNodeRecord, nodeNamespace) == sizeof(int32_t));
    static_assert(offsetof(DomNodeRecord, nodeFlags) == sizeof(int32_t) + 1);
    static_assert(offsetof(DomNodeRecord, nodeName) == alignof(char *));
    // The size is the end of escaped rounded up to pointer alignment, so nothing may follow that
    // field. With escaped at offset 74 and an alignment of 8, 75 + 7 = 82 is cut down to 80.
    static_assert(sizeof(DomNodeRecord) ==
                  ((offsetof(DomNodeRecord, escaped) + 1 + alignof(char *) - 1) & ~(alignof(char *) - 1)));
    SUCCEED();
}

// Both list records start with a pointer at offset 0; the remaining fields are fixed by order, and
// the entry count also by its width.
TEST(DomLayout, ListRecords) {
    static_assert(offsetof(DomNodeListRecord, firstItem) == 0);
    static_assert(offsetof(DomNodeListRecord, lastItem) > offsetof(DomNodeListRecord, firstItem));
    static_assert(offsetof(DomNodeListRecord, numEntries) > offsetof(DomNodeListRecord, lastItem));
    static_assert(std::is_same_v<decltype(DomNodeListRecord::numEntries), int32_t>);
    static_assert(offsetof(DomNodeListItem, node) == 0);
    static_assert(offsetof(DomNodeListItem, next) > offsetof(DomNodeListItem, node));
    SUCCEED();
}

} // namespace
