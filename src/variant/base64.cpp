#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <torv/variant.h>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kOutside = 0x80; // above every 6-bit value, so one OR tests four

// Every byte outside the alphabet (pad, blanks, NUL, high bytes) maps to kOutside. Built once at
// compile time: the same table on every call, without rebuilding it.
constexpr std::array<uint8_t, 256> makeReverseTable() {
    std::array<uint8_t, 256> table{};
    for (auto &entry : table) {
        entry = kOutside;
    }
    for (uint8_t value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kReverse = makeReverseTable();

// The encoded size would not fit in size_t (only possible where size_t has 32 bits).
bool encodedSizeOverflows(uint32_t length) {
    const size_t groups = length / 3u + (length % 3u != 0u);
    return groups > (SIZE_MAX - 1u) / 4u;
}

void encodeGroup(const unsigned char *in, char *out) {
    const uint32_t bits = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 63u];
    out[2] = kAlphabet[(bits >> 6) & 63u];
    out[3] = kAlphabet[bits & 63u];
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

// Four characters known to be in the alphabet give three bytes.
void decodeGroup(const uint8_t *values, unsigned char *out) {
    const uint32_t bits = uint32_t{values[0]} << 18 | uint32_t{values[1]} << 12 |
                          uint32_t{values[2]} << 6 | values[3];
    out[0] = static_cast<unsigned char>(bits >> 16);
    out[1] = static_cast<unsigned char>(bits >> 8);
    out[2] = static_cast<unsigned char>(bits);
}

// The characters of an unfinished group (at most three) before the stop; returns bytes written.
size_t decodeTail(const unsigned char *in, size_t available, unsigned char *out) {
    uint8_t values[4] = {0, 0, 0, 0};
    size_t count = 0;
    while (count < available && count < 3 && kReverse[in[count]] != kOutside) {
        values[count] = kReverse[in[count]];
        ++count;
    }
    if (count < 2) {
        return 0;
    }
    unsigned char bytes[3];
    decodeGroup(values, bytes);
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
        const uint8_t values[4] = {kReverse[in[index]], kReverse[in[index + 1]],
                                   kReverse[in[index + 2]], kReverse[in[index + 3]]};
        if (((values[0] | values[1] | values[2] | values[3]) & kOutside) != 0) {
            break;
        }
        decodeGroup(values, bytes + written);
    }
    written += decodeTail(in + index, limit - index, bytes + written);
    if (outLength != nullptr) {
        *outLength = static_cast<uint32_t>(written);
    }
    return bytes;
}
