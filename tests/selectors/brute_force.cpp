/*
 * Writes selector trees out as CSS text, and decides whether an element matches one by direct
 * trial. Text is built recursively, since a simple selector can hold a nested list. Matching
 * starts with the last compound of a complex selector at the element and works left through its
 * combinators; :is, :not, :has and "of S" lead back into the same functions. One Context is handed
 * down through the whole recursion, so nested lists see the same scope and spend from the same
 * budget. Running out of steps looks like a failed test here, so a bounded caller has to check
 * Budget::exhausted() before using the answer.
 */
#include "brute_force.h"

#include "document_order.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace brute {

namespace {

// ---- Text ------------------------------------------------------------------------------

std::string quoted(const std::string &value) {
    // The value goes in unescaped, so it must hold no double quote, backslash or newline if the
    // text is to parse back to the same value.
    return "\"" + value + "\"";
}

// Whether the text may stand unquoted as a CSS name (of the few forms the generator makes).
bool isName(const std::string &text) {
    // The first character must be a letter, so "", "1a" and "-x" are refused. The casts matter
    // because the <cctype> functions are undefined for negative char values.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
            return false;
        }
    }
    return true;
}

// The sign is written apart from the digits, so b goes in as its absolute value: a=2, b=-1 gives
// "2n-1", and a=-1, b=3 gives "-1n+3". With a=0 the n term is dropped and b stands alone.
std::string anPlusB(int a, int b) {
    if (a == 0) {
        return std::to_string(b);
    }
    return std::to_string(a) + "n" + (b < 0 ? "-" : "+") + std::to_string(std::abs(b));
}

// Declared ahead because simpleText and the list text call each other for nested selectors.
std::string textOfList(const SelectorList &list);

// The symbols carry a space on both sides. complexText relies on the first character being that
// space when it cuts it off a leading combinator.
std::string combinatorText(Combinator combinator) {
    switch (combinator) {
        case Combinator::descendant:
            return " ";
        case Combinator::child:
            return " > ";
        case Combinator::adjacent:
            return " + ";
        case Combinator::sibling:
            return " ~ ";
    }
    return " ";
}

// The kinds is, where, notList and has dereference list without a check, so it must be set for
// them. For nthChild and nthLastChild a null list is valid and means there is no "of S" part.
std::string simpleText(const Simple &simple) {
    switch (simple.kind) {
        case Simple::type:
            return simple.name;
        case Simple::universal:
            return "*";
        case Simple::id:
            return "#" + simple.value;
        case Simple::className:
            return "." + simple.value;
        case Simple::attributeExists:
            return "[" + simple.name + "]";
        case Simple::attribute: {
            // op holds just the character before the equals sign, so '~' becomes "~=", while '='
            // stands for itself and must not be doubled.
            const std::string op = simple.op == '=' ? "=" : std::string(1, simple.op) + "=";
            // The space keeps the flag apart from the closing quote, as in [type="a" i].
            const std::string flag = simple.flag != 0 ? std::string(" ") + simple.flag : "";
            return "[" + simple.name + op + quoted(simple.value) + flag + "]";
        }
        case Simple::root:
            return ":root";
        case Simple::empty:
            return ":empty";
        case Simple::firstChild:
            return ":first-child";
        case Simple::lastChild:
            return ":last-child";
        case Simple::onlyChild:
            return ":only-child";
        case Simple::firstOfType:
            return ":first-of-type";
        case Simple::lastOfType:
            return ":last-of-type";
        case Simple::onlyOfType:
            return ":only-of-type";
        case Simple::nthChild:
        case Simple::nthLastChild: {
            const std::string name =
                simple.kind == Simple::nthChild ? ":nth-child(" : ":nth-last-child(";
            // With a=2, b=1 and a list holding .x this gives ":nth-child(2n+1 of .x)".
            const std::string of = simple.list ? " of " + textOfList(*simple.list) : "";
            return name + anPlusB(simple.a, simple.b) + of + ")";
        }
        case Simple::nthOfType:
            return ":nth-of-type(" + anPlusB(simple.a, simple.b) + ")";
        case Simple::nthLastOfType:
            return ":nth-last-of-type(" + anPlusB(simple.a, simple.b) + ")";
        case Simple::is:
            return ":is(" + textOfList(*simple.list) + ")";
        case Simple::where:
            return ":where(" + textOfList(*simple.list) + ")";
        case Simple::notList:
            return ":not(" + textOfList(*simple.list) + ")";
        case Simple::has:
            return ":has(" + textOfList(*simple.list) + ")";
        case Simple::scope:
            return ":scope";
        case Simple::lang:
            // A range such as "*-CH" or "" is no CSS name and is written as a string instead.
            return ":lang(" + (isName(simple.value) ? simple.value : quoted(simple.value)) + ")";
    }
    return "";
}

// Needs combinators to be one shorter than compounds: combinators[i - 1] is the one written before
// compound i.
std::string complexText(const Complex &complex, bool relative) {
    std::string text;
    // A relative selector that starts with no combinator means descendant, so that one is left
    // out. For the others substr(1) drops the space in front: child gives "> p", to be read as
    // ":has(> p)".
    if (relative && complex.leading != Combinator::descendant) {
        text += combinatorText(complex.leading).substr(1);
    }
    for (size_t i = 0; i < complex.compounds.size(); ++i) {
        if (i > 0) {
            text += combinatorText(complex.combinators[i - 1]);
        }
        for (const Simple &simple : complex.compounds[i].simples) {
            text += simpleText(simple);
        }
    }
    return text;
}

std::string textOfList(const SelectorList &list) {
    std::string text;
    for (const Complex &complex : list.complexes) {
        // Empty text marks the first complex selector, which gets no comma before it.
        text += (text.empty() ? "" : ", ") + complexText(complex, list.relative);
    }
    return text;
}

// ---- The tree, element by element -----------------------------------------------------------

bool isElement(const DomNodeRecord *node) {
    return node != nullptr && node->nodeType == DOM_NODE_TYPE_ELEMENT;
}

// Folds ASCII letters only and does not depend on the locale, as tolower would. Bytes outside A-Z,
// including those of UTF-8 sequences, come back unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) {
        return false;
    }
    for (size_t i = 0; i < x.size(); ++i) {
        if (lower(x[i]) != lower(y[i])) {
            return false;
        }
    }
    return true;
}

// In a standard HTML tree, SVG and MathML elements: a browser compares their names, and their
// attributes' names, exactly as written.
bool isForeign(const DomNodeRecord *element) {
    return element->nodeNamespace == DOM_NAMESPACE_SVG ||
           element->nodeNamespace == DOM_NAMESPACE_MATHML;
}

bool namesMatch(const DomNodeRecord *element, std::string_view stored, std::string_view asked) {
    // The element decides the rule: exact for SVG and MathML, ASCII case ignored for the rest,
    // including elements with no namespace.
    return isForeign(element) ? stored == asked : sameIgnoringCase(stored, asked);
}

// The same type: the same namespace (elements added by hand have none, which is HTML's) and
// the same name.
bool sameName(const DomNodeRecord *x, const DomNodeRecord *y) {
    const auto namespaceOf = [](const DomNodeRecord *node) {
        return node->nodeNamespace == DOM_NAMESPACE_NONE ? DOM_NAMESPACE_HTML : node->nodeNamespace;
    };
    if (namespaceOf(x) != namespaceOf(y)) {
        return false;
    }
    // At least one name is null here, so the pointers are equal only when both are. This also
    // keeps a null from being turned into a string_view below.
    if (x->nodeName == nullptr || y->nodeName == nullptr) {
        return x->nodeName == y->nodeName;
    }
    // The namespaces are equal by now, so asking x alone whether case counts gives the same answer
    // as asking y.
    return namesMatch(x, x->nodeName, y->nodeName);
}

// Attributes are a linked list of node records, and the first one with a matching name wins. An
// attribute without a value gives "", so a null result means that the attribute is absent.
const char *attributeValue(const DomNodeRecord *element, const std::string &name) {
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        if (a->nodeName != nullptr && namesMatch(element, a->nodeName, name)) {
            return a->nodeValue != nullptr ? a->nodeValue : "";
        }
    }
    return nullptr;
}

// :root: the element whose parent is the document in a standard tree, where that is html; in
// the others any element whose parent is no element.
bool isRootElement(const DomNodeRecord *element) {
    // The two rules differ for an element with no parent at all: it is no root in a standard tree,
    // but it is one elsewhere.
    if ((element->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0) {
        return element->parentNode != nullptr &&
               element->parentNode->nodeType == DOM_NODE_TYPE_DOCUMENT;
    }
    return element->parentNode == nullptr || element->parentNode->nodeType != DOM_NODE_TYPE_ELEMENT;
}

// Unlike upFrom, this ignores the scope and stops below a document, as inherited language and the
// :has relations need.
const DomNodeRecord *parentElementOf(const DomNodeRecord *node) {
    return isElement(node->parentNode) ? node->parentNode : nullptr;
}

// The parent for combinators: an element, or the scope itself. Above a scope that is no element
// there is nothing: a document has no parent, and a template's contents are a tree apart from
// the template that holds them.
const DomNodeRecord *upFrom(const DomNodeRecord *node, const DomNodeRecord *scope) {
    if (!isElement(node)) {
        return nullptr;
    }
    const DomNodeRecord *parent = node->parentNode;
    // A parent that is no element is let through only when it is the scope, which is what lets
    // ":scope > p" match when the scope is a document.
    return parent != nullptr && (isElement(parent) || parent == scope) ? parent : nullptr;
}

// Text, comments and other nodes between elements are passed over, as sibling combinators see
// elements alone.
const DomNodeRecord *elementBefore(const DomNodeRecord *node) {
    for (node = node->previousSibling; node != nullptr; node = node->previousSibling) {
        if (isElement(node)) {
            return node;
        }
    }
    return nullptr;
}

const DomNodeRecord *elementAfter(const DomNodeRecord *node) {
    for (node = node->nextSibling; node != nullptr; node = node->nextSibling) {
        if (isElement(node)) {
            return node;
        }
    }
    return nullptr;
}

std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> found;
    std::string word;
    // The added space ends the last word inside the loop, so no extra push is needed after it.
    // Runs of whitespace yield no empty words: " a  b" gives "a" and "b".
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            if (!word.empty()) {
                found.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return found;
}

// ---- Matching ----------------------------------------------------------------------------

struct Context {
    const DomNodeRecord *scope;
    // A pointer, so that a const Context can still spend steps and every copy draws on the same
    // count.
    Budget *budget;

    // Takes steps of the budget; false when it is spent.
    bool step(uint64_t steps = 1) const { return budget->take(steps); }
};

bool listMatches(const SelectorList &list, const DomNodeRecord *element, const Context &context);

bool valuesEqual(const std::string &x, const std::string &y, bool ignoreCase) {
    return ignoreCase ? sameIgnoringCase(x, y) : x == y;
}

bool attributeMatches(const Simple &simple, const DomNodeRecord *element, const Context &context) {
    const char *stored = attributeValue(element, simple.name);
    // Reading a value costs its length in steps, even for a mere existence test. An empty value
    // costs nothing.
    if (stored == nullptr || !context.step(std::strlen(stored))) {
        return false;
    }
    if (simple.kind == Simple::attributeExists) {
        return true;
    }
    // HTML compares the values of some attributes (lang and type among them) in any case, on
    // its own elements.
    const bool listed = !isForeign(element) && (sameIgnoringCase(simple.name, "lang") ||
                                                sameIgnoringCase(simple.name, "type"));
    // An explicit flag beats the attribute's own rule. On an HTML element with type="TEXT",
    // [type="text"] matches, but [type="text" s] does not.
    const bool ignoreCase = simple.flag == 'i' || (simple.flag == 0 && listed);
    const std::string value = stored;
    const std::string &wanted = simple.value;
    switch (simple.op) {
        case '=':
            return valuesEqual(value, wanted, ignoreCase);
        case '~':
            for (const std::string &word : words(value)) {
                // A wanted value with a space can equal no single word. An empty one fails too,
                // because words() yields no empty word.
                if (wanted.find(' ') == std::string::npos &&
                    valuesEqual(word, wanted, ignoreCase)) {
                    return true;
                }
            }
            return false;
        case '|':
            // Either the whole value or a prefix that ends right before a hyphen: "en" takes "en"
            // and "en-US", but not "english", where the character at index 2 is 'g'. The size test
            // comes first so that this index lies inside the value.
            return valuesEqual(value, wanted, ignoreCase) ||
                   (value.size() > wanted.size() && value[wanted.size()] == '-' &&
                    valuesEqual(value.substr(0, wanted.size()), wanted, ignoreCase));
        case '^':
            // An empty string begins, ends and is contained in everything, yet CSS has these three
            // operators match nothing for it, hence the emptiness tests here and below.
            return !wanted.empty() && value.size() >= wanted.size() &&
                   valuesEqual(value.substr(0, wanted.size()), wanted, ignoreCase);
        case '$':
            // The size test must precede the subtraction, which would wrap around for a wanted
            // value longer than the stored one and make substr throw.
            return !wanted.empty() && value.size() >= wanted.size() &&
                   valuesEqual(value.substr(value.size() - wanted.size()), wanted, ignoreCase);
        case '*':
            if (wanted.empty()) {
                return false;
            }
            // Written as a sum because value.size() - wanted.size() would wrap when the wanted
            // value is the longer one.
            for (size_t at = 0; at + wanted.size() <= value.size(); ++at) {
                if (valuesEqual(value.substr(at, wanted.size()), wanted, ignoreCase)) {
                    return true;
                }
            }
            return false;
        default:
            return false;
    }
}

// Tries n = 0, 1, 2 and so on instead of dividing. For a other than 0 a solution is n = (index -
// b) / a, which cannot exceed index + |b|, so the bound misses none. With a=2, b=1, index 5 holds
// at n=2; with a=-1, b=3, index 4 would need n=-1 and fails. With a=0 the test is just b == index.
bool anPlusBHolds(int a, int b, long index) {
    for (long n = 0; n <= index + std::abs(b) + 1; ++n) {
        if (a * n + b == index) {
            return true;
        }
    }
    return false;
}

// Position (from 1) and count of the element among the siblings that `counts`, which it must
// itself satisfy; index 0 when it does not.
template <class Counts>
std::pair<long, long> placeAmong(const DomNodeRecord *element, const Context &context,
                                 Counts counts) {
    // Rewinding along the siblings, not asking the parent for its first child, makes this work for
    // an element without a parent too.
    const DomNodeRecord *first = element;
    while (first->previousSibling != nullptr) {
        first = first->previousSibling;
    }
    long index = 0;
    long count = 0;
    // The walk goes on past the element, since the full count is needed to number from the end.
    // For siblings p, q, p counted by type, the second p gets {2, 2}.
    for (const DomNodeRecord *node = first; node != nullptr && context.step();
         node = node->nextSibling) {
        if (isElement(node) && counts(node)) {
            ++count;
            if (node == element) {
                index = count;
            }
        }
    }
    return {index, count};
}

bool nthHolds(const Simple &simple, std::pair<long, long> place, bool fromEnd) {
    // Index 0 must be refused here: 2n would accept it at n=0, and counted from the end it would
    // turn into count + 1.
    if (place.first == 0) {
        return false;
    }
    // Counted from the end, the second of five is number 5 - 2 + 1 = 4.
    return anPlusBHolds(simple.a, simple.b, fromEnd ? place.second - place.first + 1 : place.first);
}

// Declared ahead because :has leads from simpleMatches to this function, which comes back to
// simpleMatches through matchesUpTo.
bool relativeMatches(const Complex &complex, const DomNodeRecord *anchor, const Context &context);

std::vector<std::string> subtagsOf(const std::string &text) {
    // Starts with one empty subtag, so the result has at least one entry and callers may read [0]
    // unchecked. "en--US" gives "en", "" and "US".
    std::vector<std::string> subtags(1);
    for (const char c : text) {
        if (c == '-') {
            subtags.emplace_back();
        } else {
            subtags.back() += c;
        }
    }
    return subtags;
}

bool isSingleton(const std::string &subtag) {
    return subtag.size() == 1 && std::isalnum(static_cast<unsigned char>(subtag[0])) != 0;
}

// Extended filtering, step by step as RFC 4647 (3.3.2) has it. A language given as "" is
// unknown: only the range "" takes it, and "" takes nothing else.
bool inRange(const std::string &language, const std::string &range) {
    if (language.empty() || range.empty()) {
        return language.empty() && range.empty();
    }
    const std::vector<std::string> tag = subtagsOf(language);
    const std::vector<std::string> wanted = subtagsOf(range);
    // The first subtags must agree on the spot; skipping ahead in the tag is allowed only from the
    // second one on.
    if (wanted[0] != "*" && !sameIgnoringCase(wanted[0], tag[0])) {
        return false;
    }
    size_t t = 1;
    // Each pass advances r, t or both, or returns, so the loop ends. Range "de-DE" takes
    // "de-Latn-DE": "Latn" is skipped, then "DE" matches. It refuses "de-x-DE", because a
    // single-character subtag may not be skipped, and "de", because the tag runs out. A later "*"
    // asks for nothing, so "de-*" takes plain "de".
    for (size_t r = 1; r < wanted.size();) {
        if (wanted[r] == "*") {
            ++r;
        } else if (t == tag.size()) {
            return false;
        } else if (sameIgnoringCase(wanted[r], tag[t])) {
            ++r;
            ++t;
        } else if (isSingleton(tag[t])) {
            return false;
        } else {
            ++t;
        }
    }
    return true;
}

bool languageMatches(const DomNodeRecord *element, const std::string &range,
                     const Context &context) {
    // The nearest lang attribute, the element's own included, settles the answer even when it
    // fails. So lang="" on an inner element hides an outer lang="en". With no lang on the way up
    // the result is false, even for the range "".
    for (const DomNodeRecord *node = element; node != nullptr && context.step();
         node = parentElementOf(node)) {
        const char *language = attributeValue(node, "lang");
        if (language != nullptr) {
            return context.step(std::strlen(language)) && inRange(language, range);
        }
    }
    return false;
}

bool simpleMatches(const Simple &simple, const DomNodeRecord *element, const Context &context) {
    if (!context.step()) {
        return false;
    }
    switch (simple.kind) {
        case Simple::type:
            return element->nodeName != nullptr &&
                   namesMatch(element, element->nodeName, simple.name);
        case Simple::universal:
            return true;
        case Simple::id: {
            const char *id = attributeValue(element, "id");
            // Ids and, further down, class words are compared with case, whatever the element's
            // namespace.
            return id != nullptr && simple.value == id;
        }
        case Simple::className: {
            const char *classes = attributeValue(element, "class");
            if (classes == nullptr || !context.step(std::strlen(classes))) {
                return false;
            }
            for (const std::string &word : words(classes)) {
                if (word == simple.value) {
                    return true;
                }
            }
            return false;
        }
        case Simple::attributeExists:
        case Simple::attribute:
            return attributeMatches(simple, element, context);
        case Simple::root:
            return isRootElement(element);
        case Simple::empty:
            for (const DomNodeRecord *c = element->firstChild; c != nullptr; c = c->nextSibling) {
                // Whitespace counts as content, but a text node with a null or empty value does
                // not. Comments are passed over as well.
                if (isElement(c) || (c->nodeType == DOM_NODE_TYPE_TEXT && c->nodeValue != nullptr &&
                                     *c->nodeValue != '\0')) {
                    return false;
                }
            }
            return true;
        case Simple::firstChild:
            return elementBefore(element) == nullptr;
        case Simple::lastChild:
            return elementAfter(element) == nullptr;
        case Simple::onlyChild:
            return elementBefore(element) == nullptr && elementAfter(element) == nullptr;
        case Simple::firstOfType:
        case Simple::lastOfType:
        case Simple::onlyOfType: {
            // The element has the same name as itself, so it is among those counted and its index
            // is at least 1 while the budget lasts.
            const auto place = placeAmong(
                element, context, [&](const DomNodeRecord *n) { return sameName(n, element); });
            const bool first = place.first == 1;
            const bool last = place.first == place.second;
            return simple.kind == Simple::firstOfType  ? first
                   : simple.kind == Simple::lastOfType ? last
                                                       : first && last;
        }
        case Simple::nthChild:
        case Simple::nthLastChild: {
            // With a list, siblings that fail it are not numbered at all: ":nth-child(2 of .x)"
            // takes the second child with class x, wherever it stands. An element that fails the
            // list itself gets index 0 and does not match.
            const auto place = placeAmong(element, context, [&](const DomNodeRecord *n) {
                return !simple.list || listMatches(*simple.list, n, context);
            });
            return nthHolds(simple, place, simple.kind == Simple::nthLastChild);
        }
        case Simple::nthOfType:
        case Simple::nthLastOfType: {
            const auto place = placeAmong(
                element, context, [&](const DomNodeRecord *n) { return sameName(n, element); });
            return nthHolds(simple, place, simple.kind == Simple::nthLastOfType);
        }
        case Simple::is:
        case Simple::where:
            return listMatches(*simple.list, element, context);
        case Simple::notList:
            // The negation also turns the false of a spent budget into true, so after exhaustion a
            // match is as meaningless as a mismatch.
            return !listMatches(*simple.list, element, context);
        case Simple::has:
            for (const Complex &complex : simple.list->complexes) {
                if (relativeMatches(complex, element, context)) {
                    return true;
                }
            }
            return false;
        case Simple::scope:
            return context.scope != nullptr ? element == context.scope : isRootElement(element);
        case Simple::lang:
            return languageMatches(element, simple.value, context);
    }
    return false;
}

bool compoundMatches(const Compound &compound, const DomNodeRecord *node, const Context &context) {
    if (!isElement(node)) {
        // Only a scope that is no element, and only for a compound of :scope alone.
        if (node != context.scope || compound.simples.empty()) {
            return false;
        }
        for (const Simple &simple : compound.simples) {
            if (simple.kind != Simple::scope) {
                return false;
            }
        }
        return true;
    }
    for (const Simple &simple : compound.simples) {
        if (!simpleMatches(simple, node, context)) {
            return false;
        }
    }
    return true;
}

// Whether compounds 0..index match with compound `index` at node; `first` decides whether
// compound 0 may stand at a node (all nodes for absolute selectors; the anchor's region for
// relative ones).
template <class First>
bool matchesUpTo(const Complex &complex, size_t index, const DomNodeRecord *node,
                 const Context &context, const First &first) {
    // Testing this compound first keeps the search for candidates further left to nodes that can
    // still lead to a match.
    if (!compoundMatches(complex.compounds[index], node, context)) {
        return false;
    }
    if (index == 0) {
        return first(node);
    }
    switch (complex.combinators[index - 1]) {
        case Combinator::child: {
            const DomNodeRecord *parent = upFrom(node, context.scope);
            return parent != nullptr && matchesUpTo(complex, index - 1, parent, context, first);
        }
        case Combinator::descendant:
            // Stopping at the nearest matching ancestor would be wrong. For "a > b c" in a tree
            // nested a, b, d, b, c, the inner b is a child of d and fails, while the outer b
            // succeeds, so the loop has to go on after a failure.
            for (const DomNodeRecord *up = upFrom(node, context.scope);
                 up != nullptr && context.step(); up = upFrom(up, context.scope)) {
                if (matchesUpTo(complex, index - 1, up, context, first)) {
                    return true;
                }
            }
            return false;
        case Combinator::adjacent: {
            const DomNodeRecord *before = elementBefore(node);
            return before != nullptr && matchesUpTo(complex, index - 1, before, context, first);
        }
        case Combinator::sibling:
            // The same holds among siblings: an earlier one may satisfy the rest of the chain
            // where the nearest does not.
            for (const DomNodeRecord *before = elementBefore(node);
                 before != nullptr && context.step(); before = elementBefore(before)) {
                if (matchesUpTo(complex, index - 1, before, context, first)) {
                    return true;
                }
            }
            return false;
    }
    return false;
}

bool isProperAncestor(const DomNodeRecord *ancestor, const DomNodeRecord *node,
                      const Context &context) {
    // Starts at the parent, so a node is not its own ancestor and :has does not find the anchor
    // itself as a descendant.
    for (const DomNodeRecord *up = parentElementOf(node); up != nullptr && context.step();
         up = parentElementOf(up)) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// Says whether node stands where the leading combinator wants compound 0 to be, seen from the
// anchor. For ":has(> p)" the parent of p must be the anchor; for ":has(+ p)" the element just
// before p must be.
bool related(Combinator combinator, const DomNodeRecord *anchor, const DomNodeRecord *node,
             const Context &context) {
    switch (combinator) {
        case Combinator::descendant:
            return isProperAncestor(anchor, node, context);
        case Combinator::child:
            return parentElementOf(node) == anchor;
        case Combinator::adjacent:
            return elementBefore(node) == anchor;
        case Combinator::sibling:
            for (const DomNodeRecord *before = elementBefore(node);
                 before != nullptr && context.step(); before = elementBefore(before)) {
                if (before == anchor) {
                    return true;
                }
            }
            return false;
    }
    return false;
}

// Climbs through parents of any type, so it ends at the document where there is one, or at the top
// of a detached tree.
const DomNodeRecord *topOf(const DomNodeRecord *node) {
    while (node->parentNode != nullptr) {
        node = node->parentNode;
    }
    return node;
}

bool relativeMatches(const Complex &complex, const DomNodeRecord *anchor, const Context &context) {
    bool found = false;
    // Ties the chain to the anchor: matchesUpTo asks this once compound 0 has matched at a node.
    const auto first = [&](const DomNodeRecord *node) {
        return related(complex.leading, anchor, node, context);
    };
    // The walk covers the whole tree because a match can lie outside the anchor: for ":has(+ s p)"
    // the p is inside the anchor's next sibling. The nodes visited are candidates for the last
    // compound, not for the first.
    torv_test::walkInDocumentOrder(topOf(anchor), [&](const DomNodeRecord *node) {
        // The visitor returns nothing that could end the walk, so found is tested first: it stays
        // true after a match and spares the later nodes their steps. The selector needs at least
        // one compound, or size() - 1 would wrap.
        found = found || (context.step() && isElement(node) &&
                          matchesUpTo(complex, complex.compounds.size() - 1, node, context, first));
    });
    return found;
}

// One matching complex selector is enough, and an empty list matches nothing, so :not with an
// empty list holds for every element.
bool listMatches(const SelectorList &list, const DomNodeRecord *element, const Context &context) {
    for (const Complex &complex : list.complexes) {
        // The lambda accepts any node for compound 0, so an absolute selector may be satisfied by
        // ancestors outside the scope. The leading combinator is not looked at here.
        if (matchesUpTo(complex, complex.compounds.size() - 1, element, context,
                        [](const DomNodeRecord *) { return true; })) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string textOf(const SelectorList &list) {
    return textOfList(list);
}

bool matches(const SelectorList &list, const DomNodeRecord *element, const DomNodeRecord *scope) {
    // The largest possible count stands in for no limit, so both overloads share one path. The
    // Context points to this local, which outlives the call.
    Budget unbounded(UINT64_MAX);
    return matches(list, element, scope, unbounded);
}

bool matches(const SelectorList &list, const DomNodeRecord *element, const DomNodeRecord *scope,
             Budget &budget) {
    // A null or non-element node is answered with false before a step is spent. The caller's
    // budget is used in place, so several calls can share one allowance.
    return isElement(element) && listMatches(list, element, Context{scope, &budget});
}

} // namespace brute
