/*
 * Converts typed values to node text and back. On the way in, variantSet checks the size against
 * the type, formats the value into a local buffer or an allocated Base64 string, and hands that
 * text to the setter before the memory goes away. On the way out, variantGet returns an intptr_t
 * that holds an integer, the text pointer itself or a pointer to a heap record, depending on the
 * type. Records come from the FLOAT, DOUBLE and BINARY cases and are released with variantFree.
 */
#include "float_text.h"
#include "integer_text.h"

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <torv/variant.h>
#include <type_traits>

namespace {

using torv::variant::readLong;
using torv::variant::readShort;
using torv::variant::readUnsignedLong;
using torv::variant::readUnsignedShort;

// Size of the one buffer setScalar uses; the longest integer, -2147483648, needs 11 characters and
// the NUL.
constexpr size_t kLongTextSize = 31;
// Bound for the 16-bit types, at most 6 characters (-32768) and the NUL. It must not exceed
// kLongTextSize, whose buffer it shares.
constexpr size_t kShortTextSize = 15;

// getFloat relies on this: 1e39 fits a double but not a float, and the cast gives infinity only
// with this format.
static_assert(std::numeric_limits<float>::is_iec559,
              "narrowing a double beyond the float range must give infinity");

// Whether size reaches the type's minimum (STRING and BINARY need none); false when unassigned.
bool sizeFitsType(uint32_t type, uint32_t size) {
    switch (type) {
        case VARIANT_TYPE_STRING:
        case VARIANT_TYPE_BINARY:
            return true;
        case VARIANT_TYPE_LONG:
        case VARIANT_TYPE_ULONG:
        case VARIANT_TYPE_FLOAT:
            // A larger size passes too; the readers then take just the leading bytes.
            return size >= 4;
        case VARIANT_TYPE_DOUBLE:
            return size >= 8;
        case VARIANT_TYPE_SHORT:
        case VARIANT_TYPE_USHORT:
            return size >= 2;
        case VARIANT_TYPE_CHAR:
            return size >= 1;
        default:
            return false;
    }
}

// Values may sit at any alignment in the caller's memory.
template <typename T>
T readValue(const void *data) {
    // Copying also avoids access through a pointer of another type; the bytes are taken in the
    // machine's own order.
    T value;
    memcpy(&value, data, sizeof value);
    return value;
}

// The formatter may allocate for huge values; when it fails the buffer holds no text to hand on.
template <typename T>
void setFloatingPoint(T value, void *target, VariantSetter setter) {
    char text[torv::variant::kFloatTextSize];
    bool written;
    // A float needs its own writer, since exactness is judged after narrowing: 0.1f gives
    // 0.100000, but widened to a double it would need 0.10000000149011612.
    if constexpr (std::is_same_v<T, float>) {
        written = torv::variant::writeFloatText(value, text);
    } else {
        written = torv::variant::writeDoubleText(value, text);
    }
    if (written) {
        setter(target, text);
    }
}

// The encoded text lives only until the setter returns, so a setter must copy what it keeps. The
// bytes 01 02 arrive as "AQI=".
void setBinary(const void *data, uint32_t size, void *target, VariantSetter setter) {
    char *text = _variantBase64Encode(data, size);
    setter(target, text);
    free(text);
}

// Every type but STRING and BINARY, with data known to hold the type's minimum size.
void setScalar(uint32_t type, const void *data, void *target, VariantSetter setter) {
    char text[kLongTextSize];
    switch (type) {
        case VARIANT_TYPE_LONG:
            snprintf(text, kLongTextSize, "%" PRId32, readValue<int32_t>(data));
            break;
        case VARIANT_TYPE_ULONG:
            snprintf(text, kLongTextSize, "%" PRIu32, readValue<uint32_t>(data));
            break;
        case VARIANT_TYPE_SHORT:
            snprintf(text, kShortTextSize, "%d", int{readValue<int16_t>(data)});
            break;
        case VARIANT_TYPE_USHORT:
            snprintf(text, kShortTextSize, "%u", unsigned{readValue<uint16_t>(data)});
            break;
        case VARIANT_TYPE_FLOAT:
            setFloatingPoint(readValue<float>(data), target, setter);
            return;
        case VARIANT_TYPE_DOUBLE:
            setFloatingPoint(readValue<double>(data), target, setter);
            return;
        default: // VARIANT_TYPE_CHAR
            // A zero char gives an empty text.
            text[0] = readValue<char>(data);
            text[1] = '\0';
            break;
    }
    setter(target, text);
}

// Zeroed, so a field that no getter fills reads as 0 or null.
VariantRecord *newRecord() {
    return static_cast<VariantRecord *>(calloc(1, sizeof(VariantRecord)));
}

// Narrows atof's double just as the read-back test in float_text.cpp does, so a text accepted
// there returns the same float. A text without a number gives a record holding 0; a return of 0
// means no memory.
intptr_t getFloat(const char *text) {
    VariantRecord *record = newRecord();
    if (record == nullptr) {
        return 0;
    }
    record->floatValue = static_cast<float>(atof(text));
    record->size = 4;
    return reinterpret_cast<intptr_t>(record);
}

intptr_t getDouble(const char *text) {
    VariantRecord *record = newRecord();
    if (record == nullptr) {
        return 0;
    }
    record->doubleValue = atof(text);
    record->size = 8;
    return reinterpret_cast<intptr_t>(record);
}

// No memory for the bytes still gives the record, with null data and size 0.
intptr_t getBinary(const char *text) {
    VariantRecord *record = newRecord();
    if (record == nullptr) {
        return 0;
    }
    const size_t length = strlen(text);
    // Clamped to the parameter's 32 bits; the decoder measures the text itself and ignores this
    // argument.
    const auto lengthArgument = static_cast<uint32_t>(length < UINT32_MAX ? length : UINT32_MAX);
    record->data = _variantBase64Decode(text, lengthArgument, &record->size);
    return reinterpret_cast<intptr_t>(record);
}

} // namespace

// When the type is unassigned, the size too small or the data missing for a scalar, the setter is
// not called at all.
extern "C" void variantSet(uint32_t type, const void *data, uint32_t size, void *target,
                           VariantSetter setter) {
    if (setter == nullptr || !sizeFitsType(type, size)) {
        return;
    }
    if (type == VARIANT_TYPE_STRING) {
        // Passed on as it is, null included; size plays no part.
        setter(target, static_cast<const char *>(data));
        return;
    }
    if (type == VARIANT_TYPE_BINARY) {
        // Null with size 0 is an empty value and encodes to an empty text; null with any other
        // size is dropped.
        if (data != nullptr || size == 0) {
            setBinary(data, size, target, setter);
        }
        return;
    }
    if (data != nullptr) {
        setScalar(type, data, target, setter);
    }
}

// A result of 0 can mean a null text, an unassigned type, no memory or simply the number 0. The
// STRING result is the caller's own pointer, not a copy, and must not go to variantFree.
extern "C" intptr_t variantGet(uint32_t type, const char *text) {
    if (text == nullptr) {
        return 0;
    }
    switch (type) {
        case VARIANT_TYPE_STRING:
            return reinterpret_cast<intptr_t>(text);
        case VARIANT_TYPE_LONG:
            return intptr_t{readLong(text)};
        case VARIANT_TYPE_ULONG:
            // Widened without a sign: with a 64-bit intptr_t, 4294967295 stays positive.
            return static_cast<intptr_t>(uintptr_t{readUnsignedLong(text)});
        case VARIANT_TYPE_SHORT:
            return intptr_t{readShort(text)};
        case VARIANT_TYPE_USHORT:
            return intptr_t{readUnsignedShort(text)};
        case VARIANT_TYPE_FLOAT:
            return getFloat(text);
        case VARIANT_TYPE_DOUBLE:
            return getDouble(text);
        case VARIANT_TYPE_CHAR:
            // Sign-extended from 8 bits whether or not plain char is signed: byte 0xE9 gives -23.
            return intptr_t{static_cast<int8_t>(static_cast<unsigned char>(text[0]))};
        case VARIANT_TYPE_BINARY:
            return getBinary(text);
        default:
            return 0;
    }
}

extern "C" void variantFree(VariantRecord *record) {
    if (record == nullptr) {
        return;
    }
    // The data goes first, because its pointer is stored in the record.
    free(record->data);
    free(record);
}
