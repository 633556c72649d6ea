#include "html_states.h"

#include "../dom/names.h"
#include "attribute_tests.h"
#include "value_text.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace torv::selectors {

namespace {

using torv::dom::foldAsciiCase;
using torv::dom::nodeHasName;

bool hasAttribute(DomNodeRecord *element, const char *name) {
    return findAttribute(element, name) != nullptr;
}

bool valueIs(MatchRun *run, DomNodeRecord *element, const char *name, const char *wanted) {
    const DomNodeRecord *attribute = findAttribute(element, name);
    if (attribute == nullptr) {
        return false;
    }
    ValueText value;
    if (!value.read(attribute, run != nullptr && run->program.xml)) {
        if (run != nullptr) {
            run->outOfMemory = true;
        }
        return false;
    }
    const size_t length = std::strlen(wanted);
    if (value.size() != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (foldAsciiCase(static_cast<unsigned char>(value.data()[i])) !=
            static_cast<unsigned char>(wanted[i])) {
            return false;
        }
    }
    return true;
}

bool isFormElement(const DomNodeRecord *element) {
    for (const char *name :
         {"button", "input", "select", "textarea", "optgroup", "option", "fieldset"}) {
        if (nodeHasName(element, name)) {
            return true;
        }
    }
    return false;
}

// Whether child is the first legend element among the children of its parent.
bool isFirstLegend(DomNodeRecord *child) {
    if (!nodeHasName(child, "legend")) {
        return false;
    }
    // Looks at earlier siblings for another legend; other elements before this one don't matter.
    for (DomNodeRecord *before = previousElement(child); before != nullptr;
         before = previousElement(before)) {
        if (nodeHasName(before, "legend")) {
            return false;
        }
    }
    return true;
}

// Whether a disabled fieldset around the element disables it. Holds for an element exactly when
// its parent is a disabled fieldset of which it is not the first legend, or it holds for the
// parent; the walk up remembers the answer for every element it passes.
bool disabledByFieldset(MatchRun &run, DomNodeRecord *element) {
    // run.passed is shared with walks that may be in progress in the matcher, so this walk owns
    // only the entries from base on and must cut the stack back to base before returning.
    const size_t base = run.passed.size();
    bool result = false;
    for (DomNodeRecord *node = element;;) {
        uint64_t known;
        // A stored 0 is an answer too, so the walk ends on any hit. The node itself isn't pushed,
        // as its answer is already stored.
        if (run.recall(node, kFieldsetFeature, known)) {
            result = known != 0;
            break;
        }
        if (!run.passed.push(node)) {
            run.outOfMemory = true;
            break;
        }
        DomNodeRecord *parent = parentElement(node);
        if (parent == nullptr) {
            break;
        }
        // Being in the first legend exempts the node from this fieldset only: the walk goes on
        // from the fieldset itself, and a disabled fieldset farther out can still decide.
        if (nodeHasName(parent, "fieldset") && hasAttribute(parent, "disabled") &&
            !isFirstLegend(node)) {
            result = true;
            break;
        }
        node = parent;
    }
    // No passed element settled the question itself, so all share the result. With an input in a
    // div in a disabled fieldset, both input and div are stored as disabled; if the root is
    // reached, all are stored as not.
    for (size_t i = base; i < run.passed.size(); ++i) {
        run.remember(run.passed[i], kFieldsetFeature, result);
    }
    run.passed.truncate(base);
    return result;
}

// The attribute that gives an element its language: in HTML lang alone (an attribute called
// xml:lang there is only a name), in XML xml:lang, then lang as XHTML reads them.
const DomNodeRecord *languageAttribute(const MatchRun &run, DomNodeRecord *element) {
    const DomNodeRecord *attribute = run.program.xml ? findAttribute(element, "xml:lang") : nullptr;
    return attribute != nullptr ? attribute : findAttribute(element, "lang");
}

// The element whose language attribute gives this element's language, or null.
DomNodeRecord *languageHolder(MatchRun &run, DomNodeRecord *element) {
    const size_t base = run.passed.size();
    DomNodeRecord *holder = nullptr;
    for (DomNodeRecord *node = element; node != nullptr; node = parentElement(node)) {
        uint64_t known;
        if (run.recall(node, kLanguageFeature, known)) {
            // The memo holds the holder's address as an integer, with 0 for an element known to
            // have no language.
            holder = reinterpret_cast<DomNodeRecord *>(static_cast<uintptr_t>(known));
            break;
        }
        if (!run.passed.push(node)) {
            run.outOfMemory = true;
            break;
        }
        // Presence decides, not the value, so an empty attribute also stops the walk. The holder
        // was pushed before this test and is thus remembered as its own holder.
        if (languageAttribute(run, node) != nullptr) {
            holder = node;
            break;
        }
    }
    for (size_t i = base; i < run.passed.size(); ++i) {
        run.remember(run.passed[i], kLanguageFeature, reinterpret_cast<uintptr_t>(holder));
    }
    run.passed.truncate(base);
    return holder;
}

// The subtags of a language tag or range, front to back: the pieces between hyphens ("en-" holds
// "en" and an empty one).
class Subtags {
  public:
    Subtags(const char *text, size_t length) : at_(text), end_(text + length) {}

    // The next subtag; false when none is left.
    bool next(std::string_view &subtag) {
        if (done_) {
            return false;
        }
        const void *hyphen = std::memchr(at_, '-', static_cast<size_t>(end_ - at_));
        const char *stop = hyphen != nullptr ? static_cast<const char *>(hyphen) : end_;
        subtag = {at_, static_cast<size_t>(stop - at_)};
        done_ = hyphen == nullptr;
        at_ = done_ ? end_ : stop + 1;
        return true;
    }

  private:
    const char *at_;
    const char *end_;
    bool done_ = false;
};

// Whether a subtag of the tag is the range's (which is in lower case already).
bool sameSubtag(std::string_view tag, std::string_view range) {
    if (tag.size() != range.size()) {
        return false;
    }
    for (size_t i = 0; i < tag.size(); ++i) {
        if (foldAsciiCase(static_cast<unsigned char>(tag[i])) !=
            static_cast<unsigned char>(range[i])) {
            return false;
        }
    }
    return true;
}

// One letter or digit: a singleton, such as the "x" that starts private use subtags.
bool isSingleton(std::string_view subtag) {
    if (subtag.size() != 1) {
        return false;
    }
    const unsigned char c = foldAsciiCase(static_cast<unsigned char>(subtag[0]));
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Extended filtering of language tags (RFC 4647, 3.3.2), which :lang() asks for: the first
// subtags must match, "*" matching any, and every later subtag of the range must come later in
// the tag, in order, "*" there standing for nothing. The tag may hold other subtags in between
// but no singleton, which begins an extension the range did not ask for. So "de-DE" takes
// "de-Latn-DE" but not "de-x-DE", and "en" takes "en-US". A range of no subtag at all, "",
// takes only a language given as "" (one not known); such a language has no subtag that "*"
// could match.
} // namespace

bool languageInRange(const char *language, size_t length, const char *range, size_t rangeLength) {
    if (length == 0 || rangeLength == 0) {
        return length == 0 && rangeLength == 0;
    }
    Subtags tag(language, length);
    Subtags wanted(range, rangeLength);
    std::string_view tagSubtag;
    std::string_view rangeSubtag;
    tag.next(tagSubtag);
    wanted.next(rangeSubtag);
    if (rangeSubtag != "*" && !sameSubtag(tagSubtag, rangeSubtag)) {
        return false;
    }
    bool tagLeft = tag.next(tagSubtag);
    while (wanted.next(rangeSubtag)) {
        if (rangeSubtag == "*") {
            continue;
        }
        for (;;) {
            if (!tagLeft) {
                return false;
            }
            if (sameSubtag(tagSubtag, rangeSubtag)) {
                tagLeft = tag.next(tagSubtag);
                break;
            }
            if (isSingleton(tagSubtag)) {
                return false;
            }
            tagLeft = tag.next(tagSubtag);
        }
    }
    return true;
}

namespace {

} // namespace

bool isLink(DomNodeRecord *element) {
    return (nodeHasName(element, "a") || nodeHasName(element, "area")) &&
           hasAttribute(element, "href");
}

bool isChecked(DomNodeRecord *element) {
    if (nodeHasName(element, "input")) {
        // The type must be present and name a checkbox or radio button; on other inputs checked
        // has no effect.
        return hasAttribute(element, "checked") && (valueIs(nullptr, element, "type", "checkbox") ||
                                                    valueIs(nullptr, element, "type", "radio"));
    }
    return nodeHasName(element, "option") && hasAttribute(element, "selected");
}

// The order matters: the element's own attribute settles it first, then optgroup and option leave
// before the fieldset walk, so a fieldset never disables them.
bool isDisabled(MatchRun &run, DomNodeRecord *element) {
    if (!isFormElement(element)) {
        return false;
    }
    if (hasAttribute(element, "disabled")) {
        return true;
    }
    if (nodeHasName(element, "optgroup")) {
        return false;
    }
    if (nodeHasName(element, "option")) {
        DomNodeRecord *parent = parentElement(element);
        // Only the direct parent counts for an option.
        return parent != nullptr && nodeHasName(parent, "optgroup") &&
               hasAttribute(parent, "disabled");
    }
    return disabledByFieldset(run, element);
}

bool isEnabled(MatchRun &run, DomNodeRecord *element) {
    // The form element test is needed here as well, since isDisabled is also false for elements
    // that can't be disabled, such as a div.
    return isFormElement(element) && !isDisabled(run, element);
}

bool hasLanguage(MatchRun &run, const Test &test, DomNodeRecord *element) {
    DomNodeRecord *holder = languageHolder(run, element);
    if (holder == nullptr) {
        return false;
    }
    const DomNodeRecord *attribute = languageAttribute(run, holder);
    ValueText language;
    if (!language.read(attribute, run.program.xml)) {
        run.outOfMemory = true;
        return false;
    }
    for (uint32_t i = 0; i < test.rangeCount; ++i) {
        const Span range = run.program.ranges[test.firstRange + i];
        if (languageInRange(language.data(), language.size(), run.program.text(range),
                            range.length)) {
            return true;
        }
    }
    return false;
}

} // namespace torv::selectors
