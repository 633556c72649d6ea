// Reading integers from node texts with the exact limits of each variant type.
#pragma once

#include <cstdint>

namespace torv::variant {

// Decimal, as strtol does with base 10 where long has 32 bits: blanks (the C locale's), an
// optional sign, digits; out-of-range values give the nearest limit.
int32_t readLong(const char *text);

// Decimal, as strtoul does with base 10 where unsigned long has 32 bits: a magnitude beyond
// UINT32_MAX gives UINT32_MAX, otherwise a leading "-" negates modulo 2^32.
uint32_t readUnsignedLong(const char *text);

// As sscanf "%hi" on glibc with 64-bit long: base from the prefix (0x hexadecimal, 0 octal).
int16_t readShort(const char *text);

// As sscanf "%hu" on glibc with 64-bit long: decimal with an optional sign.
uint16_t readUnsignedShort(const char *text);

} // namespace torv::variant
