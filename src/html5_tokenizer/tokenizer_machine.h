// The tokenizer's machine (tokenizer_impl.h includes this after the class): the dispatch to the
// groups of states, each group in a file of its own in the order of the HTML standard's
// "Tokenization" section. Each step reads from p in the state it handles, returns where it
// stopped, and leaves the next state in state_; the machine stops at the end of the piece or
// where a state needs bytes that have not come yet.
#pragma once

#if defined(__GNUC__)
#define TORV_HTML5_INLINE [[gnu::always_inline]] inline
#else
#define TORV_HTML5_INLINE inline
#endif

namespace torv::html5 {

template <class Sink>
auto Tokenizer<Sink>::machine(Ptr p) -> Ptr {
    while (p != end_ && !stalled_ && !failed_) {
        if (state_ == State::kData) {
            p = tagStates(p);
        } else if (detail::isTextState(state_)) {
            p = textStates(p);
        } else if (state_ <= State::kTagName) {
            p = tagStates(p);
        } else if (state_ <= State::kScriptDataEscapedEndTagName) {
            p = endTagStates(p);
        } else if (state_ <= State::kSelfClosingStartTag) {
            p = tagStates(p);
        } else if (state_ <= State::kCommentEndBang) {
            p = commentStates(p);
        } else if (state_ <= State::kBogusDoctype) {
            p = doctypeStates(p);
        } else if (state_ <= State::kCdataSectionEnd) {
            p = textStates(p);
        } else {
            p = referenceStates(p);
        }
    }
    return p;
}

// Each group of states runs in a loop of its own while the machine stays in the group, so that
// the common paths through a tag or a run of text need no dispatch beyond the state's case.
template <class Sink>
auto Tokenizer<Sink>::textStates(Ptr p) -> Ptr {
    do {
        p = textStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ != State::kData &&
             (detail::isTextState(state_) || state_ == State::kCdataSectionBracket ||
              state_ == State::kCdataSectionEnd));
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::endTagStates(Ptr p) -> Ptr {
    do {
        p = endTagStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kRcdataLessThanSign &&
             state_ <= State::kScriptDataEscapedEndTagName);
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::tagStates(Ptr p) -> Ptr {
    do {
        p = tagStep(p);
    } while (p != end_ && !stalled_ && !failed_ &&
             (state_ == State::kData || (state_ >= State::kTagOpen && state_ <= State::kTagName) ||
              (state_ >= State::kBeforeAttributeName && state_ <= State::kSelfClosingStartTag)));
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::commentStates(Ptr p) -> Ptr {
    do {
        p = commentStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kBogusComment &&
             state_ <= State::kCommentEndBang);
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::doctypeStates(Ptr p) -> Ptr {
    do {
        p = doctypeStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kDoctype &&
             state_ <= State::kBogusDoctype);
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::referenceStates(Ptr p) -> Ptr {
    do {
        p = referenceStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kCharacterReference);
    return p;
}

} // namespace torv::html5

#include "comment_states.h"
#include "doctype_states.h"
#include "end_of_file.h"
#include "end_tag_states.h"
#include "reference_states.h"
#include "tag_states.h"
#include "text_states.h"
