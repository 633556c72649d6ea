// What a selection can rule out from the element index alone (element_index.h): for each
// selector of the root list, the names, attribute names, ids and classes that its last
// compounds ask for, followed leftwards through > and + from entry to entry, and for one step
// through a blank or ~. Every condition is one the element must meet to match, so an element the
// filter refuses cannot match, and an element it passes is matched in full.
#pragma once

#include "element_index.h"
#include "growable.h"
#include "program.h"

#include <cstdint>

namespace torv::selectors {

class IndexFilter {
  public:
    // entryCount: the entries of the index the filter will be asked about.
    IndexFilter(const Program &program, uint32_t entryCount);
    IndexFilter(const IndexFilter &) = delete;
    IndexFilter &operator=(const IndexFilter &) = delete;

    // Whether the entry may match; asked of every entry of the index in turn, from the first.
    bool passes(const ElementEntry *entries, uint32_t at) {
        for (uint32_t i = 0; i < searchCount_; ++i) {
            noteReach(searches_[i], entries, at);
        }
        if (nameCount_ != 0 && !hasRootName(entries[at].nameHash)) {
            return false;
        }
        if (acceptsAll_) {
            return true;
        }
        for (uint32_t i = 0; i < chainCount_; ++i) {
            if (chainPasses(chains_[i], entries, at)) {
                return true;
            }
        }
        return false;
    }

  private:
    // How an entry must look: its name hash (0: any) and the trait bits it must all have.
    struct Need {
        uint32_t nameHash;
        uint32_t traits;
        bool metBy(const ElementEntry &entry) const {
            return (nameHash == 0 || entry.nameHash == nameHash) &&
                   (entry.traits & traits) == traits;
        }
    };
    // For a blank or ~: whether some ancestor, or some earlier sibling, of each entry so far meets
    // the need. Each entry's answer follows from its parent's or previous sibling's, which comes
    // before it, so one pass in order fills it in.
    struct Search {
        Need need;
        Combinator move; // descendant or sibling
        Growable<uint8_t> reached;
    };
    // needs[0] at the element; needs[i] reached from needs[i - 1] through moves[i]; a search
    // ends the chain.
    static constexpr uint32_t kMostSteps = 6;
    static constexpr uint32_t kMostChains = 8;
    struct Chain {
        Need needs[kMostSteps];
        Combinator moves[kMostSteps];
        uint32_t steps;
        Search *search; // the last step's, when it is one; null when it could not be had
    };

    static void noteReach(Search &search, const ElementEntry *entries, uint32_t at) {
        const ElementEntry &entry = entries[at];
        const uint32_t link = search.move == Combinator::descendant ? entry.parent : entry.previous;
        const bool reached =
            link != kNoEntry && (search.need.metBy(entries[link]) || search.reached[link] != 0);
        search.reached.push(reached ? 1 : 0); // room reserved up front
    }
    bool hasRootName(uint32_t nameHash) const {
        for (uint32_t i = 0; i < nameCount_; ++i) {
            if (rootNames_[i] == nameHash) {
                return true;
            }
        }
        return false;
    }
    static bool chainPasses(const Chain &chain, const ElementEntry *entries, uint32_t at);
    static Need needOf(const Program &program, const Compound &compound);
    void addChain(const Program &program, const Complex &complex, uint32_t entryCount);

    Chain chains_[kMostChains];
    Search searches_[kMostChains];
    uint32_t chainCount_ = 0;
    uint32_t searchCount_ = 0;
    // The names every match has one of (Program::rootNames), as hashes; none: any name.
    uint32_t rootNames_[kMostChains];
    uint32_t nameCount_ = 0;
    bool acceptsAll_ = false;
};

} // namespace torv::selectors
