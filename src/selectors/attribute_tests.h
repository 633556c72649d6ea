// The tests that read attribute values: [attr], [attr op value], #id and .class.
#pragma once

#include "match_run.h"

#include <torv/dom.h>

namespace torv::selectors {

// The element's first attribute of that name, compared without regard to ASCII case (on SVG
// and MathML elements as written: exact); null when it has none.
DomNodeRecord *findAttribute(DomNodeRecord *element, const char *lower, const char *exact);
// The same for a name in lower case, which SVG and MathML elements compare as it is.
inline DomNodeRecord *findAttribute(DomNodeRecord *element, const char *name) {
    return findAttribute(element, name, name);
}

// Whether an attribute's comparable text (decoded) passes an attributeValue test; foreign for
// SVG and MathML elements. The streaming matcher reads values from tokens and asks this too.
bool compareValue(MatchRun &run, const Test &test, bool foreign, const char *text, size_t length);

bool passesAttributeTest(MatchRun &run, const Test &test, DomNodeRecord *element);
bool passesIdTest(MatchRun &run, const Test &test, DomNodeRecord *element);
bool passesClassTest(MatchRun &run, const Test &test, DomNodeRecord *element);

} // namespace torv::selectors
