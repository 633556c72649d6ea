#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <torv/variant.h>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Set in every decoding entry of a byte outside the alphabet (pad, blanks, NUL, high bytes); it
// lies above the 24 bits of a group, so one test after OR-ing four entries checks them all.
constexpr uint32_t kOutsideBit = 1u << 24;

// For each of a group's four positions, a byte's six bits already shifted into place. Built at
// compile time: the same tables on every call, without rebuilding them.
struct DecodeTables {
    uint32_t shifted[4][256];
};

constexpr DecodeTables makeDecodeTables() {
    DecodeTables tables{};
    for (unsigned position = 0; position < 4; ++position) {
        for (auto &entry : tables.shifted[position]) {
            entry = kOutsideBit;
        }
        for (uint32_t value = 0; value < 64; ++value) {
            const auto byte = static_cast<unsigned char>(kAlphabet[value]);
            tables.shifted[position][byte] = value << (18 - 6 * position);
        }
    }
    return tables;
}

constexpr DecodeTables kDecode = makeDecodeTables();

// The two characters of every 12-bit value, so a group of three bytes takes two lookups.
struct EncodePairs {
    char pair[4096][2];
};

constexpr EncodePairs makeEncodePairs() {
    EncodePairs pairs{};
    for (unsigned value = 0; value < 4096; ++value) {
        pairs.pair[value][0] = kAlphabet[value >> 6];
        pairs.pair[value][1] = kAlphabet[value & 63u];
    }
    return pairs;
}

constexpr EncodePairs kEncode = makeEncodePairs();

// The encoded size would not fit in size_t (only possible where size_t has 32 bits).
bool encodedSizeOverflows(uint32_t length) {
    const size_t groups = length / 3u + (length % 3u != 0u);
    return groups > (SIZE_MAX - 1u) / 4u;
}

void encodeGroup(const unsigned char *in, char *out) {
    const uint32_t bits = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    memcpy(out, kEncode.pair[bits >> 12], 2);
    memcpy(out + 2, kEncode.pair[bits & 0xFFFu], 2);
}

// One or two trailing bytes; the missing ones count as zero bits.
void encodeTail(const unsigned char *in, size_t remaining, char *out) {
    unsigned char group[3] = {in[0], remaining > 1 ? in[1] : uint8_t{0}, 0};
    encodeGroup(group, out);
    out[3] = '=';
    if (remaining == 1) {
        out[2] = '=';
    }
}

// The 24 bits of a group's three bytes, written in order.
void writeGroup(uint32_t bits, unsigned char *out) {
    out[0] = static_cast<unsigned char>(bits >> 16);
    out[1] = static_cast<unsigned char>(bits >> 8);
    out[2] = static_cast<unsigned char>(bits);
}

// The characters of an unfinished group (at most three) before the stop; returns bytes written.
size_t decodeTail(const unsigned char *in, size_t available, unsigned char *out) {
    uint32_t bits = 0;
    size_t count = 0;
    while (count < available && count < 3 &&
           (kDecode.shifted[count][in[count]] & kOutsideBit) == 0) {
        bits |= kDecode.shifted[count][in[count]];
        ++count;
    }
    if (count < 2) {
        return 0;
    }
    unsigned char bytes[3];
    writeGroup(bits, bytes);
    memcpy(out, bytes, count - 1);
    return count - 1;
}

// The characters that decode to at most UINT32_MAX bytes, so the count fits outLength.
constexpr size_t kMaxDecodedCharacters =
    SIZE_MAX / 4u > UINT32_MAX / 3u ? size_t{UINT32_MAX / 3u} * 4u : SIZE_MAX;

} // namespace

extern "C" char *_variantBase64Encode(const void *data, uint32_t length) {
    if ((data == nullptr && length != 0) || encodedSizeOverflows(length)) {
        return nullptr;
    }
    const size_t encodedLength = (size_t{length} + 2u) / 3u * 4u;
    char *text = static_cast<char *>(calloc(encodedLength + 1u, 1));
    if (text == nullptr) {
        return nullptr;
    }
    const auto *in = static_cast<const unsigned char *>(data);
    const size_t fullGroupBytes = length - length % 3u;
    char *out = text;
    for (size_t index = 0; index < fullGroupBytes; index += 3, out += 4) {
        encodeGroup(in + index, out);
    }
    if (fullGroupBytes < length) {
        encodeTail(in + fullGroupBytes, length - fullGroupBytes, out);
    }
    return text;
}

extern "C" unsigned char *_variantBase64Decode(const char *text, uint32_t /*length*/,
                                               uint32_t *outLength) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t textLength = strlen(text);
    auto *bytes = static_cast<unsigned char *>(malloc(textLength - textLength / 4u + 1u));
    if (bytes == nullptr) {
        return nullptr;
    }
    const auto *in = reinterpret_cast<const unsigned char *>(text);
    const size_t limit = textLength < kMaxDecodedCharacters ? textLength : kMaxDecodedCharacters;
    size_t index = 0;
    size_t written = 0;
    for (; index + 4 <= limit; index += 4, written += 3) {
        const uint32_t bits = kDecode.shifted[0][in[index]] | kDecode.shifted[1][in[index + 1]] |
                              kDecode.shifted[2][in[index + 2]] | kDecode.shifted[3][in[index + 3]];
        if ((bits & kOutsideBit) != 0) {
            break;
        }
        writeGroup(bits, bytes + written);
    }
    written += decodeTail(in + index, limit - index, bytes + written);
    if (outLength != nullptr) {
        *outLength = static_cast<uint32_t>(written);
    }
    return bytes;
}
