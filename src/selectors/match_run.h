// Everything one matching call (one element, or a whole selection) works with: the program,
// the scope, what it has learnt about the tree so far, and scratch space. A run never outlives
// its call; the compiled program stays untouched, so any number of runs may share it.
#pragma once

#include "growable.h"
#include "memo_table.h"
#include "program.h"
#include "tree_steps.h"

#include <torv/dom.h>

namespace torv::selectors {

// A walk in progress over the candidates for one compound: the ancestors or earlier siblings
// of an element (matching upwards), or the children, descendants or later siblings of one
// (:has(), matching downwards).
struct WalkFrame {
    DomNodeRecord *origin;    // upwards: the first candidate; downwards: whose region is walked
    DomNodeRecord *candidate; // the element being tried
    uint32_t complex;
    uint32_t index;      // the compound the candidates are tried for
    uint32_t passedBase; // where this walk's entries in MatchRun::passed begin
    Combinator combinator;
};

// How many candidates a walk tries on its own before it turns to what the run remembers. Short
// walks are cheapest without the table, and a bound keeps every walk linear however deep or
// wide the tree. Ancestors are few in real documents, and counting siblings reads only links;
// but siblings that must be matched are often many, and each costs a test, so those walks turn
// to the table soon.
constexpr int kDirectAncestors = 32;
constexpr int kDirectCount = 32;
constexpr int kDirectSiblings = 4;

inline int directStepsFor(Combinator combinator) {
    return combinator == Combinator::descendant || combinator == Combinator::child
               ? kDirectAncestors
               : kDirectSiblings;
}

// The last result of each compound, so that a parent asked about by each of many children is
// tested once.
struct CompoundResult {
    const DomNodeRecord *node;
    bool result;
};

class MatchRun {
  public:
    // scope: the node :scope stands for, or null (then :scope is a root).
    MatchRun(const Program &program, DomNodeRecord *scope);
    MatchRun(const MatchRun &) = delete;
    MatchRun &operator=(const MatchRun &) = delete;
    ~MatchRun();

    const Program &program;
    DomNodeRecord *const scope;
    MemoTable memo;
    Growable<WalkFrame> frames;
    Growable<DomNodeRecord *> passed; // candidates that failed, waiting for their walk's result
    Growable<char> folded;            // values in lower case, for substring searches
    // Set when memory ran short: every answer after it is meaningless and the call fails.
    bool outOfMemory = false;

#ifdef TORV_COUNT_MATCH_STEPS
    // The work done: compounds tried, walk steps, results looked up and remembered. Only a build
    // for the tests counts it, so that they can show the cost growing linearly with tree and
    // selector.
    uint64_t steps = 0;
    void countStep() {
        ++steps;
    }
#else
    void countStep() {}
#endif

    // The parent as the combinators see it: an element, or the scope itself when the scope is
    // not an element (a document), so that ":scope > p" finds its top-level p elements. Such a
    // scope is the top of its tree: the fragment of a template's contents has the template for
    // its parentNode, but the contents are a tree of their own.
    DomNodeRecord *parentFor(DomNodeRecord *node) const {
        if (!isElement(node)) {
            return nullptr;
        }
        DomNodeRecord *parent = node->parentNode;
        if (parent == nullptr || (!isElement(parent) && parent != scope)) {
            return nullptr;
        }
        return parent;
    }

    bool recall(const void *node, uint32_t feature, uint64_t &value) {
        countStep();
        return memo.find(node, feature, value);
    }
    void remember(const void *node, uint32_t feature, uint64_t value) {
        countStep();
        if (!memo.store(node, feature, value)) {
            outOfMemory = true;
        }
    }

    // The cache slot of a compound, or null when the cache could not be had (made on first use:
    // matching one element often needs none).
    CompoundResult *cachedResult(uint32_t compound) {
        if (cache_ == nullptr && !cacheUnavailable_) {
            makeCache();
        }
        return cache_ != nullptr ? &cache_[compound] : nullptr;
    }

  private:
    void makeCache();

    CompoundResult *cache_ = nullptr;
    bool cacheUnavailable_ = false;
};

} // namespace torv::selectors
