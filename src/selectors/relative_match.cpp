// :has() matches downwards: for a relative selector "k0 C0 k1 C1 ... Cn", an anchor matches when
// some element in its k0-region (children, next sibling, descendants or later siblings) matches
// C0 and has a C1 in its k1-region, and so on. Whether an element has a match for compounds
// i..n in its region depends on that element alone, not on the anchor, so it is remembered
// (under the complex's feature + i) and every element is tried at most once per compound, however
// many anchors ask. Walks keep their state in MatchRun::frames, like the upward ones.
#include "matcher.h"

namespace torv::selectors {

namespace {

Combinator combinatorBefore(const MatchRun &run, const Complex &complex, uint32_t index) {
    return index == 0 ? complex.leading
                      : run.program.compounds[complex.firstCompound + index].combinator;
}

DomNodeRecord *firstInRegion(DomNodeRecord *origin, Combinator combinator) {
    switch (combinator) {
        case Combinator::child:
        case Combinator::descendant:
            return firstElementChild(origin);
        case Combinator::adjacent:
        case Combinator::sibling:
            return nextElement(origin);
    }
    return nullptr;
}

// Marks every element between the hit and the walk's origin (both left out) as having a match
// below it: the hit is below each of them.
void rememberPathToHit(MatchRun &run, const WalkFrame &frame, uint32_t feature) {
    for (DomNodeRecord *node = frame.candidate->parentNode; node != nullptr && node != frame.origin;
         node = node->parentNode) {
        run.countStep();
        run.remember(node, feature, 1);
    }
}

// Settles the walk on top with its result and removes it.
void finishWalk(MatchRun &run, uint32_t feature, bool result) {
    const WalkFrame &frame = run.frames.back();
    if (result && frame.combinator == Combinator::descendant) {
        rememberPathToHit(run, frame, feature);
    }
    for (size_t i = frame.passedBase; i < run.passed.size(); ++i) {
        run.countStep();
        run.remember(run.passed[i], feature, result);
    }
    run.remember(frame.origin, feature, result);
    run.passed.truncate(frame.passedBase);
    run.frames.truncate(run.frames.size() - 1);
}

// For the last compound, whose candidates need no region of their own, the first candidates of
// a region are tried directly; -1 when they do not decide, else whether one matched.
int tryRegionDirectly(MatchRun &run, uint32_t compound, DomNodeRecord *origin,
                      Combinator combinator) {
    DomNodeRecord *node = firstInRegion(origin, combinator);
    for (int step = 0; step < directStepsFor(combinator); ++step) {
        run.countStep();
        if (node == nullptr) {
            return 0;
        }
        if (matchCompound(run, compound, node)) {
            return 1;
        }
        switch (combinator) {
            case Combinator::adjacent:
                return 0;
            case Combinator::child:
            case Combinator::sibling:
                node = nextElement(node);
                break;
            case Combinator::descendant: {
                // The next element in document order within origin's subtree.
                DomNodeRecord *next = firstElementChild(node);
                for (DomNodeRecord *up = node; next == nullptr && up != origin;
                     up = up->parentNode) {
                    next = nextElement(up);
                }
                node = next;
                break;
            }
        }
    }
    return node == nullptr ? 0 : -1;
}

enum class Advance { moved, resolvedTrue, resolvedFalse };

// The candidate on top failed; moves the walk to its next candidate, using what is known about
// the elements it passes.
Advance advance(MatchRun &run, WalkFrame &frame, uint32_t feature) {
    DomNodeRecord *node = frame.candidate;
    uint64_t known;
    switch (frame.combinator) {
        case Combinator::adjacent:
            return Advance::resolvedFalse;
        case Combinator::child:
            node = nextElement(node);
            break;
        case Combinator::sibling:
            // The candidate's own later siblings are the rest of this region.
            if (run.recall(node, feature, known)) {
                return known != 0 ? Advance::resolvedTrue : Advance::resolvedFalse;
            }
            if (!run.passed.push(node)) {
                run.outOfMemory = true;
                return Advance::resolvedFalse;
            }
            node = nextElement(node);
            break;
        case Combinator::descendant: {
            // Below the candidate, unless that part is known already.
            DomNodeRecord *below = nullptr;
            if (!run.recall(node, feature, known)) {
                below = firstElementChild(node);
            } else if (known != 0) {
                return Advance::resolvedTrue;
            }
            if (below != nullptr) {
                node = below;
                break;
            }
            // Onwards, climbing out of the subtrees that are done: none of them had a match.
            for (;;) {
                run.countStep();
                DomNodeRecord *next = nextElement(node);
                if (next != nullptr) {
                    node = next;
                    break;
                }
                node = node->parentNode;
                if (node == frame.origin || node == nullptr) {
                    return Advance::resolvedFalse;
                }
                run.remember(node, feature, 0);
            }
            break;
        }
    }
    if (node == nullptr) {
        return Advance::resolvedFalse;
    }
    frame.candidate = node;
    return Advance::moved;
}

} // namespace

bool matchRelative(MatchRun &run, uint32_t complexIndex, DomNodeRecord *anchor) {
    const Complex &complex = run.program.complexes[complexIndex];
    const uint32_t last = complex.compoundCount - 1;
    const size_t base = run.frames.size();
    const size_t passedBase = run.passed.size();
    // The walk to start: over the region of `origin` for compound `index`.
    DomNodeRecord *origin = anchor;
    uint32_t index = 0;
    bool result = false;
    for (;;) {
        // Start a walk, or know its answer at once.
        uint64_t known;
        bool started = false;
        const int direct = index == last
                               ? tryRegionDirectly(run, complex.firstCompound + index, origin,
                                                   combinatorBefore(run, complex, index))
                               : -1;
        if (direct >= 0) {
            result = direct == 1;
        } else if (run.recall(origin, complex.feature + index, known)) {
            result = known != 0;
        } else {
            const Combinator combinator = combinatorBefore(run, complex, index);
            DomNodeRecord *first = firstInRegion(origin, combinator);
            if (first == nullptr) {
                run.remember(origin, complex.feature + index, 0);
                result = false;
            } else if (run.frames.push({origin, first, complexIndex, index,
                                        static_cast<uint32_t>(run.passed.size()), combinator})) {
                started = true;
            } else {
                run.outOfMemory = true;
            }
        }
        // Try candidates of the walk on top until one needs a walk of its own.
        bool needsWalk = false;
        while (run.frames.size() > base && !run.outOfMemory) {
            run.countStep();
            if (started) {
                started = false;
                // Copied out: nested matching may move the frames.
                const uint32_t frameIndex = run.frames.back().index;
                DomNodeRecord *candidate = run.frames.back().candidate;
                const bool matched =
                    matchCompound(run, complex.firstCompound + frameIndex, candidate);
                if (matched && frameIndex < last) {
                    origin = candidate;
                    index = frameIndex + 1;
                    needsWalk = true;
                    break;
                }
                result = matched;
                continue;
            }
            WalkFrame &frame = run.frames.back();
            const uint32_t feature = complex.feature + frame.index;
            if (result) {
                finishWalk(run, feature, true);
                continue;
            }
            switch (advance(run, frame, feature)) {
                case Advance::moved:
                    started = true;
                    continue;
                case Advance::resolvedTrue:
                    result = true;
                    finishWalk(run, feature, true);
                    continue;
                case Advance::resolvedFalse:
                    result = false;
                    finishWalk(run, feature, false);
                    continue;
            }
        }
        if (needsWalk) {
            continue;
        }
        if (run.outOfMemory) {
            run.frames.truncate(base);
            run.passed.truncate(passedBase);
            return false;
        }
        return result;
    }
}

} // namespace torv::selectors
