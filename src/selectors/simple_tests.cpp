// One simple test against one element.
#include "../dom/names.h"
#include "an_plus_b.h"
#include "attribute_tests.h"
#include "element_names.h"
#include "html_states.h"
#include "matcher.h"
#include "positions.h"

namespace torv::selectors {

namespace {

// Decides by the first child that counts as content. Comments and other node types are passed
// over, and so is a text whose value is null or "".
bool isEmpty(DomNodeRecord *element) {
    for (const DomNodeRecord *child = element->firstChild; child != nullptr;
         child = child->nextSibling) {
        // Testing the first byte avoids measuring the text. A single space is content, so an
        // element holding only " " is not empty, while one holding only a comment is.
        if (child->nodeType == DOM_NODE_TYPE_ELEMENT ||
            (child->nodeType == DOM_NODE_TYPE_TEXT && child->nodeValue != nullptr &&
             child->nodeValue[0] != '\0')) {
            return false;
        }
    }
    return true;
}

// True as soon as one relative selector of the list finds a match from the element. The loop also
// ends when memory runs short, and the false returned then is no answer: callers have to look at
// run.outOfMemory.
bool hasRelative(MatchRun &run, uint32_t listIndex, DomNodeRecord *element) {
    const List &list = run.program.lists[listIndex];
    for (uint32_t i = 0; i < list.complexCount && !run.outOfMemory; ++i) {
        if (matchRelative(run, list.firstComplex + i, element)) {
            return true;
        }
    }
    return false;
}

// Place 0 is refused before the formula is asked, because 2n reaches 0 at n = 0 and would accept
// it.
bool nthMatches(const Test &test, uint64_t place) {
    return place != 0 && anPlusBMatches({test.a, test.b}, static_cast<int64_t>(place));
}

// Without an "of S" list an element's place is the same for every test, so all of them share
// kPositionFeature. With a list the place depends on S, and the test's own feature keeps the
// results apart.
bool nthChild(MatchRun &run, const Test &test, DomNodeRecord *element, bool fromEnd) {
    const uint32_t feature = test.list == kNoList ? kPositionFeature : test.feature;
    return nthMatches(test, childPlace(run, element, test.list, feature, fromEnd));
}

} // namespace

bool passesTest(MatchRun &run, const Test &test, DomNodeRecord *element) {
    switch (test.kind) {
        case TestKind::type:
            return hasTypeName(element, run.program.text(test.name),
                               run.program.text(test.exactName));
        case TestKind::id:
            return passesIdTest(run, test, element);
        case TestKind::className:
            return passesClassTest(run, test, element);
        case TestKind::attributeExists:
        case TestKind::attributeValue:
            return passesAttributeTest(run, test, element);
        case TestKind::root:
            return isRoot(element);
        case TestKind::empty:
            return isEmpty(element);
        case TestKind::firstChild:
            // Siblings alone decide and the parent is not consulted, so an element without a
            // parent or element siblings is first, last and only child at once.
            return previousElement(element) == nullptr;
        case TestKind::lastChild:
            return nextElement(element) == nullptr;
        case TestKind::onlyChild:
            return previousElement(element) == nullptr && nextElement(element) == nullptr;
        case TestKind::nthChild:
            return nthChild(run, test, element, false);
        case TestKind::nthLastChild:
            return nthChild(run, test, element, true);
        case TestKind::nthOfType:
            return nthMatches(test, typePlace(run, element, false));
        case TestKind::nthLastOfType:
            return nthMatches(test, typePlace(run, element, true));
        case TestKind::is:
            return matchList(run, test.list, element);
        case TestKind::notList:
            // The negation can turn a false caused by a memory shortage into true, so a match
            // counts only while run.outOfMemory is unset. selectBelow checks that before it
            // reports an element.
            return !matchList(run, test.list, element);
        case TestKind::has:
            return hasRelative(run, test.list, element);
        case TestKind::scope:
            // Without a scope node, :scope means the same as :root.
            return run.scope != nullptr ? element == run.scope : isRoot(element);
        case TestKind::never:
            return false;
        case TestKind::link:
            return isLink(element);
        case TestKind::lang:
            return hasLanguage(run, test, element);
        case TestKind::checked:
            return isChecked(element);
        case TestKind::disabled:
            return isDisabled(run, element);
        case TestKind::enabled:
            return isEnabled(run, element);
    }
    return false;
}

} // namespace torv::selectors
