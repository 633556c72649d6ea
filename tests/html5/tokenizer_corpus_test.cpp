// The tokenizer on the real HTML files of the shared corpus: the same tokens whatever the pieces
// (runs of characters merged), every span within the file and in order.
#include "corpus.h"
#include "html5_tokenizer/tokenizer_impl.h"
#include "token_recorder.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> tokensInPieces(const std::string &bytes, size_t piece) {
    torv_test::TokenRecorder recorder;
    recorder.inputLength = bytes.size();
    torv::html5::Tokenizer<torv_test::TokenRecorder> tokenizer(recorder);
    for (size_t at = 0; at < bytes.size(); at += piece) {
        EXPECT_TRUE(
            torv_test::feedCopy(tokenizer, bytes.data() + at, std::min(piece, bytes.size() - at)));
    }
    EXPECT_TRUE(tokenizer.finish());
    EXPECT_EQ(recorder.spanErrors, std::vector<std::string>{});
    return recorder.tokens;
}

TEST(Html5TokenizerCorpus, GivesTheSameTokensWhateverThePieces) {
    const std::vector<std::string> files = torv_test::corpusFiles(".html");
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason(".html");
    }
    for (const std::string &path : files) {
        const std::string bytes = torv_test::readFile(path);
        const std::vector<std::string> whole = tokensInPieces(bytes, bytes.size() + 1);
        EXPECT_GT(whole.size(), 1000u) << path;
        for (size_t piece : {size_t{65536}, size_t{61}}) {
            EXPECT_TRUE(tokensInPieces(bytes, piece) == whole) << path << " in pieces of " << piece;
        }
    }
}

} // namespace
