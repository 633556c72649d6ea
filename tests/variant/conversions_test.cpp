// Typed values to text through a setter and back: sizes, texts, limits and records.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <torv/variant.h>
#include <vector>

namespace {

// What a setter saw: how often it was called and with which text.
struct SetterLog {
    // Stays 0 when variantSet refuses the value, which is how the tests tell a refusal from an
    // empty text.
    int calls = 0;
    bool nullText = false;
    // A copy, so that it can be compared after variantSet has returned.
    std::string text;
};

// Null is stored as an empty text, because a std::string cannot be made from a null pointer;
// nullText keeps the two cases apart.
void recordText(void *target, const char *text) {
    auto *log = static_cast<SetterLog *>(target);
    ++log->calls;
    log->nullText = text == nullptr;
    log->text = text == nullptr ? "" : text;
}

// Runs one variantSet call with a fresh log, so calls is 0 or 1 for a single value, and hands the
// log back by value.
SetterLog setValue(uint32_t type, const void *data, uint32_t size) {
    SetterLog log;
    variantSet(type, data, size, &log, recordText);
    return log;
}

// The longest "%f" text of a double is that of -DBL_MAX: a sign, 309 digits, the point and six
// decimals, 317 characters. 400 leaves room for it and the terminator.
std::string fixedPoint(double value) {
    std::vector<char> text(400);
    snprintf(text.data(), text.size(), "%f", value);
    return text.data();
}

TEST(VariantSet, TextsOfEachType) {
    // variantSet takes the address of a value, so each one needs a variable of exactly the width
    // that its type reads.
    const int32_t longMin = INT32_MIN;
    const uint32_t ulongMax = UINT32_MAX;
    const int16_t shortMin = INT16_MIN;
    const uint16_t ushortMax = UINT16_MAX;
    const float oneAndHalf = 1.5f;
    const double tenth = 0.1;
    const double negativeZero = -0.0;
    const char letter = 'A';
    const char zeroByte = '\0';
    const unsigned char highByte = 0xC3;
    const unsigned char threeBytes[] = {'f', 'o', 'o'};
    struct Case {
        uint32_t type;
        const void *data;
        uint32_t size;
        const char *text;
    };
    // A string ignores its size: 0 still hands on all of "as is". For binary data the size
    // decides, so three bytes with size 0 give an empty text, and null is accepted with that size.
    // A char is handed on as a single raw byte, even 0xC3, which is not complete UTF-8 on its own.
    const Case cases[] = {
        {VARIANT_TYPE_STRING, "as is", 0, "as is"},
        {VARIANT_TYPE_LONG, &longMin, 4, "-2147483648"},
        {VARIANT_TYPE_ULONG, &ulongMax, 4, "4294967295"},
        {VARIANT_TYPE_SHORT, &shortMin, 2, "-32768"},
        {VARIANT_TYPE_USHORT, &ushortMax, 2, "65535"},
        {VARIANT_TYPE_FLOAT, &oneAndHalf, 4, "1.500000"},
        {VARIANT_TYPE_DOUBLE, &tenth, 8, "0.100000"},
        {VARIANT_TYPE_DOUBLE, &negativeZero, 8, "-0.000000"},
        {VARIANT_TYPE_CHAR, &letter, 1, "A"},
        {VARIANT_TYPE_CHAR, &zeroByte, 1, ""},
        {VARIANT_TYPE_CHAR, &highByte, 1, "\xC3"},
        {VARIANT_TYPE_BINARY, threeBytes, 3, "Zm9v"},
        {VARIANT_TYPE_BINARY, threeBytes, 0, ""},
        {VARIANT_TYPE_BINARY, nullptr, 0, ""},
        {VARIANT_TYPE_LONG, &longMin, 100, "-2147483648"}, // larger sizes are fine
    };
    for (const Case &c : cases) {
        const SetterLog log = setValue(c.type, c.data, c.size);
        EXPECT_EQ(log.calls, 1) << "type " << c.type;
        EXPECT_FALSE(log.nullText) << "type " << c.type;
        EXPECT_EQ(log.text, c.text) << "type " << c.type;
    }
}

TEST(VariantSet, CallsNoSetterWhenSizeTypeOrDataDoNotFit) {
    // One eight-byte double backs every case that is not null, so the memory is large enough for
    // any of the types and only the type or the stated size is at odds.
    const double value = 1.0;
    struct Case {
        uint32_t type;
        const void *data;
        uint32_t size;
    };
    // The sizes for the numbers and the char fall below the width of the type; a double is tried
    // with 4, the width of a float, and with 7. The types 0, 2, 11 and UINT32_MAX are not
    // assigned. Null data is refused for long, double and char, and for binary data once the size
    // is above 0.
    const Case cases[] = {
        {VARIANT_TYPE_LONG, &value, 3},
        {VARIANT_TYPE_ULONG, &value, 3},
        {VARIANT_TYPE_SHORT, &value, 1},
        {VARIANT_TYPE_USHORT, &value, 1},
        {VARIANT_TYPE_FLOAT, &value, 3},
        {VARIANT_TYPE_DOUBLE, &value, 4},
        {VARIANT_TYPE_DOUBLE, &value, 7},
        {VARIANT_TYPE_CHAR, &value, 0},
        {0, &value, 8},
        {2, &value, 8},
        {11, &value, 8},
        {UINT32_MAX, &value, 8},
        {VARIANT_TYPE_LONG, nullptr, 4},
        {VARIANT_TYPE_DOUBLE, nullptr, 8},
        {VARIANT_TYPE_CHAR, nullptr, 1},
        {VARIANT_TYPE_BINARY, nullptr, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(setValue(c.type, c.data, c.size).calls, 0)
            << "type " << c.type << " size " << c.size;
    }
}

TEST(VariantSet, StringFromNullDataHandsOnNull) {
    // A string differs from the other types here: null is passed through to the setter instead of
    // suppressing the call.
    const SetterLog log = setValue(VARIANT_TYPE_STRING, nullptr, 0);
    EXPECT_EQ(log.calls, 1);
    EXPECT_TRUE(log.nullText);
}

TEST(VariantSet, NullSetterDoesNothing) {
    const int32_t value = 5;
    // The range includes the unassigned types 0, 2 and 11. There is nothing to compare; the test
    // holds if each call returns.
    for (uint32_t type = 0; type <= 11; ++type) {
        variantSet(type, &value, 4, nullptr, nullptr);
    }
}

TEST(VariantSet, ReadsUnalignedValues) {
    unsigned char buffer[16] = {};
    const double value = -2.25;
    // Offset 1 puts the double at an address that need not suit its alignment, so it has to be
    // copied in with memcpy, and variantSet has to read it in a way that does not rely on
    // alignment.
    memcpy(buffer + 1, &value, sizeof value);
    EXPECT_EQ(setValue(VARIANT_TYPE_DOUBLE, buffer + 1, 8).text, "-2.250000");
}

// The expected value has the full width of variantGet's result, so the table also checks how a
// narrow value is widened: a signed type keeps its sign, an unsigned one is filled with zeros.
struct IntegerCase {
    uint32_t type;
    const char *text;
    intptr_t expected;
};

// The result of an unsigned long is 4294967295 and not -1. This and the 3000000000 in the table
// need an intptr_t of 64 bits.
constexpr intptr_t kUint32Max = intptr_t{static_cast<intptr_t>(UINT32_MAX)};

// LONG reads decimal and stops at its 32-bit limits. ULONG negates modulo 2^32, so "-4294967295"
// gives 1, but a magnitude beyond 32 bits gives the maximum whatever its sign. SHORT follows the
// prefix, 0x for hex and 0 for octal, so "09" stops at the 9 and gives 0; USHORT is decimal only.
// Both keep the low 16 bits: 70000 - 65536 is 4464, and -70000 + 131072 is 61072. A number beyond
// 64 bits is first held at the limit, whose low bits give -1 or 0 for SHORT. CHAR takes the first
// byte as signed: 0xC3 is 195 - 256 = -61.
const IntegerCase kIntegerCases[] = {
    {VARIANT_TYPE_LONG, "42", 42},
    {VARIANT_TYPE_LONG, "12abc", 12},
    {VARIANT_TYPE_LONG, " \t\n\v\f\r-42", -42},
    {VARIANT_TYPE_LONG, "+7", 7},
    {VARIANT_TYPE_LONG, "abc", 0},
    {VARIANT_TYPE_LONG, "", 0},
    {VARIANT_TYPE_LONG, "-", 0},
    {VARIANT_TYPE_LONG, "- 5", 0},
    {VARIANT_TYPE_LONG, "010", 10},
    {VARIANT_TYPE_LONG, "0x10", 0},
    {VARIANT_TYPE_LONG, "2147483647", INT32_MAX},
    {VARIANT_TYPE_LONG, "2147483648", INT32_MAX},
    {VARIANT_TYPE_LONG, "99999999999", INT32_MAX},
    {VARIANT_TYPE_LONG, "-2147483648", INT32_MIN},
    {VARIANT_TYPE_LONG, "-2147483649", INT32_MIN},
    {VARIANT_TYPE_LONG, "-99999999999999999999999999", INT32_MIN},
    {VARIANT_TYPE_ULONG, "4294967295", kUint32Max},
    {VARIANT_TYPE_ULONG, "4294967296", kUint32Max},
    {VARIANT_TYPE_ULONG, "99999999999999999999999999", kUint32Max},
    {VARIANT_TYPE_ULONG, "-1", kUint32Max},
    {VARIANT_TYPE_ULONG, "-4294967295", 1},
    {VARIANT_TYPE_ULONG, "-4294967296", kUint32Max},
    {VARIANT_TYPE_ULONG, "  +3000000000x", 3000000000},
    {VARIANT_TYPE_ULONG, "0x1F", 0},
    {VARIANT_TYPE_SHORT, "0x1F", 31},
    {VARIANT_TYPE_SHORT, "0X1f", 31},
    {VARIANT_TYPE_SHORT, "-0x10", -16},
    {VARIANT_TYPE_SHORT, "010", 8},
    {VARIANT_TYPE_SHORT, "09", 0},
    {VARIANT_TYPE_SHORT, "0x", 0},
    {VARIANT_TYPE_SHORT, "0xg", 0},
    {VARIANT_TYPE_SHORT, "abc", 0},
    {VARIANT_TYPE_SHORT, " \t-12", -12},
    {VARIANT_TYPE_SHORT, "32767", INT16_MAX},
    {VARIANT_TYPE_SHORT, "-32768", INT16_MIN},
    // Beyond 16 bits: the low 16 bits of the 64-bit conversion.
    {VARIANT_TYPE_SHORT, "32768", INT16_MIN},
    {VARIANT_TYPE_SHORT, "70000", 4464},
    {VARIANT_TYPE_SHORT, "-70000", -4464},
    {VARIANT_TYPE_SHORT, "0x12345", 0x2345},
    {VARIANT_TYPE_SHORT, "99999999999999999999", -1},
    {VARIANT_TYPE_SHORT, "-99999999999999999999", 0},
    {VARIANT_TYPE_USHORT, "0x1F", 0},
    {VARIANT_TYPE_USHORT, "010", 10},
    {VARIANT_TYPE_USHORT, "09", 9},
    {VARIANT_TYPE_USHORT, "65535", UINT16_MAX},
    {VARIANT_TYPE_USHORT, "65536", 0},
    {VARIANT_TYPE_USHORT, "70000", 4464},
    {VARIANT_TYPE_USHORT, "-1", UINT16_MAX},
    {VARIANT_TYPE_USHORT, "-70000", 61072},
    {VARIANT_TYPE_USHORT, "18446744073709551616", UINT16_MAX},
    {VARIANT_TYPE_USHORT, "-18446744073709551615", 1},
    {VARIANT_TYPE_USHORT, "x", 0},
    {VARIANT_TYPE_CHAR, "", 0},
    {VARIANT_TYPE_CHAR, "A", 65},
    {VARIANT_TYPE_CHAR, "ABC", 65},
    {VARIANT_TYPE_CHAR, "\x7F", 127},
    {VARIANT_TYPE_CHAR, "\x80", -128},
    {VARIANT_TYPE_CHAR, "\xC3\xA9", -61},
    {VARIANT_TYPE_CHAR, "\xFF", -1},
};

TEST(VariantGet, Integers) {
    for (const IntegerCase &c : kIntegerCases) {
        EXPECT_EQ(variantGet(c.type, c.text), c.expected)
            << "type " << c.type << " '" << c.text << "'";
    }
}

TEST(VariantGet, LongAgreesWithStrtolWithinThirtyTwoBits) {
    // Every text stays within 32 bits, so the comparison holds whether long has 32 or 64 bits.
    // "7e3" gives 7 and "1_000" gives 1, since reading stops at the first character that is no
    // digit.
    const char *texts[] = {"0",          "-0",          "17",     "-17", "  123 ",
                           "2147483647", "-2147483648", "+00042", "7e3", "1_000"};
    for (const char *text : texts) {
        EXPECT_EQ(variantGet(VARIANT_TYPE_LONG, text), intptr_t{strtol(text, nullptr, 10)}) << text;
    }
}

TEST(VariantGet, NullTextAndUnassignedTypesGiveZero) {
    // A null text gives 0 for the record types too, so a caller has to check for a null record
    // before using it.
    for (uint32_t type = 0; type <= 11; ++type) {
        EXPECT_EQ(variantGet(type, nullptr), 0) << type;
    }
    for (const uint32_t type : {0u, 2u, 11u, 12u, UINT32_MAX}) {
        EXPECT_EQ(variantGet(type, "123"), 0) << type;
    }
}

TEST(VariantGet, StringIsTheTextItself) {
    const char *text = "borrowed";
    // The addresses are compared, not the characters: the result is the caller's own pointer, so
    // it must not be released and lasts only as long as the text.
    EXPECT_EQ(variantGet(VARIANT_TYPE_STRING, text), reinterpret_cast<intptr_t>(text));
}

// For float, double and binary the integer result is really the address of a record, which the
// caller must release with variantFree. Other types must not be read this way.
VariantRecord *getRecord(uint32_t type, const char *text) {
    return reinterpret_cast<VariantRecord *>(variantGet(type, text));
}

TEST(VariantGet, FloatingPointRecords) {
    struct Case {
        uint32_t type;
        const char *text;
        float floatValue;
        double doubleValue;
        uint32_t size;
    };
    // A float text is read as a double and then narrowed, so "1e300" becomes infinity. Text that
    // is no number gives 0 but still a record, and trailing characters are ignored, as in "
    // -1e-3x".
    const Case cases[] = {
        {VARIANT_TYPE_FLOAT, "2.5", 2.5f, 0, 4},
        {VARIANT_TYPE_FLOAT, "abc", 0, 0, 4},
        {VARIANT_TYPE_FLOAT, "0.1", static_cast<float>(0.1), 0, 4},
        {VARIANT_TYPE_FLOAT, "1e300", std::numeric_limits<float>::infinity(), 0, 4},
        {VARIANT_TYPE_DOUBLE, "2.5", 0, 2.5, 8},
        {VARIANT_TYPE_DOUBLE, " -1e-3x", 0, -1e-3, 8},
        {VARIANT_TYPE_DOUBLE, "", 0, 0, 8},
    };
    for (const Case &c : cases) {
        VariantRecord *record = getRecord(c.type, c.text);
        ASSERT_NE(record, nullptr) << c.text;
        // Both number fields are checked for each type, because the one that does not belong to
        // the type must be 0.
        EXPECT_EQ(record->floatValue, c.floatValue) << c.text;
        EXPECT_EQ(record->doubleValue, c.doubleValue) << c.text;
        // A number lies in the record itself. There is no data block, and size gives the width of
        // the type, 4 or 8.
        EXPECT_EQ(record->data, nullptr) << c.text;
        EXPECT_EQ(record->size, c.size) << c.text;
        variantFree(record);
    }
}

TEST(VariantGet, BinaryRecordHoldsTheDecodedBytes) {
    struct Case {
        const char *text;
        std::string bytes;
    };
    const Case cases[] = {{"Zm9vYmFy", "foobar"}, {"Zm9vYg==", "foob"}, {"", ""}, {"=", ""}};
    for (const Case &c : cases) {
        VariantRecord *record = getRecord(VARIANT_TYPE_BINARY, c.text);
        ASSERT_NE(record, nullptr) << c.text;
        // Data is not null even when nothing was decoded, as for "" and "=", so an empty value is
        // told by its size of 0.
        ASSERT_NE(record->data, nullptr) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(record->data), record->size), c.bytes);
        EXPECT_EQ(record->floatValue, 0.0f);
        EXPECT_EQ(record->doubleValue, 0.0);
        variantFree(record);
    }
}

TEST(VariantFree, NullDoesNothing) {
    variantFree(nullptr);
}

// Sets a value and reads the text back as the same type.
intptr_t roundTrip(uint32_t type, const void *data, uint32_t size) {
    // The log must outlive the variantGet call that reads its text. This suits only types whose
    // result is a plain number: a record's address would be returned here with nobody to release
    // it, and a string result would point into the log that is gone on return.
    const SetterLog log = setValue(type, data, size);
    EXPECT_EQ(log.calls, 1);
    return variantGet(type, log.text.c_str());
}

TEST(VariantRoundTrip, IntegerLimitsAndZero) {
    for (const int32_t value : {INT32_MIN, 0, INT32_MAX, -1}) {
        EXPECT_EQ(roundTrip(VARIANT_TYPE_LONG, &value, 4), intptr_t{value});
    }
    // 2147483648 has the top bit of 32 set, so it would come back negative if the value were
    // widened as signed.
    for (const uint32_t value : {0u, UINT32_MAX, 2147483648u}) {
        EXPECT_EQ(roundTrip(VARIANT_TYPE_ULONG, &value, 4), static_cast<intptr_t>(value));
    }
    for (const int16_t value : {int16_t{INT16_MIN}, int16_t{0}, int16_t{INT16_MAX}}) {
        EXPECT_EQ(roundTrip(VARIANT_TYPE_SHORT, &value, 2), intptr_t{value});
    }
    for (const uint16_t value : {uint16_t{0}, uint16_t{UINT16_MAX}}) {
        EXPECT_EQ(roundTrip(VARIANT_TYPE_USHORT, &value, 2), intptr_t{value});
    }
    for (int byte = 1; byte < 256; ++byte) {
        const auto value = static_cast<unsigned char>(byte);
        // Bytes from 128 on come back negative: 200 is expected as -56.
        EXPECT_EQ(roundTrip(VARIANT_TYPE_CHAR, &value, 1), intptr_t{static_cast<int8_t>(value)});
    }
}

const double kDoubles[] = {
    0.0,     -0.0,     0.1,    -0.1,    1.5,          123.4567895, 1e-6,
    4e-7,    6e-7,     1e-300, DBL_MIN, DBL_TRUE_MIN, 1e15,        9007199254740992.0,
    1e22,    1e117,    1e118,  1e119,   1e200,        1e300,       1e308,
    DBL_MAX, -DBL_MAX, -1e250,
};

// Equal as stored: the same bits (so -0 is not 0), and a NaN of the same sign for a NaN.
template <typename T>
bool sameBits(T a, T b) {
    // A NaN is not equal to itself, so it needs its own branch. Only the sign is compared, since a
    // text such as "nan" or "-nan" does not carry the other bits of the value.
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    // The bytes are compared because == would take 0.0 and -0.0 as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// "%f" is written when it reads back as the same double, which it does for every value it holds
// exactly; otherwise the shortest text that reads back. Either way the value comes back bit for
// bit, and nothing is ever cut.
TEST(VariantRoundTrip, DoublesComeBackBitForBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // For 1e-9 "%f" gives "0.000000", which reads back as 0, so the text becomes "1e-09". 0.1 +
    // 0.2 would be "0.300000", which reads back as a neighbouring double, so it takes 17 digits.
    // DBL_TRUE_MIN needs just one digit, as no other double is nearer to 5e-324.
    const struct {
        double value;
        std::string text; // "" for "%f" of the value
    } cases[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {3.14, "3.140000"},
        {0.5, "0.500000"},
        {-2.0, "-2.000000"},
        {0.1, "0.100000"},
        {1e-6, "0.000001"},
        {-123456.75, "-123456.750000"},
        {1e15, ""},
        {9007199254740992.0, ""},
        {1e22, ""},
        {1e117, ""},
        {1e118, ""},
        {1e300, ""},
        {DBL_MAX, ""},
        {-DBL_MAX, ""},
        {1e-9, "1e-09"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123.4567895, "123.4567895"},
        {4e-7, "4e-07"},
        {-6e-7, "-6e-07"},
        {1e-300, "1e-300"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {DBL_TRUE_MIN, "5e-324"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
        {-nan, "-nan"},
    };
    for (const auto &c : cases) {
        const SetterLog log = setValue(VARIANT_TYPE_DOUBLE, &c.value, 8);
        // An empty expected text is replaced by what snprintf gives, which spares the table the
        // hundreds of digits of values such as 1e300.
        EXPECT_EQ(log.text, c.text.empty() ? fixedPoint(c.value) : c.text) << c.value;
        VariantRecord *record = getRecord(VARIANT_TYPE_DOUBLE, log.text.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(sameBits(record->doubleValue, c.value)) << log.text;
        variantFree(record);
    }
}

TEST(VariantRoundTrip, LargestDoubleKeepsAllItsDigits) {
    // The sign makes this the longest "%f" text there is, 317 characters, so a buffer for it needs
    // 318 bytes with the terminator.
    const double mostNegative = -DBL_MAX;
    const SetterLog log = setValue(VARIANT_TYPE_DOUBLE, &mostNegative, 8);
    EXPECT_EQ(log.text.size(), 1u + 309u + 7u); // sign, digits, point and six decimals
}

// A float is read back as atof reads its text, narrowed to float: "%f" when that gives the same
// float, otherwise the shortest text that does.
TEST(VariantRoundTrip, FloatsComeBackBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 0.1f + 0.2f stays "0.300000" because that text, narrowed to float, gives the same value;
    // 1.0f / 3 needs eight digits since "0.333333" gives another float. Between 2^23 and 2^24
    // floats are whole numbers, so the literal 16777215.5f is already 16777216 when it is stored.
    // FLT_TRUE_MIN is about 1.4e-45, yet "1e-45" is enough, being nearer to it than to 0.
    const struct {
        float value;
        std::string text; // "" for "%f" of the value
    } cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {2.5f, "2.500000"},
        {1.5f, "1.500000"},
        {-0.1f, "-0.100000"},
        {0.1f + 0.2f, "0.300000"},
        {3.0e7f, "30000000.000000"},
        {FLT_MAX, ""},
        {-FLT_MAX, ""},
        {1e-7f, "1e-07"},
        {1e-9f, "1e-09"},
        {1.0f / 3, "0.33333334"},
        {16777215.5f, "16777216.000000"},
        {FLT_MIN, "1.1754944e-38"},
        {FLT_TRUE_MIN, "1e-45"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
    };
    for (const auto &c : cases) {
        const SetterLog log = setValue(VARIANT_TYPE_FLOAT, &c.value, 4);
        // Widening a float to double is exact, so fixedPoint prints the value of the float itself.
        EXPECT_EQ(log.text, c.text.empty() ? fixedPoint(double{c.value}) : c.text) << c.value;
        VariantRecord *record = getRecord(VARIANT_TYPE_FLOAT, log.text.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(sameBits(record->floatValue, c.value)) << log.text;
        variantFree(record);
    }
}

// Any bit pattern of either width comes back as itself.
TEST(VariantRoundTrip, EveryBitPatternComesBack) {
    // The fixed start gives the same 20000 patterns on each run. The multiplication wraps modulo
    // 2^64, which is well defined for an unsigned type.
    uint64_t state = 0x9e3779b97f4a7c15u;
    for (int round = 0; round < 20000; ++round) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        double asDouble;
        float asFloat;
        // The float takes the upper half of the state, because the low bits of such a generator
        // repeat after a short period.
        const uint32_t low = static_cast<uint32_t>(state >> 32);
        // memcpy carries the bits over unchanged, so infinities, NaNs and denormal values can turn
        // up as well as ordinary numbers. For a NaN, sameBits asks only for the same sign.
        std::memcpy(&asDouble, &state, sizeof asDouble);
        std::memcpy(&asFloat, &low, sizeof asFloat);
        const SetterLog doubleText = setValue(VARIANT_TYPE_DOUBLE, &asDouble, 8);
        VariantRecord *record = getRecord(VARIANT_TYPE_DOUBLE, doubleText.text.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(sameBits(record->doubleValue, asDouble)) << doubleText.text;
        // Released before the variable is used again for the float record; otherwise the double
        // record would be lost.
        variantFree(record);
        const SetterLog floatText = setValue(VARIANT_TYPE_FLOAT, &asFloat, 4);
        record = getRecord(VARIANT_TYPE_FLOAT, floatText.text.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(sameBits(record->floatValue, asFloat)) << floatText.text;
        variantFree(record);
    }
}

TEST(VariantRoundTrip, BinaryBlocks) {
    // The lengths cover all remainders modulo 3: 0 and 3 leave none, 1 and 4099 leave one, 2 and
    // 200 leave two.
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{200}, size_t{4099}}) {
        std::string bytes(length, '\0');
        for (size_t index = 0; index < length; ++index) {
            // The value is cut to one byte, and adding the length gives each block a different
            // start. The longer blocks contain zero bytes, so the data has to be taken by its size
            // and not up to a terminator.
            bytes[index] = static_cast<char>(index * 131 + length);
        }
        const SetterLog log =
            setValue(VARIANT_TYPE_BINARY, bytes.data(), static_cast<uint32_t>(length));
        // Every group of up to three bytes takes four characters: 4099 bytes make 1367 groups and
        // 5468 characters.
        EXPECT_EQ(log.text.size(), (length + 2) / 3 * 4);
        VariantRecord *record = getRecord(VARIANT_TYPE_BINARY, log.text.c_str());
        ASSERT_NE(record, nullptr);
        // Ends the test on a wrong size, before that size is used to read from data.
        ASSERT_EQ(record->size, length);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(record->data), record->size), bytes);
        variantFree(record);
    }
}

} // namespace
