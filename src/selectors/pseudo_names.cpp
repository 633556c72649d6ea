/*
 * Answers questions about selector and attribute names by scanning small constant tables from
 * front to back. The lookups share no mutable state and need no set-up, so they may be called in
 * any order. One lookup hands back a table row, which tells the caller which test to build and
 * what kind of argument to parse; the others answer yes or no. Comparisons are exact byte for
 * byte, so a name must already be in lower case and come without its colons.
 */
#include "pseudo_names.h"

#include <string_view>

namespace torv::selectors {

namespace {

// Several names share a kind: is and where both give TestKind::is. The of-type rows without an
// argument carry no An+B, and first-of-type and only-of-type differ in nothing but the name, so a
// caller has to look at the name to tell them apart. Rows of kind never are known names, unlike a
// misspelt one, which finds no row.
constexpr PseudoClass kPseudoClasses[] = {
    {"root", TestKind::root, PseudoArgument::none},
    {"empty", TestKind::empty, PseudoArgument::none},
    {"first-child", TestKind::firstChild, PseudoArgument::none},
    {"last-child", TestKind::lastChild, PseudoArgument::none},
    {"only-child", TestKind::onlyChild, PseudoArgument::none},
    {"first-of-type", TestKind::nthOfType, PseudoArgument::none},
    {"last-of-type", TestKind::nthLastOfType, PseudoArgument::none},
    {"only-of-type", TestKind::nthOfType, PseudoArgument::none},
    {"nth-child", TestKind::nthChild, PseudoArgument::nthWithOf},
    {"nth-last-child", TestKind::nthLastChild, PseudoArgument::nthWithOf},
    {"nth-of-type", TestKind::nthOfType, PseudoArgument::nth},
    {"nth-last-of-type", TestKind::nthLastOfType, PseudoArgument::nth},
    {"is", TestKind::is, PseudoArgument::selectors},
    {"where", TestKind::is, PseudoArgument::selectors},
    {"not", TestKind::notList, PseudoArgument::selectors},
    {"has", TestKind::has, PseudoArgument::relativeSelectors},
    {"scope", TestKind::scope, PseudoArgument::none},
    {"lang", TestKind::lang, PseudoArgument::languages},
    {"link", TestKind::link, PseudoArgument::none},
    {"any-link", TestKind::link, PseudoArgument::none},
    {"checked", TestKind::checked, PseudoArgument::none},
    {"disabled", TestKind::disabled, PseudoArgument::none},
    {"enabled", TestKind::enabled, PseudoArgument::none},
    {"visited", TestKind::never, PseudoArgument::none},
    {"target", TestKind::never, PseudoArgument::none},
    {"hover", TestKind::never, PseudoArgument::none},
    {"active", TestKind::never, PseudoArgument::none},
    {"focus", TestKind::never, PseudoArgument::none},
    {"focus-within", TestKind::never, PseudoArgument::none},
    {"focus-visible", TestKind::never, PseudoArgument::none},
};

// Each of these also has a row of kind never above. visited and target are of that kind too but
// are not user actions, so the kind alone cannot replace this list.
constexpr std::string_view kUserActions[] = {"hover", "active", "focus", "focus-within",
                                             "focus-visible"};

constexpr std::string_view kPseudoElements[] = {"before",       "after",   "first-line",
                                                "first-letter", "marker",  "selection",
                                                "placeholder",  "backdrop"};

// From the HTML standard's list of attributes whose values selectors match case-insensitively.
constexpr std::string_view kCaseInsensitiveValues[] = {
    "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
    "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
    "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
    "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
    "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
    "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
    "type",       "valign",         "valuetype", "vlink"};

// N is deduced from the array, so a list can grow without a count to update. The length bounds the
// name, which needs no NUL: "focus-within" with length 5 is looked up as "focus".
template <size_t N>
bool listed(const std::string_view (&names)[N], const char *name, size_t length) {
    const std::string_view wanted(name, length);
    for (std::string_view known : names) {
        if (known == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

// The row returned lives in the constant table, so it stays valid and must not be freed.
const PseudoClass *findPseudoClass(const char *name, size_t length) {
    const std::string_view wanted(name, length);
    for (const PseudoClass &known : kPseudoClasses) {
        // The whole name has to agree, not a prefix: "nth" does not find "nth-child".
        if (wanted == known.name) {
            return &known;
        }
    }
    return nullptr;
}

bool isPseudoElement(const char *name, size_t length) {
    return listed(kPseudoElements, name, length);
}

// A subset of kPseudoElements, spelt out again here: "marker" passes isPseudoElement but not this
// test.
bool isSingleColonPseudoElement(const char *name, size_t length) {
    const std::string_view wanted(name, length);
    return wanted == "before" || wanted == "after" || wanted == "first-line" ||
           wanted == "first-letter";
}

bool isUserActionPseudoClass(const char *name, size_t length) {
    return listed(kUserActions, name, length);
}

// "type" gives true and "class" false; "TYPE" gives false as well, since nothing is folded here.
bool htmlValueIgnoresCase(const char *name, size_t length) {
    return listed(kCaseInsensitiveValues, name, length);
}

} // namespace torv::selectors
