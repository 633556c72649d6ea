// Typed values and base64: every value set through the variant layer reads back as itself
// (floating point numbers bit for bit, as "%f" when that reads back), base64 decodes what it
// encoded, and any text reads as the C library reads it (strtol, sscanf, atof) and decodes as a
// plain reference decoder does.
//
// Input: bytes used as the typed values, as the block to encode and as the text to read.
#include "fuzz_support.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <torv/variant.h>

namespace {

struct TextSink {
    std::string text;
    int calls = 0;
    bool gotNull = false;
};

void keepText(void *target, const char *text) {
    auto *sink = static_cast<TextSink *>(target);
    ++sink->calls;
    sink->gotNull = text == nullptr;
    sink->text = text != nullptr ? text : "";
}

// The text variantSet hands over for the value at data (exactly size bytes readable).
TextSink textOf(uint32_t type, const void *data, uint32_t size) {
    TextSink sink;
    variantSet(type, data, size, &sink, keepText);
    FUZZ_CHECK(sink.calls <= 1);
    return sink;
}

template <typename T>
T readValue(const uint8_t *bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

void checkIntegerRoundTrips(const uint8_t *bytes) {
    const auto asLong = readValue<int32_t>(bytes);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_LONG, textOf(VARIANT_TYPE_LONG, bytes, 4).text.c_str()) ==
               asLong);
    const auto asUlong = readValue<uint32_t>(bytes);
    FUZZ_CHECK(static_cast<uintptr_t>(variantGet(
                   VARIANT_TYPE_ULONG, textOf(VARIANT_TYPE_ULONG, bytes, 4).text.c_str())) ==
               asUlong);
    const auto asShort = readValue<int16_t>(bytes);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_SHORT, textOf(VARIANT_TYPE_SHORT, bytes, 2).text.c_str()) ==
               asShort);
    const auto asUshort = readValue<uint16_t>(bytes);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_USHORT,
                          textOf(VARIANT_TYPE_USHORT, bytes, 2).text.c_str()) == asUshort);
    const auto asChar = static_cast<int8_t>(bytes[0]);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_CHAR, textOf(VARIANT_TYPE_CHAR, bytes, 1).text.c_str()) ==
               asChar);
    // Too small a size calls no setter.
    FUZZ_CHECK(textOf(VARIANT_TYPE_LONG, bytes, 3).calls == 0);
    FUZZ_CHECK(textOf(VARIANT_TYPE_SHORT, bytes, 1).calls == 0);
    FUZZ_CHECK(textOf(VARIANT_TYPE_CHAR, bytes, 0).calls == 0);
}

// Equal as stored: the same bits, or a NaN of the same sign for a NaN.
template <typename T>
bool sameBits(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A float or double comes back bit for bit, and its text is "%f" whenever "%f" reads back so.
template <typename T>
void checkFloatingRoundTrip(uint32_t type, const uint8_t *bytes) {
    const auto value = readValue<T>(bytes);
    const TextSink text = textOf(type, bytes, sizeof(T));
    FUZZ_CHECK(text.calls == 1);
    auto *record = reinterpret_cast<VariantRecord *>(variantGet(type, text.text.c_str()));
    FUZZ_CHECK(record != nullptr && record->size == sizeof(T) && record->data == nullptr);
    if constexpr (sizeof(T) == sizeof(float)) {
        FUZZ_CHECK(sameBits(record->floatValue, value));
    } else {
        FUZZ_CHECK(sameBits(record->doubleValue, value));
    }
    variantFree(record);
    char fixed[512];
    std::snprintf(fixed, sizeof fixed, "%f", static_cast<double>(value));
    FUZZ_CHECK(!sameBits(static_cast<T>(std::atof(fixed)), value) || text.text == fixed);
}

void checkFloatingRoundTrips(const uint8_t *bytes) {
    checkFloatingRoundTrip<float>(VARIANT_TYPE_FLOAT, bytes);
    checkFloatingRoundTrip<double>(VARIANT_TYPE_DOUBLE, bytes);
}

int sixBits(char c) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char *at = c != '\0' ? std::strchr(kAlphabet, c) : nullptr;
    return at != nullptr ? static_cast<int>(at - kAlphabet) : -1;
}

// Decodes up to the first byte outside the alphabet; a lone last character gives nothing.
std::string referenceDecode(const char *text) {
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (; sixBits(*text) >= 0; ++text) {
        bits = bits << 6 | static_cast<uint32_t>(sixBits(*text));
        if (++count % 4 == 0) {
            bytes += static_cast<char>(bits >> 16);
            bytes += static_cast<char>(bits >> 8);
            bytes += static_cast<char>(bits);
            bits = 0;
        }
    }
    if (count % 4 >= 2) {
        bits <<= 6 * (4 - count % 4);
        bytes += static_cast<char>(bits >> 16);
        if (count % 4 == 3) {
            bytes += static_cast<char>(bits >> 8);
        }
    }
    return bytes;
}

void checkBase64(const uint8_t *bytes, uint32_t length, const char *text) {
    char *encoded = _variantBase64Encode(bytes, length);
    FUZZ_CHECK(encoded != nullptr);
    FUZZ_CHECK(std::strlen(encoded) == (length + 2) / 3 * 4);
    uint32_t decodedLength = 0;
    unsigned char *decoded = _variantBase64Decode(encoded, 0, &decodedLength);
    FUZZ_CHECK(decoded != nullptr && decodedLength == length);
    FUZZ_CHECK(length == 0 || std::memcmp(decoded, bytes, length) == 0);
    std::free(decoded);

    // Binary through the variant layer takes the same road.
    TextSink binaryText = textOf(VARIANT_TYPE_BINARY, bytes, length);
    FUZZ_CHECK(binaryText.text == encoded);
    std::free(encoded);
    auto *record =
        reinterpret_cast<VariantRecord *>(variantGet(VARIANT_TYPE_BINARY, binaryText.text.c_str()));
    FUZZ_CHECK(record != nullptr && record->size == length);
    FUZZ_CHECK(length == 0 || std::memcmp(record->data, bytes, length) == 0);
    variantFree(record);

    const std::string expected = referenceDecode(text);
    decoded = _variantBase64Decode(text, 7, &decodedLength);
    FUZZ_CHECK(decoded != nullptr && decodedLength == expected.size());
    FUZZ_CHECK(std::memcmp(decoded, expected.data(), expected.size()) == 0);
    std::free(decoded);
}

bool isCBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// strtoul where unsigned long has 32 bits: a magnitude beyond it gives the limit, "-" negates.
uint32_t referenceUnsignedLong(const char *text) {
    while (isCBlank(*text)) {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    if (*text < '0' || *text > '9') {
        return 0;
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(text, nullptr, 10);
    if (errno == ERANGE || magnitude > UINT32_MAX) {
        return UINT32_MAX;
    }
    return negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
}

// Any text reads as the C library reads it, within each type's limits.
void checkReadingText(const char *text) {
    const long long asLong = std::strtoll(text, nullptr, 10);
    const long long clamped = asLong > INT32_MAX   ? INT32_MAX
                              : asLong < INT32_MIN ? INT32_MIN
                                                   : asLong;
    FUZZ_CHECK(variantGet(VARIANT_TYPE_LONG, text) == clamped);
    FUZZ_CHECK(static_cast<uintptr_t>(variantGet(VARIANT_TYPE_ULONG, text)) ==
               referenceUnsignedLong(text));
    short asShort = 0;
    std::sscanf(text, "%hi", &asShort);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_SHORT, text) == asShort);
    unsigned short asUshort = 0;
    std::sscanf(text, "%hu", &asUshort);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_USHORT, text) == asUshort);
    FUZZ_CHECK(variantGet(VARIANT_TYPE_CHAR, text) == static_cast<signed char>(text[0]));
    FUZZ_CHECK(variantGet(VARIANT_TYPE_STRING, text) == reinterpret_cast<intptr_t>(text));
    auto *record = reinterpret_cast<VariantRecord *>(variantGet(VARIANT_TYPE_DOUBLE, text));
    FUZZ_CHECK(record != nullptr && sameDouble(record->doubleValue, std::atof(text)));
    variantFree(record);
    record = reinterpret_cast<VariantRecord *>(variantGet(VARIANT_TYPE_FLOAT, text));
    FUZZ_CHECK(record != nullptr && record->size == 4);
    FUZZ_CHECK(sameDouble(record->floatValue, static_cast<float>(std::atof(text))));
    variantFree(record);
    const std::string bytes = referenceDecode(text);
    record = reinterpret_cast<VariantRecord *>(variantGet(VARIANT_TYPE_BINARY, text));
    FUZZ_CHECK(record != nullptr && record->size == bytes.size() && record->data != nullptr);
    FUZZ_CHECK(std::memcmp(record->data, bytes.data(), bytes.size()) == 0);
    variantFree(record);
    for (uint32_t unassigned : {0u, 2u, 11u, 0xffffffffu}) {
        FUZZ_CHECK(variantGet(unassigned, text) == 0);
    }
}

// The typed accessors of the tree pair the same conversions with the node and attribute setters.
void checkTypedAccessors(const uint8_t *bytes, const char *text) {
    DomNodeRecord *element = domElementNew("e");
    FUZZ_CHECK(element != nullptr);
    domNodeSetValueVariant(element, VARIANT_TYPE_STRING, text, 0);
    FUZZ_CHECK(std::strcmp(domNodeGetValue(element), text) == 0);
    domNodeSetValueVariant(element, VARIANT_TYPE_LONG, bytes, 4);
    FUZZ_CHECK(domNodeGetValueVariant(element, VARIANT_TYPE_LONG) == readValue<int32_t>(bytes));
    domElementSetAttributeVariant(element, text, VARIANT_TYPE_SHORT, bytes, 2);
    FUZZ_CHECK(domElementGetAttributeVariant(element, text, VARIANT_TYPE_SHORT) ==
               readValue<int16_t>(bytes));
    domElementSetAttributeVariant(element, text, VARIANT_TYPE_SHORT, bytes, 1); // too small
    FUZZ_CHECK(domElementGetAttributeVariant(element, text, VARIANT_TYPE_SHORT) ==
               readValue<int16_t>(bytes));
    domElementUnsetAttribute(element, text);
    FUZZ_CHECK(domElementGetAttributeVariant(element, text, VARIANT_TYPE_LONG) == 0);
    domElementDestroy(element);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uint8_t value[8] = {};
    std::memcpy(value, data, size < sizeof value ? size : sizeof value);
    const std::string text(reinterpret_cast<const char *>(data), size); // cut at a zero byte
    checkIntegerRoundTrips(value);
    checkFloatingRoundTrips(value);
    checkBase64(data, static_cast<uint32_t>(size), text.c_str());
    checkReadingText(text.c_str());
    checkTypedAccessors(value, text.c_str());
    return 0;
}
