// The tests that read attribute values: [attr], [attr op value], #id and .class.
#pragma once

#include "match_run.h"

#include <torv/dom.h>

namespace torv::selectors {

// The element's first attribute of that name, compared without regard to ASCII case; null
// when it has none.
DomNodeRecord *findAttribute(DomNodeRecord *element, const char *name);

bool passesAttributeTest(MatchRun &run, const Test &test, DomNodeRecord *element);
bool passesIdTest(MatchRun &run, const Test &test, DomNodeRecord *element);
bool passesClassTest(MatchRun &run, const Test &test, DomNodeRecord *element);

} // namespace torv::selectors
