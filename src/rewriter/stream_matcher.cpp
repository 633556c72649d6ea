/*
 * Matches a compiled selector against elements as they open and close, with no tree to look back
 * into. open() pushes a frame, settles what the element inherits, then works out one bit per
 * compound: does the chain up to that compound end at this element? Combinators are answered from
 * the bits stored for the parent frame, so nothing is walked again. close() pops the frame and
 * hands its bits to the parent, where later siblings find them, so the two calls must nest as the
 * elements do. Stateless selectors skip frames altogether and are decided from the element alone.
 */
#include "stream_matcher.h"

#include "../html5_tree/ascii_case.h"
#include "../selectors/an_plus_b.h"
#include "../selectors/attribute_tests.h"
#include "../selectors/css_lexer.h"
#include "../selectors/html_states.h"
#include "foreign_names.h"

#include <cstring>
#include <torv/dom.h>

namespace torv::rewriter {

namespace {

using selectors::Combinator;
using selectors::Test;
using selectors::TestKind;

// Rows of bits kept per frame, each wordCount_ words long: the element's own results, those
// results merged with its ancestors', those of the child closed last, and the union over closed
// children. Descendant, child, adjacent and sibling combinators read kAncestors, kSelf, kLastChild
// and kAnyChild of the parent frame.
constexpr int kSelf = 0;
constexpr int kAncestors = 1;
constexpr int kLastChild = 2;
constexpr int kAnyChild = 3;

// Index 70 lands in word 1 (70 >> 6), bit 6 (70 & 63). The 64-bit one matters, because shifting a
// plain int past bit 31 would lose the upper half of the word.
void setBit(uint64_t *set, uint32_t index) {
    set[index >> 6] |= uint64_t{1} << (index & 63);
}

// Compares whole blank-separated words, case included: in "nav  main" the second word spans 5 to
// 9, so "main" is found but "mai" is not.
bool hasToken(std::string_view text, std::string_view token) {
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && selectors::isBlank(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        const size_t start = at;
        while (at < text.size() && !selectors::isBlank(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        // Trailing blanks leave at == start; without the first check an empty token would equal
        // that empty piece.
        if (at > start && text.substr(start, at - start) == token) {
            return true;
        }
    }
    return false;
}

bool isFormElement(std::string_view name) {
    return name == "button" || name == "input" || name == "select" || name == "textarea" ||
           name == "optgroup" || name == "option" || name == "fieldset";
}

} // namespace

// Rounds up to whole words: 64 bits take one word, 65 take two, and a selector without bits takes
// none.
StreamMatcher::StreamMatcher(const StreamSelector &selector)
    : selector_(selector), program_(selector.program), run_(selector.program, nullptr),
      wordCount_((selector.bitCount + 63) / 64) {}

// HTML elements are looked up by the lowercase spelling, foreign ones by the adjusted spelling,
// which may contain capitals. The first hit wins, and the pointer refers into the element's own
// attribute array.
const html5::Attribute *StreamMatcher::attribute(std::string_view lower,
                                                 std::string_view exact) const {
    const ElementView &element = *element_;
    const bool foreign = element.ns != DOM_NAMESPACE_HTML;
    for (size_t i = 0; i < element.attributeCount; ++i) {
        const html5::Attribute &candidate = element.attributes[i];
        if (!foreign) {
            if (candidate.name == lower) {
                return &candidate;
            }
        } else if (foreignAttributeName(candidate.name, element.ns == DOM_NAMESPACE_SVG) == exact) {
            return &candidate;
        }
    }
    return nullptr;
}

// One-based place among siblings of the same namespace and name. open() counts the element only
// after matching, so the stored count covers earlier siblings alone: for p, div, p the second p
// finds 1 and gets 2.
uint32_t StreamMatcher::typePlace() const {
    const Frame &parent = frames_[depth_ - 1];
    const std::string_view name =
        element_->ns == DOM_NAMESPACE_HTML ? element_->name : element_->exactName;
    // Entries from the parent's typeBase to the end belong to its children alone, since close()
    // cuts off those of deeper levels.
    for (size_t i = parent.typeBase; i < types_.size(); ++i) {
        const TypeCount &type = types_[i];
        if (type.ns == element_->ns &&
            std::string_view(typeNames_.data() + type.nameOffset, type.nameLength) == name) {
            return type.count + 1;
        }
    }
    return 1;
}

// Relies on open() having settled the frame's language before any test runs. Without a known
// language no range matches; otherwise one matching range is enough.
bool StreamMatcher::languageMatches(const Test &test) const {
    const Frame &frame = frames_[depth_];
    if (!frame.hasLanguage) {
        return false;
    }
    const char *language = languages_.data() + frame.languageOffset;
    for (uint32_t i = 0; i < test.rangeCount; ++i) {
        const selectors::Span range = program_.ranges[test.firstRange + i];
        if (selectors::languageInRange(language, frame.languageLength, program_.text(range),
                                       range.length)) {
            return true;
        }
    }
    return false;
}

bool StreamMatcher::disabled() const {
    if (element_->ns != DOM_NAMESPACE_HTML || !isFormElement(element_->name)) {
        return false;
    }
    if (attribute("disabled", "disabled") != nullptr) {
        return true;
    }
    // An optgroup answers to its own attribute only, which was checked above; an enclosing
    // fieldset has no say.
    if (element_->name == "optgroup") {
        return false;
    }
    // An option looks just at its direct parent, where open() set the flag for a disabled
    // optgroup.
    if (element_->name == "option") {
        return frames_[depth_ - 1].disablesOptions;
    }
    return frames_[depth_].disabledByFieldset;
}

// testIndex is needed besides the test because typeIds and counterOf are tables parallel to the
// program's tests.
bool StreamMatcher::testPasses(const Test &test, uint32_t testIndex) {
    const ElementView &element = *element_;
    const bool foreign = element.ns != DOM_NAMESPACE_HTML;
    switch (test.kind) {
        case TestKind::type: {
            if (foreign) {
                return element.exactName ==
                       std::string_view(program_.text(test.exactName), test.exactName.length);
            }
            const auto id = static_cast<html5::TagId>(selector_.typeIds[testIndex]);
            // Ids settle the comparison as soon as either side has a known one. Only when both are
            // unknown could two different names share an id, so the names are compared.
            if (id != html5::TagId::kUnknown || element.id != html5::TagId::kUnknown) {
                return id == element.id;
            }
            return element.name == std::string_view(program_.text(test.name), test.name.length);
        }
        case TestKind::id: {
            const html5::Attribute *id = attribute("id", "id");
            return id != nullptr &&
                   id->value == std::string_view(program_.text(test.value), test.value.length);
        }
        case TestKind::className: {
            const html5::Attribute *classes = attribute("class", "class");
            return classes != nullptr &&
                   hasToken(classes->value,
                            std::string_view(program_.text(test.value), test.value.length));
        }
        case TestKind::attributeExists:
        case TestKind::attributeValue: {
            const html5::Attribute *found =
                attribute(program_.text(test.name), program_.text(test.exactName));
            // A missing attribute fails both kinds here, which is why the value can be read below.
            if (found == nullptr || test.kind == TestKind::attributeExists) {
                return found != nullptr;
            }
            return selectors::compareValue(run_, test, foreign, found->value.data(),
                                           found->value.size());
        }
        case TestKind::root:
        case TestKind::scope:
            return element.depth == 1;
        // childCount still excludes the current element, as open() raises it at the very end.
        case TestKind::firstChild:
            return frames_[depth_ - 1].childCount == 0;
        case TestKind::nthChild: {
            uint64_t place = frames_[depth_ - 1].childCount + 1;
            if (test.list != selectors::kNoList) {
                // With a list, the element must match it too, and only matching siblings are
                // counted: two earlier matches give place 3, however many other children lie
                // between.
                if (!listMatches(test.list)) {
                    return false;
                }
                const uint32_t counter = selector_.counterOf[testIndex];
                place = counters_[(depth_ - 1) * selector_.counterCount + counter] + 1;
            }
            return selectors::anPlusBMatches({test.a, test.b}, static_cast<int64_t>(place));
        }
        case TestKind::nthOfType:
            return selectors::anPlusBMatches({test.a, test.b}, typePlace());
        case TestKind::is:
            return listMatches(test.list);
        case TestKind::notList:
            return !listMatches(test.list);
        case TestKind::link:
            return !foreign && (element.name == "a" || element.name == "area") &&
                   attribute("href", "href") != nullptr;
        case TestKind::lang:
            return languageMatches(test);
        case TestKind::checked: {
            if (foreign) {
                return false;
            }
            if (element.name == "input") {
                const html5::Attribute *type = attribute("type", "type");
                // An input without a type attribute is not checked, whatever its checked attribute
                // says.
                return attribute("checked", "checked") != nullptr && type != nullptr &&
                       (html5::equalsLowercased(type->value, "checkbox") ||
                        html5::equalsLowercased(type->value, "radio"));
            }
            return element.name == "option" && attribute("selected", "selected") != nullptr;
        }
        case TestKind::disabled:
            return disabled();
        case TestKind::enabled:
            // Elements outside the form set are neither enabled nor disabled, so this is not
            // simply the negation of the case above.
            return !foreign && isFormElement(element.name) && !disabled();
        default: // refused when compiled, or never true
            return false;
    }
}

// Stops at the first failing test; a compound without tests matches.
bool StreamMatcher::compoundMatches(uint32_t compoundIndex) {
    const selectors::Compound &compound = program_.compounds[compoundIndex];
    for (uint32_t i = 0; i < compound.testCount; ++i) {
        const uint32_t testIndex = compound.firstTest + i;
        if (!testPasses(program_.tests[testIndex], testIndex)) {
            return false;
        }
    }
    return true;
}

// A complex matches when its last compound does, since that bit already includes everything to its
// left. An empty list matches nothing, so its negation passes.
bool StreamMatcher::listMatches(uint32_t listIndex) {
    const selectors::List &list = program_.lists[listIndex];
    for (uint32_t i = 0; i < list.complexCount; ++i) {
        const uint32_t complex = list.firstComplex + i;
        if (!program_.complexes[complex].matchesNothing &&
            prefixMatches(complex, program_.complexes[complex].compoundCount - 1)) {
            return true;
        }
    }
    return false;
}

// Whether compound `index` of the complex matches the element with the compounds before it
// matching where its combinator points: all of that is known for the open elements already.
bool StreamMatcher::prefixMatches(uint32_t complexIndex, uint32_t index) {
    // Compounds of a complex have consecutive bits. For "a b > c" starting at bit 3, c owns bit 5
    // and asks the parent for bit 4, which already vouches for the a above b.
    const uint32_t bitIndex = selector_.firstBit[complexIndex] + index;
    uint64_t *self = bits(depth_, kSelf);
    // A clear result bit could mean either "no" or "not yet asked"; known_ tells them apart, so
    // each compound is evaluated once per element.
    if (bit(known_.data(), bitIndex)) {
        return bit(self, bitIndex);
    }
    const selectors::Complex &complex = program_.complexes[complexIndex];
    const uint32_t compound = complex.firstCompound + index;
    bool result = compoundMatches(compound);
    if (result && index > 0) {
        const size_t parent = depth_ - 1;
        // Frame 0 stands above the outermost elements and is no element itself. An isolated parent
        // also cuts off ancestors, while the sibling combinators below still use its frame.
        const bool parentIsElement = parent >= 1 && !frames_[parent].isolated;
        // (never reached without frames: stateless selectors have one compound each)
        switch (program_.compounds[compound].combinator) {
            case Combinator::descendant:
                result = parentIsElement && bit(bits(parent, kAncestors), bitIndex - 1);
                break;
            case Combinator::child:
                result = parentIsElement && bit(bits(parent, kSelf), bitIndex - 1);
                break;
            case Combinator::adjacent:
                result = bit(bits(parent, kLastChild), bitIndex - 1);
                break;
            case Combinator::sibling:
                result = bit(bits(parent, kAnyChild), bitIndex - 1);
                break;
        }
    }
    setBit(known_.data(), bitIndex);
    if (result) {
        setBit(self, bitIndex);
    }
    return result;
}

// One compound per complex and nothing read of other elements: the element alone decides.
bool StreamMatcher::openStateless(const ElementView &element, bool &matched) {
    // When subjects can be told by tag id, most work is avoided before any buffer is touched. This
    // is a successful "no match", hence true.
    if (selector_.bySubject && !selector_.maySubject(element.id)) {
        matched = false;
        return true;
    }
    if (scratchSelf_.size() < wordCount_) {
        while (scratchSelf_.size() < wordCount_) {
            if (!scratchSelf_.push(0) || !known_.push(0)) {
                return false;
            }
        }
    }
    // The buffers are reused between elements, so the previous one's results must go first.
    for (size_t i = 0; i < wordCount_; ++i) {
        scratchSelf_[i] = 0;
        known_[i] = 0;
    }
    element_ = &element;
    depth_ = element.depth;
    matched = false;
    const selectors::List &root = program_.lists[program_.root];
    for (uint32_t i = 0; i < root.complexCount && !matched; ++i) {
        const uint32_t complex = root.firstComplex + i;
        matched = !program_.complexes[complex].matchesNothing && prefixMatches(complex, 0);
    }
    element_ = nullptr;
    return !run_.outOfMemory;
}

// Returns false on failed allocation; the match itself is reported through matched. The order
// inside is essential: inherited state first, then matching, then the counts that later siblings
// read.
bool StreamMatcher::open(const ElementView &element, bool &matched) {
    if (selector_.stateless) {
        return openStateless(element, matched);
    }
    matched = false;
    // The bottom frame is created on first use and gives outermost elements a parent to keep
    // sibling state in.
    if (frames_.empty() && !frames_.push(Frame{})) {
        return false;
    }
    const size_t depth = frames_.size();
    const size_t parentIndex = depth - 1;
    Frame frame{};
    frame.typeBase = static_cast<uint32_t>(types_.size());
    frame.isolated = element.templateContent;
    // Four rows for every frame including the bottom one: at depth 1 with one word per row, 2 * 4
    // * 1 = 8 words.
    const size_t wordsWanted = (depth + 1) * 4 * wordCount_;
    const size_t countersWanted = (depth + 1) * selector_.counterCount;
    // Reserving everything up front lets the pushes below go unchecked, and a failure here takes
    // the new frame off again.
    if (!frames_.push(frame) || !words_.reserve(wordsWanted) ||
        !counters_.reserve(countersWanted) || !known_.reserve(wordCount_)) {
        if (frames_.size() > depth) {
            frames_.truncate(depth);
        }
        return false;
    }
    while (words_.size() < wordsWanted) {
        words_.push(0);
    }
    while (counters_.size() < countersWanted) {
        counters_.push(0);
    }
    // Most selectors need one word of bits and no counter: plain stores beat memset.
    uint64_t *fresh = bits(depth, 0);
    // close() leaves the words in place, so a frame at a reused depth still holds bits of an
    // earlier element.
    for (size_t i = 0; i < 4 * wordCount_; ++i) {
        fresh[i] = 0;
    }
    uint32_t *counters = counters_.data() + depth * selector_.counterCount;
    for (size_t i = 0; i < selector_.counterCount; ++i) {
        counters[i] = 0;
    }
    known_.truncate(0);
    for (size_t i = 0; i < wordCount_; ++i) {
        known_.push(0);
    }
    element_ = &element;
    depth_ = depth;
    // References are taken only after the push above, which may move the frames.
    Frame &parent = frames_[parentIndex];
    Frame &own = frames_[depth];

    // What the element's own tests read of the open elements.
    own.languageBase = static_cast<uint32_t>(languages_.size());
    if (selector_.readsLanguage) {
        const html5::Attribute *lang = attribute("lang", "lang");
        if (lang != nullptr) {
            own.languageOffset = static_cast<uint32_t>(languages_.size());
            own.languageLength = static_cast<uint32_t>(lang->value.size());
            own.hasLanguage = true;
            if (!languages_.append(lang->value.data(), lang->value.size())) {
                frames_.truncate(depth);
                return false;
            }
        } else if (parentIndex >= 1 && !parent.isolated) {
            // Inheriting copies only the offset and length; the bytes stay owned by the ancestor,
            // whose frame outlives this one.
            own.languageOffset = parent.languageOffset;
            own.languageLength = parent.languageLength;
            own.hasLanguage = parent.hasLanguage;
        }
    }
    if (selector_.readsFieldsets) {
        const bool html = element.ns == DOM_NAMESPACE_HTML;
        const bool legend = html && element.name == "legend";
        // The first legend child of a disabled fieldset escapes, and its contents with it, but a
        // second legend does not. A state inherited from further out still applies to both, so
        // sawLegend may be set only after this.
        own.disabledByFieldset =
            parentIndex >= 1 && (parent.disabledByFieldset ||
                                 (parent.disablesChildren && !(legend && !parent.sawLegend)));
        const bool disabledAttribute = attribute("disabled", "disabled") != nullptr;
        own.disablesChildren = html && element.name == "fieldset" && disabledAttribute;
        own.disablesOptions = html && element.name == "optgroup" && disabledAttribute;
        if (legend) {
            parent.sawLegend = true;
        }
    }

    const selectors::List &root = program_.lists[program_.root];
    for (uint32_t i = 0; i < root.complexCount && !matched; ++i) {
        const uint32_t complex = root.firstComplex + i;
        matched = !program_.complexes[complex].matchesNothing &&
                  prefixMatches(complex, program_.complexes[complex].compoundCount - 1);
    }
    // The bits the element's descendants and later siblings ask about: every compound.
    for (uint32_t complex = 0; complex < program_.complexes.size(); ++complex) {
        // The loop above stops at its first match and may leave compounds unasked. Those already
        // known cost only a lookup.
        for (uint32_t index = 0; index < program_.complexes[complex].compoundCount; ++index) {
            prefixMatches(complex, index);
        }
    }
    uint64_t *ancestors = bits(depth, kAncestors);
    const uint64_t *self = bits(depth, kSelf);
    const uint64_t *above =
        parentIndex >= 1 && !parent.isolated ? bits(parentIndex, kAncestors) : nullptr;
    // The element's own bits are included, so a child needs just this one row to ask about its
    // parent and everything above.
    for (size_t i = 0; i < wordCount_; ++i) {
        ancestors[i] = self[i] | (above != nullptr ? above[i] : 0);
    }

    // What the element's later siblings count.
    for (size_t i = 0; i < program_.tests.size(); ++i) {
        const uint32_t counter = selector_.counterOf[i];
        // Runs after all matching, or the element would count itself in its own place. UINT32_MAX
        // marks tests without a counter.
        if (counter != UINT32_MAX && listMatches(program_.tests[i].list)) {
            ++counters_[parentIndex * selector_.counterCount + counter];
        }
    }
    bool ok = !run_.outOfMemory;
    if (selector_.countsTypes) {
        const std::string_view name =
            element.ns == DOM_NAMESPACE_HTML ? element.name : element.exactName;
        bool counted = false;
        for (size_t i = parent.typeBase; i < types_.size() && !counted; ++i) {
            TypeCount &type = types_[i];
            if (type.ns == element.ns &&
                std::string_view(typeNames_.data() + type.nameOffset, type.nameLength) == name) {
                ++type.count;
                counted = true;
            }
        }
        if (!counted) {
            const TypeCount type{static_cast<uint32_t>(typeNames_.size()),
                                 static_cast<uint32_t>(name.size()), element.ns, 1};
            ok = ok && typeNames_.append(name.data(), name.size()) && types_.push(type);
        }
        // The element's own type belongs to the parent's range, so its children's range starts
        // behind it; closing then keeps the entry for later siblings.
        own.typeBase = static_cast<uint32_t>(types_.size());
    }
    own.typeNameBase = static_cast<uint32_t>(typeNames_.size());
    ++parent.childCount;
    element_ = nullptr;
    return ok;
}

// Undoes the matching open(). The bottom frame stays, so its sibling state lasts between outermost
// elements.
void StreamMatcher::close() {
    if (selector_.stateless) {
        return;
    }
    const size_t depth = frames_.size() - 1;
    if (depth == 0) {
        return;
    }
    const Frame &own = frames_[depth];
    // Drops the types and names recorded for children, and the language text this element added.
    types_.truncate(own.typeBase);
    typeNames_.truncate(own.typeNameBase);
    languages_.truncate(own.languageBase);
    const size_t parent = depth - 1;
    const uint64_t *self = bits(depth, kSelf);
    uint64_t *last = bits(parent, kLastChild);
    uint64_t *any = bits(parent, kAnyChild);
    for (size_t i = 0; i < wordCount_; ++i) {
        // Overwriting clears bits as well as setting them: for "a + b" over a, x, b, closing x
        // wipes the bit of a, while the union row keeps it for "a ~ b".
        last[i] = self[i];
        any[i] |= self[i];
    }
    frames_.truncate(depth);
}

} // namespace torv::rewriter
