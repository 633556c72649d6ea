// Matches one StreamSelector against elements as they open, keeping per open element only what
// the selector can ask of an element later: which of its compounds matched there (for > and the
// descendant combinator), which matched at the last element child closed and at any earlier
// child (for + and ~), how many children it had, of each name when :nth-of-type() asks, and how
// many matched each "of S" list. Memory: the depth times the selector's size, plus the names of
// the children of open elements when :nth-of-type() asks.
#pragma once

#include "../html5_tokenizer/tokens.h"
#include "../selectors/match_run.h"
#include "stream_selector.h"

#include <cstdint>
#include <string_view>

namespace torv::rewriter {

// An element as the matcher reads it: names lowercased, values decoded.
struct ElementView {
    html5::TagId id; // by the lowercased name
    size_t depth;    // 1 for the root
    std::string_view name;
    std::string_view exactName; // SVG names in mixed case
    uint8_t ns;                 // DOM_NAMESPACE_HTML, _SVG, _MATHML
    const html5::Attribute *attributes;
    size_t attributeCount;
    bool templateContent; // its children start a tree of their own (a template's contents)
};

class StreamMatcher {
  public:
    explicit StreamMatcher(const StreamSelector &selector);
    StreamMatcher(const StreamMatcher &) = delete;
    StreamMatcher &operator=(const StreamMatcher &) = delete;

    // The element opens inside the current one (the document at first). False when memory ran
    // short; matched says whether the selector matches it.
    bool open(const ElementView &element, bool &matched);
    bool openStateless(const ElementView &element, bool &matched);
    // The current element closes.
    void close();

  private:
    struct Frame {
        uint32_t childCount;
        uint32_t typeBase;     // its children's names in types_ from here on
        uint32_t typeNameBase; // typeNames_ from here on: its children's names
        uint32_t languageBase; // languages_ from here on: its own and its descendants'
        uint32_t languageOffset;
        uint32_t languageLength;
        bool hasLanguage;
        bool isolated;         // children do not see it or what is around it
        bool disablesChildren; // a disabled fieldset
        bool disabledByFieldset;
        bool sawLegend;
        bool disablesOptions; // a disabled optgroup
    };
    struct TypeCount {
        uint32_t nameOffset;
        uint32_t nameLength;
        uint8_t ns;
        uint32_t count;
    };

    uint64_t *bits(size_t frame, int which) {
        return selector_.stateless ? scratchSelf_.data()
                                   : &words_[(frame * 4 + which) * wordCount_];
    }
    bool bit(const uint64_t *set, uint32_t index) const {
        return ((set[index >> 6] >> (index & 63)) & 1) != 0;
    }
    bool prefixMatches(uint32_t complex, uint32_t index);
    bool compoundMatches(uint32_t compound);
    bool listMatches(uint32_t list);
    bool testPasses(const selectors::Test &test, uint32_t testIndex);
    const html5::Attribute *attribute(std::string_view lower, std::string_view exact) const;
    bool languageMatches(const selectors::Test &test) const;
    bool disabled() const;
    uint32_t typePlace() const;

    const StreamSelector &selector_;
    const selectors::Program &program_;
    selectors::MatchRun run_; // scratch space of the attribute comparisons
    size_t wordCount_;
    selectors::Growable<uint64_t> words_;    // per frame: self, ancestors, last child, any child
    selectors::Growable<uint64_t> known_;    // while matching one element: bits worked out
    selectors::Growable<Frame> frames_;      // frames_[0] is the document
    selectors::Growable<uint32_t> counters_; // per frame, counterCount of them
    selectors::Growable<TypeCount> types_;
    selectors::Growable<char> typeNames_;
    selectors::Growable<char> languages_;
    selectors::Growable<uint64_t> scratchSelf_; // stateless: the element's bits
    const ElementView *element_ = nullptr;
    size_t depth_ = 0; // the frame of the element being matched
};

} // namespace torv::rewriter
