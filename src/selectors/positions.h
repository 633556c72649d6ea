// Where an element stands among its siblings, for :nth-child() and its kin. The first question
// about any child of a parent numbers all of that parent's children in one pass and remembers
// the answers, so a parent with a million children costs a million steps once, not per child.
#pragma once

#include "match_run.h"

#include <cstdint>
#include <torv/dom.h>

namespace torv::selectors {

struct Position {
    uint64_t index; // from 1; 0 when the element is not counted (it does not match "of S")
    uint64_t count; // how many siblings are counted, the element included
};

// Among all element siblings, or those matching the list (ofList != kNoList, whose results
// are remembered under feature).
Position childPosition(MatchRun &run, DomNodeRecord *element, uint32_t ofList, uint32_t feature);

// Among the element siblings of the same name (compared without regard to ASCII case).
Position typePosition(MatchRun &run, DomNodeRecord *element);

} // namespace torv::selectors
