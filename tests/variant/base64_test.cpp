// Base64 in both directions: RFC 4648 section 4 vectors, tails, stops and full round trips.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/variant.h>
#include <vector>

namespace {

// The encoder's text belongs to the caller and is released with free. EXPECT_NE does not end the
// function, so a null text is turned into an empty string before it is copied.
std::string encode(const std::string &bytes) {
    char *text = _variantBase64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_NE(text, nullptr);
    std::string result = text == nullptr ? "" : text;
    free(text);
    return result;
}

std::string decode(const char *text, uint32_t lengthArgument) {
    // The start value is one that no test text decodes to, so finding it unchanged means that the
    // decoder never wrote the length.
    uint32_t length = 0xDEADBEEF;
    unsigned char *bytes = _variantBase64Decode(text, lengthArgument, &length);
    EXPECT_NE(bytes, nullptr);
    EXPECT_NE(length, 0xDEADBEEF);
    std::string result(reinterpret_cast<const char *>(bytes), bytes == nullptr ? 0 : length);
    free(bytes);
    return result;
}

// Passes the true length of the text; the other overload lets a test pass a wrong one.
std::string decode(const char *text) {
    return decode(text, static_cast<uint32_t>(strlen(text)));
}

struct Vector {
    const char *bytes;
    const char *text;
};

constexpr Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesRfcVectors) {
    for (const Vector &vector : kRfcVectors) {
        EXPECT_EQ(encode(vector.bytes), vector.text) << vector.bytes;
    }
}

TEST(Base64, DecodesRfcVectorsWithAndWithoutPadding) {
    for (const Vector &vector : kRfcVectors) {
        EXPECT_EQ(decode(vector.text), vector.bytes) << vector.text;
        std::string unpadded = vector.text;
        // For "Zg==" the last other character is at index 1, so erasing starts at 2 and leaves
        // "Zg". For an empty text npos + 1 wraps to 0, which erases nothing.
        unpadded.erase(unpadded.find_last_not_of('=') + 1);
        EXPECT_EQ(decode(unpadded.c_str()), vector.bytes) << unpadded;
    }
}

TEST(Base64, EncodesEveryByteValue) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    const std::string text = encode(bytes);
    // Six bytes, 0 to 5, fill the first eight characters. 256 is 85 * 3 + 1, so the text ends with
    // the group for FC FD FE, "/P3+", and then the lone FF, "/w==".
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
    EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
    EXPECT_EQ(decode(text.c_str()), bytes);
}

TEST(Base64, DecodingStopsAtTheFirstByteOutsideTheAlphabet) {
    struct Case {
        const char *text;
        std::string bytes;
    };
    // In "Zh" the letters stand for 25 and 33, bits 011001 100001: the first eight make 0x66, 'f',
    // and the last four are dropped. One literal is split after \x80 because the F that follows
    // would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"", ""},
        {"=", ""},
        {"==Zm9v", ""},
        {"Z", ""},          // a lone character gives nothing
        {"Zm9", "fo"},      // three characters give two bytes
        {"Zm9vY", "foo"},   // the fifth character is dropped
        {"Zm9vYg", "foob"}, // two characters give one byte
        {"Zh", "f"},        // low bits short of a byte are discarded
        {"Zm9v\nYmFy", "foo"},
        {"Zm9v YmFy", "foo"},
        {"Zg==Zm9v", "f"},
        {"Zm-v", "f"},
        {"Zm_v", "f"},
        {"Zm9vY\x80"
         "Fy",
         "foo"},
        {"Zm9v\xFFYmFy", "foo"},
        {"Zm9vYmF\x01", "fooba"},
        {"////", "\xFF\xFF\xFF"},
        {"++++", "\xFB\xEF\xBE"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, DecodingIgnoresTheLengthArgument) {
    // The text has eight characters. Shorter and longer arguments all give the six bytes, so the
    // end comes from the text itself and it must be terminated.
    for (const uint32_t lengthArgument : {0u, 3u, 9u, 1000u, UINT32_MAX}) {
        EXPECT_EQ(decode("Zm9vYmFy", lengthArgument), "foobar") << lengthArgument;
    }
}

TEST(Base64, EncodingTwoHundredBytesGivesOneLine) {
    std::string bytes(200, '\0');
    for (size_t index = 0; index < bytes.size(); ++index) {
        // The sum is cut to one byte. As 7 is odd, the 200 bytes are all different.
        bytes[index] = static_cast<char>(index * 7 + 3);
    }
    const std::string text = encode(bytes);
    // (200 + 2) / 3 is 67 groups of four characters, 268 in all. That is well past the 76
    // characters at which MIME encoders break lines.
    EXPECT_EQ(text.size(), 268u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(decode(text.c_str()), bytes);
}

// Patterns that exercise every bit position: zeros, ones, a counter and pseudo-random bytes.
std::string patternBytes(size_t length, int pattern) {
    std::string bytes(length, '\0');
    // The start depends on the length alone, so each length has its own bytes and a failure can be
    // repeated.
    uint32_t state = 0x9E3779B9u + static_cast<uint32_t>(length);
    for (size_t index = 0; index < length; ++index) {
        state = state * 1664525u + 1013904223u;
        // Pattern 3 takes the top eight bits, since the low bits of such a generator repeat after
        // a short period.
        const unsigned value = pattern == 0   ? 0u
                               : pattern == 1 ? 0xFFu
                               : pattern == 2 ? static_cast<unsigned>(index)
                                              : state >> 24;
        bytes[index] = static_cast<char>(value);
    }
    return bytes;
}

TEST(Base64, RoundTripsEveryLengthUpToOneThousand) {
    // The lengths run through all three remainders modulo 3, and so through texts with no, one and
    // two padding characters.
    for (size_t length = 0; length <= 1000; ++length) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            const std::string bytes = patternBytes(length, pattern);
            const std::string text = encode(bytes);
            ASSERT_EQ(text.size(), (length + 2) / 3 * 4) << length;
            ASSERT_EQ(decode(text.c_str()), bytes) << "length " << length << " pattern " << pattern;
        }
    }
}

TEST(Base64, RoundTripsOneMebibyte) {
    // 1048576 leaves remainder 1 modulo 3, so the text has 1398104 characters and ends in two
    // padding characters.
    const std::string bytes = patternBytes(size_t{1} << 20, 3);
    const std::string text = encode(bytes);
    ASSERT_EQ(text.size(), ((size_t{1} << 20) + 2) / 3 * 4);
    // Compared inside EXPECT_TRUE so that a failure does not print a mebibyte of bytes.
    EXPECT_TRUE(decode(text.c_str()) == bytes);
}

TEST(Base64, NullInputs) {
    // Null data is an error only when the size is not zero. With size 0 the result is an allocated
    // empty text, which the caller must free.
    EXPECT_EQ(_variantBase64Encode(nullptr, 1), nullptr);
    char *empty = _variantBase64Encode(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    free(empty);

    uint32_t length = 77;
    EXPECT_EQ(_variantBase64Decode(nullptr, 0, &length), nullptr);
    EXPECT_EQ(length, 77u);
    // The length pointer may be null; the caller then has to know the number of bytes, here 3,
    // since the result is compared without looking for a terminator.
    unsigned char *bytes = _variantBase64Decode("Zm9v", 4, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(memcmp(bytes, "foo", 3), 0);
    free(bytes);
}

} // namespace
