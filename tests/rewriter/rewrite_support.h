// Running a rewrite in tests: the output gathered into a string, the input fed in pieces of a
// given size.
#pragma once

#include <functional>
#include <string>
#include <torv/rewrite.h>

namespace torvtest {

struct RewriteResult {
    std::string output;
    int32_t status = TORV_REWRITER_OK;
    bool fed = true;
};

inline int32_t appendOutput(const char *bytes, size_t length, void *context) {
    static_cast<std::string *>(context)->append(bytes, length);
    return 1;
}

// setup adds the handlers; piece 0 feeds everything at once.
inline RewriteResult rewrite(const std::string &input,
                             const std::function<void(TorvRewriter *)> &setup, size_t piece = 0,
                             uint32_t options = 0) {
    RewriteResult result;
    TorvRewriter *rewriter = torvRewriterNew(appendOutput, &result.output, options);
    if (setup) {
        setup(rewriter);
    }
    const size_t step = piece == 0 ? (input.empty() ? 1 : input.size()) : piece;
    for (size_t at = 0; at < input.size(); at += step) {
        const size_t size = input.size() - at < step ? input.size() - at : step;
        result.fed = torvRewriterFeed(rewriter, input.data() + at, size) != 0 && result.fed;
    }
    result.fed = torvRewriterFinish(rewriter) != 0 && result.fed;
    result.status = torvRewriterStatus(rewriter);
    torvRewriterDestroy(rewriter);
    return result;
}

} // namespace torvtest
