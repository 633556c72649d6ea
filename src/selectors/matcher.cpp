#include "matcher.h"

namespace torv::selectors {

namespace {

enum class Step { fail, success, walk };

// A walk that a chain of compounds needs before it can say more.
struct WalkRequest {
    uint32_t index;
    DomNodeRecord *start;
    Combinator combinator;
};

bool matchCompoundCached(MatchRun &run, uint32_t compound, DomNodeRecord *node) {
    CompoundResult *cached = run.cachedResult(compound);
    if (cached != nullptr && cached->node == node) {
        return cached->result;
    }
    const bool result = matchCompound(run, compound, node);
    if (cached != nullptr) {
        *cached = {node, result};
    }
    return result;
}

// Matches compounds index, index - 1, ... of the complex at node, moving through child and
// adjacent combinators, until the chain fails, reaches its first compound, or needs a walk.
// The compound at the element being matched is tested without the cache (it is asked once).
Step chainFrom(MatchRun &run, const Complex &complex, uint32_t index, DomNodeRecord *node,
               bool candidate, WalkRequest &walk) {
    for (;;) {
        run.countStep();
        const uint32_t compound = complex.firstCompound + index;
        const bool matched = candidate ? matchCompound(run, compound, node)
                                       : matchCompoundCached(run, compound, node);
        if (!matched) {
            return Step::fail;
        }
        if (index == 0) {
            return Step::success;
        }
        candidate = false;
        switch (run.program.compounds[compound].combinator) {
            case Combinator::child:
                node = run.parentFor(node);
                break;
            case Combinator::adjacent:
                node = previousElement(node);
                break;
            case Combinator::descendant:
                walk = {index - 1, run.parentFor(node), Combinator::descendant};
                return Step::walk;
            case Combinator::sibling:
                walk = {index - 1, previousElement(node), Combinator::sibling};
                return Step::walk;
        }
        if (node == nullptr) {
            return Step::fail;
        }
        --index;
    }
}

DomNodeRecord *nextCandidate(MatchRun &run, const WalkFrame &frame) {
    return frame.combinator == Combinator::descendant ? run.parentFor(frame.candidate)
                                                      : previousElement(frame.candidate);
}

// Settles the walk on top: every candidate it passed gets the result, and so does the current
// one when it matched. Every candidate a walk tries is thus remembered, and every walk asks
// what is known before it tries one (its start included), so no (element, compound) pair is
// worked out twice in a run.
void finishWalk(MatchRun &run, const Complex &complex, bool result, bool currentMatched) {
    const WalkFrame &frame = run.frames.back();
    const uint32_t feature = complex.feature + frame.index;
    for (size_t i = frame.passedBase; i < run.passed.size(); ++i) {
        run.countStep();
        run.remember(run.passed[i], feature, result);
    }
    if (currentMatched) {
        run.remember(frame.candidate, feature, 1);
    }
    run.passed.truncate(frame.passedBase);
    run.frames.truncate(run.frames.size() - 1);
}

// A failed chain is local to its candidate, or it failed because a walk found nothing. The
// candidates a walk tries after the current one (its ancestors, or its earlier siblings) reach,
// through the same child and adjacent steps, the start of the failed walk, an ancestor of it,
// or an earlier sibling of it. So when a walk over ancestors found nothing, every waiting walk
// fails (complete); when a walk over earlier siblings found nothing, the waiting walk fails too
// if it is one over earlier siblings (whose later candidates reach earlier siblings still), and
// its own failure is then one over siblings again.
struct Outcome {
    bool matched;
    bool complete;         // when not matched: nothing farther can match either
    bool siblingsSearched; // when not matched: a walk over earlier siblings found nothing
};

// The outcome a walk settles with when it has not matched.
Outcome failedWalk(Combinator combinator, bool complete) {
    return {false, complete || combinator == Combinator::descendant,
            combinator == Combinator::sibling};
}

// Whether the walk waiting for a failed outcome fails with it.
bool endsWaitingWalk(const Outcome &outcome, Combinator waiting) {
    return outcome.complete || (outcome.siblingsSearched && waiting == Combinator::sibling);
}

// A walk whose candidates need no walks of their own tries the nearest candidates directly.
// Decided: the outcome; else the candidate to go on from with a remembered walk.
struct DirectWalk {
    bool decided;
    Outcome outcome;
    DomNodeRecord *resumeAt;
};

DirectWalk walkDirectly(MatchRun &run, const Complex &complex, const WalkRequest &walk) {
    DomNodeRecord *node = walk.start;
    for (int step = 0; step < directStepsFor(walk.combinator); ++step) {
        WalkRequest none;
        if (chainFrom(run, complex, walk.index, node, false, none) == Step::success) {
            return {true, {true, false, false}, nullptr};
        }
        node =
            walk.combinator == Combinator::descendant ? run.parentFor(node) : previousElement(node);
        if (node == nullptr) {
            return {true, failedWalk(walk.combinator, false), nullptr};
        }
    }
    return {false, {false, false, false}, node};
}

bool matchComplex(MatchRun &run, uint32_t complexIndex, DomNodeRecord *element) {
    const Complex &complex = run.program.complexes[complexIndex];
    if (complex.matchesNothing) {
        return false;
    }
    const size_t base = run.frames.size();
    const size_t passedBase = run.passed.size();
    uint32_t index = complex.compoundCount - 1;
    DomNodeRecord *node = element;
    bool candidate = true;
    for (;;) {
        WalkRequest walk;
        Outcome outcome{false, false, false};
        const Step step = chainFrom(run, complex, index, node, candidate, walk);
        candidate = false;
        if (step == Step::walk) {
            // The nearest candidate is tried first: it often matches, and then nothing need be
            // remembered.
            const bool walkFree =
                run.program.compounds[complex.firstCompound + walk.index].walkFreeLeft;
            const DirectWalk direct = walk.start != nullptr && walkFree
                                          ? walkDirectly(run, complex, walk)
                                          : DirectWalk{false, {false, false, false}, walk.start};
            walk.start = direct.resumeAt;
            uint64_t known;
            if (direct.decided) {
                outcome = direct.outcome;
            } else if (walk.start == nullptr) {
                outcome = failedWalk(walk.combinator, false);
            } else if (run.recall(walk.start, complex.feature + walk.index, known)) {
                outcome =
                    known != 0 ? Outcome{true, false, false} : failedWalk(walk.combinator, false);
            } else if (run.frames.push({walk.start, walk.start, complexIndex, walk.index,
                                        static_cast<uint32_t>(run.passed.size()),
                                        walk.combinator})) {
                index = walk.index;
                node = walk.start;
                continue;
            } else {
                run.outOfMemory = true;
            }
        } else {
            outcome.matched = step == Step::success;
        }
        // Hand the outcome to the walks waiting for it, innermost first.
        bool resumed = false;
        while (run.frames.size() > base && !run.outOfMemory) {
            run.countStep();
            WalkFrame &frame = run.frames.back();
            const Combinator combinator = frame.combinator;
            if (outcome.matched) {
                finishWalk(run, complex, true, true);
                continue;
            }
            if (!run.passed.push(frame.candidate)) {
                run.outOfMemory = true;
                break;
            }
            if (endsWaitingWalk(outcome, combinator)) {
                finishWalk(run, complex, false, false);
                outcome = failedWalk(combinator, outcome.complete);
                continue;
            }
            DomNodeRecord *next = nextCandidate(run, frame);
            uint64_t known;
            if (next == nullptr) {
                finishWalk(run, complex, false, false);
                outcome = failedWalk(combinator, false);
            } else if (run.recall(next, complex.feature + frame.index, known)) {
                finishWalk(run, complex, known != 0, false);
                outcome = known != 0 ? Outcome{true, false, false} : failedWalk(combinator, false);
            } else {
                frame.candidate = next;
                index = frame.index;
                node = next;
                resumed = true;
                break;
            }
        }
        if (resumed) {
            continue;
        }
        if (run.outOfMemory) {
            run.frames.truncate(base);
            run.passed.truncate(passedBase);
            return false;
        }
        return outcome.matched;
    }
}

} // namespace

bool matchList(MatchRun &run, uint32_t listIndex, DomNodeRecord *node) {
    const List &list = run.program.lists[listIndex];
    for (uint32_t i = 0; i < list.complexCount && !run.outOfMemory; ++i) {
        if (matchComplex(run, list.firstComplex + i, node)) {
            return true;
        }
    }
    return false;
}

bool matchCompound(MatchRun &run, uint32_t compoundIndex, DomNodeRecord *node) {
    run.countStep();
    const Compound &compound = run.program.compounds[compoundIndex];
    if (!isElement(node)) {
        return compound.scopeOnly && node == run.scope;
    }
    const Test *tests = run.program.tests.data() + compound.firstTest;
    for (uint32_t i = 0; i < compound.testCount; ++i) {
        if (!passesTest(run, tests[i], node)) {
            return false;
        }
    }
    return true;
}

} // namespace torv::selectors
