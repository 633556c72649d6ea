// The variant records are public: field order and widths are fixed.
#include <cstddef>
#include <gtest/gtest.h>
#include <torv/variant.h>
#include <type_traits>

namespace {

// Every check is a static_assert, so a changed field type or order stops this test from compiling
// instead of failing when it runs.
TEST(VariantLayout, RecordFieldOrderAndWidths) {
    static_assert(std::is_same_v<decltype(VariantRecord::floatValue), float>);
    static_assert(std::is_same_v<decltype(VariantRecord::doubleValue), double>);
    static_assert(std::is_same_v<decltype(VariantRecord::size), uint32_t>);
    static_assert(offsetof(VariantRecord, floatValue) == 0);
    // Only the first member has an exact offset. The later ones are compared by order, so the
    // checks do not depend on padding or pointer width.
    static_assert(offsetof(VariantRecord, doubleValue) > offsetof(VariantRecord, floatValue));
    static_assert(offsetof(VariantRecord, data) > offsetof(VariantRecord, doubleValue));
    static_assert(offsetof(VariantRecord, size) > offsetof(VariantRecord, data));
    static_assert(offsetof(DomElementSetterRecord, element) == 0);
    static_assert(offsetof(DomElementSetterRecord, name) >
                  offsetof(DomElementSetterRecord, element));
    SUCCEED();
}

} // namespace
