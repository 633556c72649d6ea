// Where an element stands among its siblings, for :nth-child() and its kin. The first question
// about any child of a parent numbers all of that parent's children in one pass and remembers
// the answers, so a parent with a million children costs a million steps once, not per child.
#pragma once

#include "match_run.h"

#include <cstdint>
#include <torv/dom.h>

namespace torv::selectors {

// The element's place among its element siblings, from 1, counted from the first sibling or
// from the last: among all of them, or among those matching the list (ofList != kNoList, whose
// results are remembered under feature), 0 when the element does not match it.
uint64_t childPlace(MatchRun &run, DomNodeRecord *element, uint32_t ofList, uint32_t feature,
                    bool fromEnd);

// The same among the element siblings of the same name (compared without regard to ASCII case).
uint64_t typePlace(MatchRun &run, DomNodeRecord *element, bool fromEnd);

} // namespace torv::selectors
