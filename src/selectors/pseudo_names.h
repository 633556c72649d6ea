// The pseudo-class and pseudo-element names selectors know, looked up by their lower-case name.
#pragma once

#include "program.h"

#include <cstddef>

namespace torv::selectors {

enum class PseudoArgument : uint8_t {
    none,
    selectors,         // :is() :where() :not()
    relativeSelectors, // :has()
    nthWithOf,         // :nth-child() :nth-last-child(): An+B [of S]
    nth,               // :nth-of-type() :nth-last-of-type()
    languages,         // :lang()
};

struct PseudoClass {
    const char *name;
    TestKind kind;
    PseudoArgument argument;
};

// The pseudo-class of that name, or null. first-of-type, last-of-type and only-of-type come
// back as nthOfType/nthLastOfType (only-of-type as nthOfType; the compiler adds the other).
const PseudoClass *findPseudoClass(const char *name, size_t length);

// Pseudo-elements, written with "::" (and the four older ones with ":" as well).
bool isPseudoElement(const char *name, size_t length);
bool isSingleColonPseudoElement(const char *name, size_t length);

// The user-action states, which may follow a pseudo-element.
bool isUserActionPseudoClass(const char *name, size_t length);

// HTML attributes whose values selectors compare without regard to ASCII case unless the
// s flag is given; the name in lower case.
bool htmlValueIgnoresCase(const char *name, size_t length);

} // namespace torv::selectors
