// What the conversions and the codec do when memory runs out.
#include "failing_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <torv/variant.h>

namespace {

using torv_test::FailingAllocator;

// Keeps only a count and whether the text was null. With no call at all nullText stays false, so a
// test has to look at both fields.
struct SetterLog {
    int calls = 0;
    bool nullText = false;
};

// The setter handed to variantSet; target is the SetterLog that the test passes along with it. A
// further call would overwrite nullText, which is why the calls are counted as well.
void recordText(void *target, const char *text) {
    auto *log = static_cast<SetterLog *>(target);
    ++log->calls;
    log->nullText = text == nullptr;
}

TEST(VariantAllocationFailure, EncoderGivesNull) {
    // The failure is armed right before the call and disarmed before the first expectation, so
    // that it covers the codec call alone.
    FailingAllocator::failAllocation(1);
    char *text = _variantBase64Encode("foo", 3);
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    EXPECT_EQ(text, nullptr);
    free(text);
}

TEST(VariantAllocationFailure, DecoderGivesNullAndLeavesTheLength) {
    // 77 is a marker that differs from the 3 bytes "Zm9v" decodes to; it survives only if the
    // decoder leaves the length alone on failure.
    uint32_t length = 77;
    FailingAllocator::failAllocation(1);
    unsigned char *bytes = _variantBase64Decode("Zm9v", 4, &length);
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 77u);
    free(bytes);
}

TEST(VariantAllocationFailure, NoRecordGivesZero) {
    for (const uint32_t type : {VARIANT_TYPE_FLOAT, VARIANT_TYPE_DOUBLE, VARIANT_TYPE_BINARY}) {
        // Taken anew for each type, so that a block left behind is reported under the type that
        // left it.
        const long liveBefore = FailingAllocator::liveBlocks();
        FailingAllocator::failAllocation(1);
        const intptr_t result = variantGet(type, "Zm9v");
        FailingAllocator::disarm();
        EXPECT_TRUE(FailingAllocator::failureHappened()) << type;
        EXPECT_EQ(result, 0) << type;
        EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore) << type;
    }
}

TEST(VariantAllocationFailure, NoDecodedBytesGivesAnEmptyBinaryRecord) {
    // The first allocation, the record, succeeds and the second, the decoded bytes, fails. The
    // caller still gets a record and has to release it.
    FailingAllocator::failAllocation(2);
    auto *record = reinterpret_cast<VariantRecord *>(variantGet(VARIANT_TYPE_BINARY, "Zm9v"));
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->data, nullptr);
    EXPECT_EQ(record->size, 0u);
    variantFree(record);
}

TEST(VariantAllocationFailure, NoBase64TextHandsTheSetterNull) {
    SetterLog log;
    const long liveBefore = FailingAllocator::liveBlocks();
    // The one armed failure hits the Base64 text. The setter is still called once, so a setter has
    // to cope with null.
    FailingAllocator::failAllocation(1);
    variantSet(VARIANT_TYPE_BINARY, "foo", 3, &log, recordText);
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    EXPECT_EQ(log.calls, 1);
    EXPECT_TRUE(log.nullText);
    EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore);
}

TEST(VariantAllocationFailure, NoBase64TextLeavesNodeValuesAndAttributesAsTheyWere) {
    DomNodeRecord *element = domElementNew("item");
    ASSERT_NE(element, nullptr);
    domElementSetAttribute(element, "blob", "old");
    domNodeSetValue(element, "old");
    // "blob" exists already and "new" does not, so both replacing and adding an attribute are
    // tried.
    for (const char *name : {"blob", "new"}) {
        FailingAllocator::failAllocation(1);
        domElementSetAttributeVariant(element, name, VARIANT_TYPE_BINARY, "foo", 3);
        FailingAllocator::disarm();
        EXPECT_TRUE(FailingAllocator::failureHappened());
    }
    // Each armed failure serves one call, so the node value needs its own.
    FailingAllocator::failAllocation(1);
    domNodeSetValueVariant(element, VARIANT_TYPE_BINARY, "foo", 3);
    FailingAllocator::disarm();
    EXPECT_TRUE(FailingAllocator::failureHappened());
    EXPECT_STREQ(domElementGetAttribute(element, "blob"), "old");
    EXPECT_EQ(domElementGetAttribute(element, "new"), nullptr);
    EXPECT_STREQ(domNodeGetValue(element), "old");
    domNodeDestroy(element);
}

// No failure is armed here. A binary record has a separate data block, so variantFree must give
// back both; "Zm9v" is no number, yet the float and double types still return a record.
TEST(VariantAllocationFailure, ReleasedRecordsLeaveNoBlocks) {
    const long liveBefore = FailingAllocator::liveBlocks();
    for (const uint32_t type : {VARIANT_TYPE_FLOAT, VARIANT_TYPE_DOUBLE, VARIANT_TYPE_BINARY}) {
        variantFree(reinterpret_cast<VariantRecord *>(variantGet(type, "Zm9v")));
    }
    EXPECT_EQ(FailingAllocator::liveBlocks(), liveBefore);
}

} // namespace
