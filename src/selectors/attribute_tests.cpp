/*
 * Decides whether an element passes a compiled attribute, id or class test. Each passes...
 * function finds the attribute, reads its text into a ValueText and compares it with the strings
 * of run.program, and compareValue holds the rules of the operators. Running out of memory has no
 * result of its own: the test answers false and sets run.outOfMemory, so a false answer means "no
 * match" only while that flag is unset.
 */
#include "attribute_tests.h"

#include "../dom/names.h"
#include "css_lexer.h"
#include "element_names.h"
#include "value_text.h"

#include <cstring>
#include <string.h>

namespace torv::selectors {

namespace {

using torv::dom::foldAsciiCase;

// Whether the bytes equal the needle, folding the bytes' case when asked (the needle is then
// in lower case already).
bool sameBytes(const char *bytes, const char *needle, size_t length, bool foldCase) {
    // Both sides must hold length bytes; callers compare the lengths before they ask.
    if (!foldCase) {
        return std::memcmp(bytes, needle, length) == 0;
    }
    for (size_t i = 0; i < length; ++i) {
        if (foldAsciiCase(static_cast<unsigned char>(bytes[i])) !=
            static_cast<unsigned char>(needle[i])) {
            return false;
        }
    }
    return true;
}

// Whether a blank-separated token of the text equals the needle.
bool hasToken(const char *text, size_t length, const char *needle, size_t needleLength,
              bool foldCase) {
    size_t at = 0;
    while (at < length) {
        while (at < length && isBlank(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        const size_t start = at;
        while (at < length && !isBlank(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        // Blanks at the end of the text leave an empty last token: in "a b " the third one starts
        // and ends at 4. The check on needleLength keeps an empty needle from equalling it.
        if (at - start == needleLength && needleLength > 0 &&
            sameBytes(text + start, needle, needleLength, foldCase)) {
            return true;
        }
    }
    return false;
}

bool containsBlank(const char *text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (isBlank(static_cast<unsigned char>(text[i]))) {
            return true;
        }
    }
    return false;
}

// Below this many byte comparisons a plain search is cheapest.
constexpr size_t kPlainSearchLimit = 4096;

// A linear-time search; folding case, a plain search for short texts and through a lower-case
// copy in the run's scratch space for long ones.
bool containsBytes(MatchRun &run, const char *text, size_t length, const char *needle,
                   size_t needleLength, bool foldCase) {
    if (!foldCase) {
        return memmem(text, length, needle, needleLength) != nullptr;
    }
    // Dividing keeps the product of the lengths from overflowing: a needle of 8 bytes is searched
    // plainly in up to 512 bytes of text. needleLength must not be zero here, which compareValue
    // checks first.
    if (needleLength <= kPlainSearchLimit && length <= kPlainSearchLimit / needleLength) {
        for (size_t at = 0; at + needleLength <= length; ++at) {
            if (sameBytes(text + at, needle, needleLength, true)) {
                return true;
            }
        }
        return false;
    }
    // The one reservation covers every push below, so those go unchecked.
    run.folded.clear();
    if (!run.folded.reserve(length)) {
        run.outOfMemory = true;
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        run.folded.push(static_cast<char>(foldAsciiCase(static_cast<unsigned char>(text[i]))));
    }
    return memmem(run.folded.data(), length, needle, needleLength) != nullptr;
}

} // namespace

// HTML compares some attributes' values in any case, on its own elements only.
bool compareValue(MatchRun &run, const Test &test, bool foreign, const char *text, size_t length) {
    // On a foreign element such a test takes the value as written and compares it byte for byte.
    // Lowering ASCII letters keeps the length, so value.length serves for both spellings.
    const bool exact = test.foldsForHtmlOnly && foreign;
    const char *needle = run.program.text(exact ? test.exactValue : test.value);
    const size_t needleLength = test.value.length;
    const bool fold = test.foldCase && !exact;
    switch (test.op) {
        case AttributeOperator::equals:
            return length == needleLength && sameBytes(text, needle, length, fold);
        // A token holds no blank, so a needle with one can equal none of them and the text need
        // not be walked.
        case AttributeOperator::includes:
            return needleLength > 0 && !containsBlank(needle, needleLength) &&
                   hasToken(text, length, needle, needleLength, fold);
        case AttributeOperator::dashMatch:
            // "en" passes "en" and "en-US" but not "english", whose byte 2 is "g". Comparing the
            // lengths first keeps text[needleLength] inside the text.
            return length >= needleLength && sameBytes(text, needle, needleLength, fold) &&
                   (length == needleLength || text[needleLength] == '-');
        case AttributeOperator::prefix:
            // Every text starts with the empty string, yet in CSS an empty value matches nothing
            // here; the same goes for suffix and substring.
            return needleLength > 0 && length >= needleLength &&
                   sameBytes(text, needle, needleLength, fold);
        case AttributeOperator::suffix:
            return needleLength > 0 && length >= needleLength &&
                   sameBytes(text + length - needleLength, needle, needleLength, fold);
        case AttributeOperator::substring:
            return needleLength > 0 && length >= needleLength &&
                   containsBytes(run, text, length, needle, needleLength, fold);
    }
    return false;
}

namespace {

// Reads an attribute's comparable text; false when there is none or memory ran short.
bool readAttribute(MatchRun &run, const DomNodeRecord *attribute, ValueText &value) {
    if (attribute == nullptr) {
        return false;
    }
    // A failed read counts as memory running short, unlike a missing attribute, which is a plain
    // "no".
    if (!value.read(attribute, run.program.xml)) {
        run.outOfMemory = true;
        return false;
    }
    return true;
}

} // namespace

DomNodeRecord *findAttribute(DomNodeRecord *element, const char *lower, const char *exact) {
    const bool foreign = torv::dom::isForeignElement(element);
    for (DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (nameMatches(attribute, foreign, lower, exact)) {
            return attribute;
        }
    }
    return nullptr;
}

bool passesAttributeTest(MatchRun &run, const Test &test, DomNodeRecord *element) {
    const DomNodeRecord *attribute =
        findAttribute(element, run.program.text(test.name), run.program.text(test.exactName));
    // [attr] is settled by the attribute being there, so its value is never read.
    if (attribute == nullptr || test.kind == TestKind::attributeExists) {
        return attribute != nullptr;
    }
    ValueText value;
    return readAttribute(run, attribute, value) &&
           compareValue(run, test, torv::dom::isForeignElement(element), value.data(),
                        value.size());
}

bool passesIdTest(MatchRun &run, const Test &test, DomNodeRecord *element) {
    ValueText value;
    // Ids are compared in the case they were written in, and the equal sizes bound the memcmp.
    return readAttribute(run, findAttribute(element, "id"), value) &&
           value.size() == test.value.length &&
           std::memcmp(value.data(), run.program.text(test.value), value.size()) == 0;
}

bool passesClassTest(MatchRun &run, const Test &test, DomNodeRecord *element) {
    ValueText value;
    // Class names are never folded, so the needle is the name as the selector wrote it.
    return readAttribute(run, findAttribute(element, "class"), value) &&
           hasToken(value.data(), value.size(), run.program.text(test.value), test.value.length,
                    false);
}

} // namespace torv::selectors
