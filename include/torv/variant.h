/*
 * torv typed values: conversions between typed values and node strings,
 * base64 (RFC 4648 section 4), and the typed accessors of nodes and
 * attributes.
 */
#ifndef TORV_VARIANT_H
#define TORV_VARIANT_H

#include <stdint.h>
#include <torv/dom.h>
#include <torv/export.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARIANT_TYPE_STRING 1u  /* NUL-terminated string, used unchanged */
#define VARIANT_TYPE_LONG 3u    /* int32_t */
#define VARIANT_TYPE_ULONG 4u   /* uint32_t */
#define VARIANT_TYPE_SHORT 5u   /* int16_t */
#define VARIANT_TYPE_USHORT 6u  /* uint16_t */
#define VARIANT_TYPE_FLOAT 7u   /* float */
#define VARIANT_TYPE_DOUBLE 8u  /* double */
#define VARIANT_TYPE_CHAR 9u    /* one byte */
#define VARIANT_TYPE_BINARY 10u /* bytes with a length, as base64 text */

/* What variantGet allocates for FLOAT, DOUBLE and BINARY; released with
 * variantFree. */
typedef struct VariantRecord {
    float floatValue;    /* FLOAT; else 0 */
    double doubleValue;  /* DOUBLE; else 0 */
    unsigned char *data; /* BINARY: decoded bytes, owned; else null */
    uint32_t size;       /* 4, 8, or the number of decoded bytes */
} VariantRecord;

/* Receives the text of a value; the text lives only during the call and may
 * be null (STRING from null data, BINARY when memory ran out). */
typedef void (*VariantSetter)(void *target, const char *text);

/* Turns the typed value at data into text and calls setter(target, text) at
 * most once. Nothing happens when size is below the type's minimum (4 for
 * LONG, ULONG and FLOAT, 8 for DOUBLE, 2 for SHORT and USHORT, 1 for CHAR),
 * the type is not assigned, or setter is null; nor when data is null for a
 * type that reads it (every type but STRING, and BINARY with a size of 0).
 * STRING hands data itself over, null included. Integers are written in
 * decimal, CHAR as a one-byte string, BINARY as base64. FLOAT and DOUBLE are
 * written so that variantGet reads back exactly the value stored: as "%f"
 * (six decimals, never cut: 3.140000, -2.000000) when that text reads back
 * as the same value, otherwise as the shortest text that does (1e-09,
 * 0.30000000000000004); infinities and NaN as inf, -inf and nan. */
TORV_API void variantSet(uint32_t type, const void *data, uint32_t size, void *target,
                         VariantSetter setter);

/* Reads text as the type says. Integers and CHAR: the number itself,
 * sign-extended (signed types) or zero-extended. STRING: the address of text
 * itself (borrowed). FLOAT, DOUBLE, BINARY: the address of a new
 * VariantRecord that the caller releases with variantFree (0 when memory is
 * short; a BINARY record whose decoded bytes find no memory comes with null
 * data and size 0). A null text or an unassigned type gives 0. */
TORV_API intptr_t variantGet(uint32_t type, const char *text);

/* Releases a record from variantGet and its data; null does nothing. */
TORV_API void variantFree(VariantRecord *record);

/* A new NUL-terminated base64 string of length bytes (caller frees), or null
 * when memory is short or data is null with a non-zero length. */
TORV_API char *_variantBase64Encode(const void *data, uint32_t length);

/* Decodes text up to its NUL (length is not consulted), stopping at the first
 * byte outside the alphabet. Returns a new block (caller frees; not
 * NUL-terminated) and stores the byte count through outLength (unless it is
 * null); null when memory is short or text is null, and outLength is then
 * untouched. */
TORV_API unsigned char *_variantBase64Decode(const char *text, uint32_t length,
                                             uint32_t *outLength);

/* ---- Typed node and attribute values ----------------------------------- */

typedef struct DomElementSetterRecord {
    DomNodeRecord *element;
    const char *name;
} DomElementSetterRecord;

/* Sets the node's value from a typed value (see variantSet); nothing for a
 * null node, or when variantSet calls no setter or hands it a null text. */
TORV_API void domNodeSetValueVariant(DomNodeRecord *node, uint32_t type, const void *data,
                                     uint32_t size);
/* variantGet of the node's value (0 for a null node or value): for FLOAT,
 * DOUBLE and BINARY a record the caller releases with variantFree, for STRING
 * the node's own value. */
TORV_API intptr_t domNodeGetValueVariant(DomNodeRecord *node, uint32_t type);
/* Sets the named attribute from a typed value (see variantSet); nothing for a
 * null element or name, or when variantSet calls no setter. */
TORV_API void domElementSetAttributeVariant(DomNodeRecord *element, const char *name, uint32_t type,
                                            const void *data, uint32_t size);
/* variantGet of the attribute's value, owned as domNodeGetValueVariant says;
 * 0 for a null element or name, or when the attribute is missing. */
TORV_API intptr_t domElementGetAttributeVariant(DomNodeRecord *element, const char *name,
                                                uint32_t type);
/* domElementSetAttribute(record->element, record->name, value); nothing when
 * any of them is null. */
TORV_API void _domElementSetter(DomElementSetterRecord *record, const char *value);

#ifdef __cplusplus
}
#endif

#endif /* TORV_VARIANT_H */
