// The builder records are public: field order is fixed.
#include <cstddef>
#include <gtest/gtest.h>
#include <torv/parser.h>

namespace {

// Compile-time checks pin the order of the fields in both builder records, so a reordering stops
// the build before any test runs. Only document has an exact offset, zero in both; the other
// fields are compared by order, which leaves padding and field sizes free.
TEST(ExtensionLayout, BuilderRecordFieldOrder) {
    static_assert(offsetof(XmlBuilderRecord, document) == 0);
    static_assert(offsetof(XmlBuilderRecord, current) > offsetof(XmlBuilderRecord, document));
    static_assert(offsetof(HtmlBuilderRecord, document) == 0);
    static_assert(offsetof(HtmlBuilderRecord, current) > offsetof(HtmlBuilderRecord, document));
    static_assert(offsetof(HtmlBuilderRecord, skipNextAttribute) >
                  offsetof(HtmlBuilderRecord, current));
    static_assert(offsetof(HtmlBuilderRecord, options) >
                  offsetof(HtmlBuilderRecord, skipNextAttribute));
    static_assert(offsetof(HtmlBuilderRecord, allowedElements) >
                  offsetof(HtmlBuilderRecord, options));
    static_assert(offsetof(HtmlBuilderRecord, nextDivert) >
                  offsetof(HtmlBuilderRecord, allowedElements));
    // Reaching this line is enough, as nothing is left to check at run time.
    SUCCEED();
}

} // namespace
