// Matching a compiled program against elements. Complex selectors match right to left; the
// walks over ancestors and earlier siblings that descendant and sibling combinators need are
// remembered per element, so every (element, compound) pair is worked out once per run and
// no walk repeats another. The walks keep their state in MatchRun::frames, not on the stack,
// so long combinator chains cost no recursion; only nested lists (:is() and its kin) recurse.
#pragma once

#include "match_run.h"

#include <cstdint>
#include <torv/dom.h>

namespace torv::selectors {

// Whether node matches some selector of the list.
bool matchList(MatchRun &run, uint32_t list, DomNodeRecord *node);

// Whether node matches the compound (at its own place; combinators not looked at). Non-elements
// match only a compound of :scope tests when they are the scope.
bool matchCompound(MatchRun &run, uint32_t compound, DomNodeRecord *node);

// Whether node passes one simple test (node is an element).
bool passesTest(MatchRun &run, const Test &test, DomNodeRecord *element);

// Whether anchor has an element that the relative selector (of a :has() list) reaches.
bool matchRelative(MatchRun &run, uint32_t complex, DomNodeRecord *anchor);

} // namespace torv::selectors
