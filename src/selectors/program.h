// A compiled selector list: flat arrays of lists, complex selectors, compounds and simple tests
// that refer to each other by index, plus a pool of NUL-terminated strings. The compiler fills
// it; the matcher only reads it.
#pragma once

#include "growable.h"

#include <cstdint>
#include <torv/select.h>

namespace torv::selectors {

// How a compound is joined to the compound on its left (or, for the first compound of a
// relative selector, to the element that :has() is asked about).
enum class Combinator : uint8_t { descendant, child, adjacent, sibling };

// Names and values in lower case serve HTML elements; SVG and MathML elements compare names, and
// the values HTML alone compares in any case, as written, which exactName and exactValue keep.
enum class TestKind : uint8_t {
    type,            // name: the element name in lower case; exactName
    id,              // value: the id
    className,       // value: one class
    attributeExists, // name: the attribute name in lower case; exactName
    attributeValue,  // name, exactName, op, value (folded to lower case when foldCase)
    root,
    empty,
    firstChild,
    lastChild,
    onlyChild,
    nthChild,      // a, b; list: the "of S" list or kNoList; feature: its positions
    nthLastChild,  // as nthChild
    nthOfType,     // a, b
    nthLastOfType, // a, b
    is,            // list (:is and :where)
    notList,       // list
    has,           // list of relative selectors
    scope,
    never, // states a static document never has, and pseudo-elements
    link,
    lang, // ranges: firstRange, rangeCount
    checked,
    disabled,
    enabled,
};

enum class AttributeOperator : uint8_t { equals, includes, dashMatch, prefix, suffix, substring };

constexpr uint32_t kNoList = UINT32_MAX;

// A string in the pool: `length` bytes at `offset`, followed by a NUL.
struct Span {
    uint32_t offset;
    uint32_t length;
};

struct Test {
    TestKind kind;
    AttributeOperator op;
    bool foldCase;
    bool foldsForHtmlOnly; // foldCase because HTML compares this attribute's values in any case
    uint32_t feature;      // what the matcher remembers this test's results under, where it does
    Span name;
    Span exactName;
    Span value;
    Span exactValue; // when foldsForHtmlOnly: the value as written
    int64_t a;       // An+B
    int64_t b;
    uint32_t list;
    uint32_t firstRange; // lang
    uint32_t rangeCount;
};

struct Compound {
    uint32_t firstTest;
    uint32_t testCount;
    Combinator combinator; // to the compound on the left; unused in a complex's first compound
    bool scopeOnly;        // only :scope tests, so it may match a document given as the scope
    bool walkFreeLeft;     // it and the compounds before it are joined by > and + only
};

struct Complex {
    uint32_t firstCompound;
    uint32_t compoundCount;
    uint32_t feature;    // feature + i: what the walks for compound i are remembered under
    Combinator leading;  // relative selectors: from the :has() element to the first compound
    bool matchesNothing; // it ends in a pseudo-element
};

struct List {
    uint32_t firstComplex;
    uint32_t complexCount;
};

// Results the matcher remembers per element, besides those numbered from kFirstFeature up.
enum FixedFeature : uint32_t {
    kPositionFeature,     // place among the element siblings, and their number
    kTypePositionFeature, // place among the siblings of the same name, and their number
    kLanguageFeature,     // the element whose lang attribute holds for this one
    kFieldsetFeature,     // whether a disabled fieldset disables this element
    kFirstFeature,
};

struct Program {
    Growable<Test> tests;
    Growable<Compound> compounds;
    Growable<Complex> complexes;
    Growable<List> lists;
    Growable<Span> ranges;
    Growable<char> strings;
    uint32_t root = kNoList;
    uint32_t featureCount = kFirstFeature;
    bool xml = false;
    // When every selector of the root list names the element it matches, the first bytes of
    // those names (in lower case), so that a selection passes over other elements at once, and
    // the names themselves when they are few.
    bool byFirstLetter = false;
    uint8_t firstLetters[32] = {};
    Growable<Span> rootNames;

    bool mayStartWith(unsigned char c) const { return (firstLetters[c >> 3] >> (c & 7)) & 1U; }

    const char *text(Span span) const { return strings.data() + span.offset; }
};

} // namespace torv::selectors

struct DomSelectorRecord {
    torv::selectors::Program program;
};
