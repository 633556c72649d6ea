// torv select --stream: the matches of a streamable selector, found by the rewriter as the
// input streams, without a tree. A match's markup is its bytes in the input, from its start
// tag to where it ends; only the input from the first unfinished match on is kept.
#include "commands.h"
#include "match_output.h"

#include <deque>
#include <string>
#include <torv/torv.hpp>

namespace torv_tool {

namespace {

struct Match {
    uint64_t begin = 0;
    uint64_t end = 0;
    bool done = false;
    bool written = true; // false: an element without the attribute asked for
    std::string text;
};

class StreamSelection {
  public:
    StreamSelection(const Request &request, std::FILE *out)
        : request_(request), writer_(out, request.nulSeparated),
          rewriter_([this](std::string_view bytes) { decided_ += bytes.size(); },
                    request.scripting ? TORV_REWRITER_SCRIPTING : 0) {
        rewriter_.onElement(request.selector,
                            [this](torv::RewriterElement &element) { opened(element); });
        if (request.matchPart == MatchPart::text) {
            rewriter_.onText(request.selector, [this](torv::RewriterText &text) {
                for (Match &match : matches_) {
                    if (!match.done) {
                        match.text.append(text.chunk());
                    }
                }
            });
        }
    }

    void read(std::string_view piece) {
        if (request_.matchPart == MatchPart::markup) {
            window_.append(piece); // only markup is taken from the input
        }
        rewriter_.write(piece);
        settle();
    }

    bool finish() {
        rewriter_.end();
        settle();
        return wrote_;
    }

  private:
    void opened(torv::RewriterElement &element) {
        Match match;
        const torv::SourceRange source = element.source();
        match.begin = source.begin;
        match.end = source.end;
        if (request_.matchPart == MatchPart::attribute) {
            const std::optional<std::string_view> value = element.attribute(request_.attribute);
            match.written = value.has_value();
            match.text = value ? std::string(*value) : std::string();
            match.done = true;
        } else if (!element.canHaveContent()) {
            match.done = true;
        } else {
            const uint64_t id = firstId_ + matches_.size();
            element.onEndTag([this, id](torv::RewriterEndTag &endTag) {
                Match &ended = matches_[static_cast<size_t>(id - firstId_)];
                ended.end = endTag.source().end;
                ended.done = true;
            });
        }
        matches_.push_back(std::move(match));
    }

    // Writes the finished matches at the front, in the order they started, and drops the
    // input no unfinished match needs.
    void settle() {
        while (!matches_.empty() && matches_.front().done) {
            const Match &match = matches_.front();
            if (match.written) {
                if (request_.matchPart == MatchPart::markup) {
                    writer_.write(std::string_view(window_).substr(
                        static_cast<size_t>(match.begin - windowBase_),
                        static_cast<size_t>(match.end - match.begin)));
                } else {
                    writer_.write(match.text);
                }
                wrote_ = true;
            }
            matches_.pop_front();
            ++firstId_;
        }
        if (request_.matchPart != MatchPart::markup) {
            return;
        }
        // Input the rewriter has not written back yet may hold a tag that started in an earlier
        // piece and becomes a match in a later one.
        uint64_t keepFrom = decided_;
        if (!matches_.empty() && matches_.front().begin < keepFrom) {
            keepFrom = matches_.front().begin;
        }
        if (keepFrom > windowBase_) {
            window_.erase(0, static_cast<size_t>(keepFrom - windowBase_));
            windowBase_ = keepFrom;
        }
    }

    const Request &request_;
    MatchWriter writer_;
    torv::Rewriter rewriter_;
    std::deque<Match> matches_;
    uint64_t firstId_ = 0; // the id of matches_.front()
    std::string window_;   // the input from windowBase_ on, for markup
    uint64_t windowBase_ = 0;
    uint64_t decided_ = 0; // the input the rewriter has written back, byte for byte
    bool wrote_ = false;
};

} // namespace

void checkStreamSelector(const std::string &selector) {
    torv::Rewriter rewriter([](std::string_view) {});
    rewriter.onElement(selector, [](torv::RewriterElement &) {});
}

int runSelectStream(const Request &request, InputSource &input, std::FILE *out) {
    StreamSelection selection(request, out);
    input.readPieces([&](std::string_view piece) { selection.read(piece); });
    return selection.finish() ? 0 : 1;
}

} // namespace torv_tool
