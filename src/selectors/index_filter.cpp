/*
 * Turns each selector of the root list into a chain of hash and bit conditions, built once by the
 * constructor and then tested against index entries. Whatever cannot be expressed, stored or
 * allocated is dropped from the conditions, so the filter may let through too much but does not
 * refuse a possible match. Chains point into the searches of the same object, whose answers must
 * be filled in entry order before a chain reads them.
 */
#include "index_filter.h"

namespace torv::selectors {

IndexFilter::Need IndexFilter::needOf(const Program &program, const Compound &compound) {
    Need need{0, 0};
    for (uint32_t i = 0; i < compound.testCount; ++i) {
        const Test &test = program.tests[compound.firstTest + i];
        switch (test.kind) {
            case TestKind::type:
                // A hash made from a name has its lowest bit set, so it cannot be mistaken for the
                // 0 that means any name.
                need.nameHash = elementNameHash(program.text(test.name));
                break;
            case TestKind::id:
                need.traits |= traitBit(Trait::id, program.text(test.value), test.value.length);
                break;
            case TestKind::className:
                need.traits |=
                    traitBit(Trait::className, program.text(test.value), test.value.length);
                break;
            case TestKind::attributeExists:
            case TestKind::attributeValue:
                need.traits |=
                    traitBit(Trait::attribute, program.text(test.name), test.name.length);
                break;
            default:
                break; // asks for more than the index knows
        }
    }
    return need;
}

void IndexFilter::addChain(const Program &program, const Complex &complex, uint32_t entryCount) {
    Chain &chain = chains_[chainCount_];
    chain.steps = 0;
    chain.search = nullptr;
    // Only a placeholder: chainPasses reads moves from step 1 on, and no search can start before
    // the first step is stored.
    Combinator move = Combinator::child;
    for (uint32_t c = complex.compoundCount; c-- > 0 && chain.steps < kMostSteps;) {
        const Compound &compound = program.compounds[complex.firstCompound + c];
        const Need need = needOf(program, compound);
        // Stopping here leaves a shorter chain, which is still a necessary condition.
        if (need.nameHash == 0 && need.traits == 0) {
            break;
        }
        if (move == Combinator::descendant || move == Combinator::sibling) {
            Search &search = searches_[searchCount_];
            // Reserving for every entry now lets noteReach push without a check; if it fails, the
            // chain simply ends without a search.
            if (search.reached.reserve(entryCount)) {
                search.need = need;
                search.move = move;
                chain.search = &search;
                ++searchCount_;
            }
            break; // what the search finds is some entry, not one the next step could go on from
        }
        chain.needs[chain.steps] = need;
        chain.moves[chain.steps] = move;
        ++chain.steps;
        move = compound.combinator;
    }
    if (chain.steps == 0) {
        acceptsAll_ = true; // the last compound asks for nothing the index knows
        return;
    }
    ++chainCount_;
}

IndexFilter::IndexFilter(const Program &program, uint32_t entryCount) {
    if (program.byFirstLetter && program.rootNames.size() <= kMostChains) {
        for (size_t i = 0; i < program.rootNames.size(); ++i) {
            rootNames_[nameCount_++] = elementNameHash(program.text(program.rootNames[i]));
        }
    }
    const List &list = program.lists[program.root];
    for (uint32_t i = 0; i < list.complexCount && !acceptsAll_; ++i) {
        const Complex &complex = program.complexes[list.firstComplex + i];
        if (complex.matchesNothing) {
            continue;
        }
        // A ninth selector has no slot, and leaving it out would refuse its matches.
        if (chainCount_ == kMostChains) {
            acceptsAll_ = true;
            break;
        }
        addChain(program, complex, entryCount);
    }
    if (acceptsAll_) {
        searchCount_ = 0; // nothing asks for them
    }
}

bool IndexFilter::chainPasses(const Chain &chain, const ElementEntry *entries, uint32_t at) {
    if (!chain.needs[0].metBy(entries[at])) {
        return false;
    }
    for (uint32_t step = 1; step < chain.steps; ++step) {
        at = chain.moves[step] == Combinator::child ? entries[at].parent : entries[at].previous;
        if (at == kNoEntry || !chain.needs[step].metBy(entries[at])) {
            return false;
        }
    }
    // For "div p > a", at has moved from the a to its parent p, and reached tells whether a div
    // lies above that p.
    return chain.search == nullptr || chain.search->reached[at] != 0;
}

} // namespace torv::selectors
