// Typed values stored in node values and element attributes, and read back.
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <torv/variant.h>
#include <vector>

namespace {

// Gives each test a fresh element without attributes and a text node holding "start". The two are
// never linked to each other, so TearDown destroys them one by one.
class TypedValues : public ::testing::Test {
  protected:
    void SetUp() override {
        element = domElementNew("item");
        text = domTextNew("start");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use both nodes
        // without checking them again.
        ASSERT_NE(element, nullptr);
        ASSERT_NE(text, nullptr);
    }
    void TearDown() override {
        domNodeDestroy(element);
        domNodeDestroy(text);
    }

    // Uses the running count as the index to ask for, and stops at the first index that yields
    // null. With two attributes it asks for 0, 1 and 2 and returns 2.
    int attributeCount() const {
        int count = 0;
        while (domElementEnumAttributes(element, count) != nullptr) {
            ++count;
        }
        return count;
    }

    DomNodeRecord *element = nullptr;
    DomNodeRecord *text = nullptr;
};

// One stored value: its type, its bytes and how it reads back.
struct Stored {
    uint32_t type;
    std::vector<unsigned char> bytes;
    intptr_t readBack;
};

// Copies the value's own bytes, so the vector's length is also the size handed to the setters. The
// cast to intptr_t keeps the sign of signed types: int16_t -32768 is expected back as -32768, not
// as 32768.
template <typename T>
Stored stored(uint32_t type, T value) {
    std::vector<unsigned char> bytes(sizeof value);
    memcpy(bytes.data(), &value, sizeof value);
    return {type, bytes, static_cast<intptr_t>(value)};
}

// The explicit type in each braced value decides T, and so whether 4, 2 or 1 bytes are stored. A
// plain literal would be deduced as int and give 4 bytes for every type.
std::vector<Stored> integerLimits() {
    return {
        stored(VARIANT_TYPE_LONG, int32_t{INT32_MIN}),
        stored(VARIANT_TYPE_LONG, int32_t{0}),
        stored(VARIANT_TYPE_LONG, int32_t{INT32_MAX}),
        stored(VARIANT_TYPE_ULONG, uint32_t{0}),
        stored(VARIANT_TYPE_ULONG, uint32_t{UINT32_MAX}),
        stored(VARIANT_TYPE_SHORT, int16_t{INT16_MIN}),
        stored(VARIANT_TYPE_SHORT, int16_t{0}),
        stored(VARIANT_TYPE_SHORT, int16_t{INT16_MAX}),
        stored(VARIANT_TYPE_USHORT, uint16_t{0}),
        stored(VARIANT_TYPE_USHORT, uint16_t{UINT16_MAX}),
        stored(VARIANT_TYPE_CHAR, int8_t{INT8_MIN}),
        stored(VARIANT_TYPE_CHAR, int8_t{INT8_MAX}),
    };
}

// The same text node takes all the values in turn, so each write must also fully replace the text
// left by the one before.
TEST_F(TypedValues, IntegerLimitsRoundTripThroughNodeValues) {
    for (const Stored &value : integerLimits()) {
        domNodeSetValueVariant(text, value.type, value.bytes.data(),
                               static_cast<uint32_t>(value.bytes.size()));
        EXPECT_EQ(domNodeGetValueVariant(text, value.type), value.readBack)
            << "type " << value.type << " text " << domNodeGetValue(text);
    }
}

TEST_F(TypedValues, IntegerLimitsRoundTripThroughAttributes) {
    for (const Stored &value : integerLimits()) {
        // Written as "n" and read as "N": the lookup has to ignore the case of the name.
        domElementSetAttributeVariant(element, "n", value.type, value.bytes.data(),
                                      static_cast<uint32_t>(value.bytes.size()));
        EXPECT_EQ(domElementGetAttributeVariant(element, "N", value.type), value.readBack)
            << "type " << value.type << " text " << domElementGetAttribute(element, "n");
    }
    // Twelve writes under one name leave a single attribute, so a repeated set replaces and does
    // not append.
    EXPECT_EQ(attributeCount(), 1);
}

// The largest input is -DBL_MAX: a sign, 309 digits, the point and 6 decimals make 317 characters,
// which fit in 400 with the terminator.
std::string fixedPoint(double value) {
    std::vector<char> buffer(400);
    snprintf(buffer.data(), buffer.size(), "%f", value);
    return buffer.data();
}

// Node values and attributes hold a double's "%f" text when it reads back exactly, else the
// shortest text that does; either way the double comes back as it was.
TEST_F(TypedValues, DoublesReadBackExactly) {
    // The small values show why "%f" is not enough: 4e-7 would become "0.000000" and read back as
    // 0, and 6e-7 would become "0.000001" and read back as 1e-6. For 0.1 + 0.2 it would give
    // "0.300000", which is a different double. In contrast, "0.100000" parses to exactly 0.1, so
    // it is kept.
    const struct {
        double value;
        const char *text; // null for "%f" of the value
    } cases[] = {
        {DBL_MAX, nullptr},
        {-DBL_MAX, nullptr},
        {1e308, nullptr},
        {1e22, nullptr},
        {0.1, "0.100000"},
        {-2.5, "-2.500000"},
        {1e-6, "0.000001"},
        {4e-7, "4e-07"},
        {6e-7, "6e-07"},
        {1e-9, "1e-09"},
        {0.1 + 0.2, "0.30000000000000004"},
        {DBL_MIN, "2.2250738585072014e-308"},
    };
    for (const auto &c : cases) {
        const std::string expected = c.text != nullptr ? c.text : fixedPoint(c.value);
        domNodeSetValueVariant(text, VARIANT_TYPE_DOUBLE, &c.value, sizeof c.value);
        domElementSetAttributeVariant(element, "d", VARIANT_TYPE_DOUBLE, &c.value, sizeof c.value);
        // The expected side is a std::string, so this compares the characters and not the
        // pointers.
        EXPECT_EQ(domNodeGetValue(text), expected);
        EXPECT_EQ(domElementGetAttribute(element, "d"), expected);

        // For a double the returned integer is the address of a VariantRecord, not the value
        // itself. The caller has to release it with variantFree, once for each read.
        auto *fromNode =
            reinterpret_cast<VariantRecord *>(domNodeGetValueVariant(text, VARIANT_TYPE_DOUBLE));
        auto *fromAttribute = reinterpret_cast<VariantRecord *>(
            domElementGetAttributeVariant(element, "d", VARIANT_TYPE_DOUBLE));
        ASSERT_NE(fromNode, nullptr);
        ASSERT_NE(fromAttribute, nullptr);
        // Plain equality is intended: EXPECT_DOUBLE_EQ would accept a neighbouring double and hide
        // a lost last digit.
        EXPECT_EQ(fromNode->doubleValue, c.value) << expected;
        EXPECT_EQ(fromAttribute->doubleValue, c.value) << expected;
        variantFree(fromNode);
        variantFree(fromAttribute);
    }
}

// The fixture's element starts with no attributes, so this covers creating the very first one,
// where the limit tests mostly replace a value.
TEST_F(TypedValues, LongAttributeOnAnElementWithoutAttributes) {
    const int32_t answer = 42;
    domElementSetAttributeVariant(element, "count", VARIANT_TYPE_LONG, &answer, 4);
    EXPECT_EQ(attributeCount(), 1);
    EXPECT_STREQ(domElementGetAttribute(element, "count"), "42");
    EXPECT_EQ(domElementGetAttributeVariant(element, "count", VARIANT_TYPE_LONG), 42);
}

// The first three bytes fill one group, "AAEC". The remaining two, FE FF, give three characters
// and one padding sign, "/v8=". The bytes include a zero, so the length cannot come from a
// terminator.
TEST_F(TypedValues, BinaryAttributeHoldsBase64) {
    const unsigned char bytes[] = {0, 1, 2, 0xFE, 0xFF};
    domElementSetAttributeVariant(element, "blob", VARIANT_TYPE_BINARY, bytes, sizeof bytes);
    EXPECT_STREQ(domElementGetAttribute(element, "blob"), "AAEC/v8=");
    auto *record = reinterpret_cast<VariantRecord *>(
        domElementGetAttributeVariant(element, "blob", VARIANT_TYPE_BINARY));
    ASSERT_NE(record, nullptr);
    // Must be fatal: with a shorter record the memcmp below would read past its data.
    ASSERT_EQ(record->size, sizeof bytes);
    EXPECT_EQ(memcmp(record->data, bytes, sizeof bytes), 0);
    variantFree(record);
}

// Reading as a string returns the address of the node's own text, so the test compares pointers
// and must not pass the result to variantFree. The size of 0 does not matter for strings, as
// "hello" is stored whole.
TEST_F(TypedValues, StringReadsTheNodesOwnValue) {
    domNodeSetValueVariant(text, VARIANT_TYPE_STRING, "hello", 0);
    EXPECT_EQ(domNodeGetValueVariant(text, VARIANT_TYPE_STRING),
              reinterpret_cast<intptr_t>(text->nodeValue));
    EXPECT_STREQ(text->nodeValue, "hello");
}

// The first four cases give one of the known types fewer bytes than it needs, such as 3 for a
// 4-byte long. The last three give enough bytes, so only their type number can be the reason for
// the refusal.
TEST_F(TypedValues, SizesTooSmallOrUnassignedTypesChangeNothing) {
    domElementSetAttributeVariant(element, "kept", VARIANT_TYPE_STRING, "old", 0);
    // Eight bytes back every case, so no size in the table claims more than the object holds.
    const double value = 3.0;
    struct Case {
        uint32_t type;
        uint32_t size;
    };
    const Case cases[] = {{VARIANT_TYPE_LONG, 3},
                          {VARIANT_TYPE_DOUBLE, 4},
                          {VARIANT_TYPE_SHORT, 1},
                          {VARIANT_TYPE_CHAR, 0},
                          {0, 8},
                          {2, 8},
                          {11, 8}};
    for (const Case &c : cases) {
        domElementSetAttributeVariant(element, "kept", c.type, &value, c.size);
        domElementSetAttributeVariant(element, "new", c.type, &value, c.size);
        domNodeSetValueVariant(text, c.type, &value, c.size);
        EXPECT_STREQ(domElementGetAttribute(element, "kept"), "old") << c.type;
        EXPECT_STREQ(domNodeGetValue(text), "start") << c.type;
    }
    // A refused write must not leave an empty attribute behind either, so only "kept" is counted.
    EXPECT_EQ(domElementGetAttribute(element, "new"), nullptr);
    EXPECT_EQ(attributeCount(), 1);
}

// A null string neither clears an existing value nor creates an attribute.
TEST_F(TypedValues, NullStringLeavesValuesAsTheyWere) {
    domElementSetAttributeVariant(element, "kept", VARIANT_TYPE_STRING, "old", 0);
    domNodeSetValueVariant(text, VARIANT_TYPE_STRING, nullptr, 0);
    domElementSetAttributeVariant(element, "kept", VARIANT_TYPE_STRING, nullptr, 0);
    domElementSetAttributeVariant(element, "new", VARIANT_TYPE_STRING, nullptr, 0);
    EXPECT_STREQ(domNodeGetValue(text), "start");
    EXPECT_STREQ(domElementGetAttribute(element, "kept"), "old");
    EXPECT_EQ(attributeCount(), 1);
}

TEST_F(TypedValues, MissingNodesAndAttributesReadAsZero) {
    const int32_t value = 7;
    // The attribute really exists, so the reads of "present" below can give 0 only because the
    // element is null.
    domElementSetAttributeVariant(element, "present", VARIANT_TYPE_LONG, &value, 4);
    DomNodeRecord *withoutValue = domElementNew("empty");
    // The range also covers type numbers that the setters refuse, such as 0, 2 and 11. Reading
    // them must give 0 too.
    for (uint32_t type = 0; type <= 11; ++type) {
        EXPECT_EQ(domElementGetAttributeVariant(element, "missing", type), 0) << type;
        EXPECT_EQ(domElementGetAttributeVariant(element, nullptr, type), 0) << type;
        EXPECT_EQ(domElementGetAttributeVariant(nullptr, "present", type), 0) << type;
        EXPECT_EQ(domNodeGetValueVariant(nullptr, type), 0) << type;
        EXPECT_EQ(domNodeGetValueVariant(withoutValue, type), 0) << type;
    }
    // This node belongs to the test and not to the fixture, so TearDown does not destroy it.
    domNodeDestroy(withoutValue);
}

// Passes a valid value each time, so the null node, element or name is the only thing wrong with
// the call.
TEST_F(TypedValues, NullTargetsAreIgnored) {
    const int32_t value = 7;
    domNodeSetValueVariant(nullptr, VARIANT_TYPE_LONG, &value, 4);
    domElementSetAttributeVariant(nullptr, "a", VARIANT_TYPE_LONG, &value, 4);
    domElementSetAttributeVariant(element, nullptr, VARIANT_TYPE_LONG, &value, 4);
    EXPECT_EQ(attributeCount(), 0);
}

TEST_F(TypedValues, ElementSetterActsAsSetAttribute) {
    // The record carries the target element and the attribute name, so the setter itself needs
    // only the new value.
    DomElementSetterRecord record{element, "Key"};
    _domElementSetter(&record, "one");
    EXPECT_STREQ(domElementGetAttribute(element, "key"), "one");
    record.name = "KEY";
    _domElementSetter(&record, "two");
    EXPECT_STREQ(domElementGetAttribute(element, "key"), "two");
    // Setting "KEY" replaced the value but kept the attribute's name as first written.
    EXPECT_STREQ(domElementEnumAttributes(element, 0), "Key");

    // A null value, record, name or element each makes the call do nothing. The checks at the end
    // show the earlier value still in place.
    _domElementSetter(&record, nullptr);
    _domElementSetter(nullptr, "three");
    DomElementSetterRecord noName{element, nullptr};
    _domElementSetter(&noName, "three");
    DomElementSetterRecord noElement{nullptr, "key"};
    _domElementSetter(&noElement, "three");
    EXPECT_STREQ(domElementGetAttribute(element, "key"), "two");
    EXPECT_EQ(attributeCount(), 1);
}

} // namespace
