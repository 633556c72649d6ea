// Allocation failure at every allocation the tokenizer makes never crashes: feed() or finish()
// says false, and a run that met no failure gives every token.
#include "failing_allocator.h"
#include "html5_tokenizer/tokenizer_impl.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string input() {
    std::string markup = "<!DOCTYPE html PUBLIC \"a\" 'b'><title>x &amp; y</title><p";
    for (int i = 0; i < 40; ++i) {
        markup += " a" + std::to_string(i % 30) + "='v\r\n&lt;" + std::string(i * 7, 'x') + "'";
    }
    markup += "><!-- c\0 -- d --><script>a</scrip></script>&notin;\xE2\x82";
    markup += std::string(3000, 'y') + "<x y=" + std::string(5000, 'z') + ">";
    return markup;
}

// Folds the token stream into a hash without allocating, so that only the tokenizer's own
// allocations meet the failures. Runs of characters hash as their bytes, so however they are cut
// they give the same hash.
struct DigestSink {
    uint64_t digest = 14695981039346656037ull;

    void add(std::string_view bytes) {
        for (const char byte : bytes) {
            digest = (digest ^ static_cast<uint8_t>(byte)) * 1099511628211ull;
        }
    }
    void mark(const char *kind) { add(std::string_view(kind, 2)); }
    void startTag(torv::html5::TagToken &tag) {
        mark("<s");
        add(tag.name);
        for (size_t i = 0; i < tag.attributeCount; ++i) {
            mark("a=");
            add(tag.attributes[i].name);
            mark("v=");
            add(tag.attributes[i].value);
        }
    }
    void endTag(torv::html5::TagToken &tag) {
        mark("<e");
        add(tag.name);
    }
    void characters(std::string_view text, torv::html5::SourceSpan) { add(text); }
    void nullCharacter(torv::html5::SourceSpan) { add(std::string_view("\0", 1)); }
    void comment(const torv::html5::CommentToken &comment) {
        mark("<c");
        add(comment.text);
    }
    void doctype(const torv::html5::DoctypeToken &doctype) {
        mark("<d");
        add(doctype.name);
        add(doctype.publicId);
        add(doctype.systemId);
    }
    void endOfFile() { mark("<f"); }
    bool inForeignContent() { return false; }
};

// The digest of the markup's tokens fed in pieces, and whether the tokenizer took it all.
uint64_t tokenize(const std::string &markup, size_t piece, bool &ok) {
    DigestSink sink;
    torv::html5::Tokenizer<DigestSink> tokenizer(sink);
    tokenizer.setLastStartTag("script");
    ok = true;
    for (size_t at = 0; at < markup.size() && ok; at += piece) {
        ok = tokenizer.feed(markup.data() + at, std::min(piece, markup.size() - at));
    }
    ok = ok && tokenizer.finish();
    return sink.digest;
}

TEST(Html5TokenizerAllocation, FailingAnyAllocationNeverCrashes) {
    const std::string markup = input();
    for (size_t piece : {size_t{100000}, size_t{61}}) {
        bool ok = false;
        const uint64_t expected = tokenize(markup, piece, ok);
        ASSERT_TRUE(ok);
        const int failures = torv_test::failEachAllocation([&] {
            bool fed = false;
            const uint64_t digest = tokenize(markup, piece, fed);
            torv_test::FailingAllocator::disarm();
            if (fed) {
                EXPECT_EQ(digest, expected);
            }
        });
        EXPECT_GT(failures, 0);
    }
}

} // namespace
