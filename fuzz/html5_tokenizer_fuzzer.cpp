// The HTML standard's tokenizer: the same bytes fed as one piece and as pieces cut at random
// points give the same tokens (runs of characters merged), and every span lies within the input,
// in order. The consumer may switch states after start tags as the tree construction does.
//
// Input: a byte of options (initial state, foreign content, last start tag, switching), a byte
// choosing the largest piece (1 to 128 bytes), a byte seeding the cuts, then the markup.
#include "fuzz_support.h"
#include "html5_tokenizer/tokenizer_impl.h"
#include "token_recorder.h"

#include <random>
#include <string>
#include <vector>

namespace {

using torv::html5::TokenizerState;

struct SwitchingRecorder : torv_test::TokenRecorder {
    torv::html5::Tokenizer<SwitchingRecorder> *tokenizer = nullptr;
    bool switching = false;

    void startTag(torv::html5::TagToken &tag) {
        torv_test::TokenRecorder::startTag(tag);
        if (!switching) {
            return;
        }
        using torv::html5::TagId;
        switch (tag.id) {
            case TagId::kTitle:
            case TagId::kTextarea:
                tokenizer->switchTo(TokenizerState::kRcdata);
                break;
            case TagId::kStyle:
            case TagId::kXmp:
            case TagId::kIframe:
            case TagId::kNoembed:
            case TagId::kNoframes:
                tokenizer->switchTo(TokenizerState::kRawtext);
                break;
            case TagId::kScript:
                tokenizer->switchTo(TokenizerState::kScriptData);
                break;
            case TagId::kPlaintext:
                tokenizer->switchTo(TokenizerState::kPlaintext);
                break;
            case TagId::kSvg:
            case TagId::kMath:
                foreign = true;
                break;
            default:
                break;
        }
    }
};

constexpr TokenizerState kStates[] = {TokenizerState::kData,      TokenizerState::kRcdata,
                                      TokenizerState::kRawtext,   TokenizerState::kScriptData,
                                      TokenizerState::kPlaintext, TokenizerState::kCdataSection};
constexpr const char *kLastStartTags[] = {nullptr, "script", "title", "textarea"};

struct Options {
    TokenizerState state;
    bool foreign;
    const char *lastStartTag;
    bool switching;
};

std::vector<std::string> tokenize(std::string_view markup, const Options &options,
                                  const std::vector<size_t> &cuts) {
    SwitchingRecorder recorder;
    recorder.inputLength = markup.size();
    recorder.foreign = options.foreign;
    recorder.switching = options.switching;
    torv::html5::Tokenizer<SwitchingRecorder> tokenizer(recorder);
    recorder.tokenizer = &tokenizer;
    tokenizer.switchTo(options.state);
    if (options.lastStartTag != nullptr) {
        tokenizer.setLastStartTag(options.lastStartTag);
    }
    size_t from = 0;
    for (size_t cut : cuts) {
        FUZZ_CHECK(torv_test::feedCopy(tokenizer, markup.data() + from, cut - from));
        from = cut;
    }
    FUZZ_CHECK(torv_test::feedCopy(tokenizer, markup.data() + from, markup.size() - from));
    FUZZ_CHECK(tokenizer.finish());
    if (!recorder.spanErrors.empty()) {
        std::fprintf(stderr, "span: %s\n", recorder.spanErrors.front().c_str());
        std::abort();
    }
    return recorder.tokens;
}

std::string joined(const std::vector<std::string> &tokens) {
    std::string out;
    for (const auto &token : tokens) {
        out += token + "\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    torv_fuzz::ByteReader reader(data, size);
    const uint8_t optionBits = reader.byte();
    const Options options{kStates[(optionBits & 7) % 6], (optionBits & 8) != 0,
                          kLastStartTags[(optionBits >> 4) & 3], (optionBits & 64) != 0};
    const size_t largestPiece = 1 + reader.byte() % 128;
    std::minstd_rand cutter(reader.byte());
    const std::string_view markup = reader.rest();

    const std::vector<std::string> whole = tokenize(markup, options, {});
    std::vector<size_t> cuts;
    for (size_t at = 0;;) {
        at += 1 + cutter() % largestPiece;
        if (at >= markup.size()) {
            break;
        }
        cuts.push_back(at);
    }
    torv_fuzz::checkSame(joined(tokenize(markup, options, cuts)), joined(whole), "pieces");
    return 0;
}
