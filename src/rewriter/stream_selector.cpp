/*
 * Turns the text of a selector list into a StreamSelector, or says why a stream cannot answer it.
 * The selector compiler parses the text first; a test in its program that needs content after the
 * start tag then fails the whole selector, and the text is searched again only to give the error
 * an offset. What passes is laid out in two walks, over the complexes and over the tests, which
 * number bits and counters and set the flags. Those flags decide last whether the selector can be
 * narrowed to a set of element ids.
 */
#include "stream_selector.h"

#include "../html5_tree/ascii_case.h"
#include "../selectors/compiler.h"

#include <cstdio>
#include <cstring>

namespace torv::rewriter {

namespace {

using selectors::TestKind;

// The name is lowercase and without its colon, because findRefusal folds the text and compares it
// with the name as it stands; why completes the sentence that refuse prints.
struct Refusal {
    const char *name;
    const char *why;
};

// The pseudo-classes a stream cannot decide at the start tag, with why.
constexpr Refusal kRefused[] = {
    {"last-child", "needs the siblings after the element"},
    {"only-child", "needs the siblings after the element"},
    {"nth-last-child", "needs the siblings after the element"},
    {"last-of-type", "needs the siblings after the element"},
    {"only-of-type", "needs the siblings after the element"},
    {"nth-last-of-type", "needs the siblings after the element"},
    {"empty", "needs the element's content"},
    {"has", "needs the element's content or later siblings"},
};

// Kinds not listed pass as decidable, so a new kind that reads later content has to be added here,
// and its name to kRefused for the error to point at it.
bool isRefusedKind(TestKind kind) {
    switch (kind) {
        case TestKind::empty:
        case TestKind::lastChild:
        case TestKind::onlyChild:
        case TestKind::nthLastChild:
        case TestKind::nthLastOfType:
        case TestKind::has:
            return true;
        default:
            return false;
    }
}

// Where in the text the first refused pseudo-class stands: each ":" outside strings and
// comments followed by a refused name. The program says that one is there; its offset comes
// from the text, which the program does not keep.
const Refusal *findRefusal(const char *text, size_t length, size_t &offset) {
    // The quote that opened the string being read, or 0 outside strings: an apostrophe inside
    // double quotes must not end them.
    char quote = 0;
    for (size_t at = 0; at < length; ++at) {
        const char c = text[at];
        if (quote != 0) {
            if (c == '\\') {
                ++at;
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '\\') {
            ++at;
        } else if (c == '/' && at + 1 < length && text[at + 1] == '*') {
            // strstr relies on the NUL after the text. The index is left on the closing slash,
            // which the loop's own step passes; an unclosed comment moves it to length and ends
            // the search.
            const char *end = strstr(text + at + 2, "*/");
            at = end == nullptr ? length : static_cast<size_t>(end - text) + 1;
        } else if (c == ':' && at + 1 < length && text[at + 1] != ':') {
            size_t end = at + 1;
            while (end < length && (text[end] == '-' || (html5::lowerAscii(text[end]) >= 'a' &&
                                                         html5::lowerAscii(text[end]) <= 'z'))) {
                ++end;
            }
            for (const Refusal &refusal : kRefused) {
                const size_t nameLength = strlen(refusal.name);
                // Whole names only: for ":last-child" at offset 0 the name ends at 11, and 11 - 0
                // - 1 gives 10, the length of the table's entry.
                if (end - at - 1 != nameLength) {
                    continue;
                }
                bool same = true;
                for (size_t i = 0; i < nameLength && same; ++i) {
                    same = html5::lowerAscii(text[at + 1 + i]) == refusal.name[i];
                }
                if (same) {
                    offset = at;
                    return &refusal;
                }
            }
        }
    }
    return nullptr;
}

// Without a refusal the name was not found in the text; findRefusal has then left the caller's
// offset at 0, which is what the second message says.
void refuse(DomSelectorErrorRecord &error, const Refusal *refusal, size_t offset) {
    error.offset = static_cast<int64_t>(offset);
    if (refusal != nullptr) {
        snprintf(error.message, sizeof(error.message),
                 "':%s' at offset %zu %s, which a stream has not read when the start tag comes",
                 refusal->name, offset, refusal->why);
    } else {
        snprintf(error.message, sizeof(error.message),
                 "the selector at offset 0 needs content a stream has not read at the start tag");
    }
}

void outOfMemory(DomSelectorErrorRecord &error) {
    error.offset = -1;
    snprintf(error.message, sizeof(error.message), "out of memory");
}

} // namespace

// The selector has to come in empty: bit and counter numbers go on from the counts it holds, and
// stateless is only ever cleared. After a false return it may be partly filled.
bool compileStreamSelector(const char *text, StreamSelector &selector,
                           DomSelectorErrorRecord &error) {
    error.offset = -1;
    error.message[0] = '\0';
    if (text == nullptr) {
        error.offset = 0;
        snprintf(error.message, sizeof(error.message), "no selector");
        return false;
    }
    const size_t length = strlen(text);
    selectors::Program &program = selector.program;
    if (!selectors::compileSelector(text, length, DOM_SELECTOR_HTML, program, error)) {
        return false;
    }
    // One refused test is enough to fail. The offset reported is that of the first refused name in
    // the text, which need not belong to the test that was met first here.
    for (size_t i = 0; i < program.tests.size(); ++i) {
        if (isRefusedKind(program.tests[i].kind)) {
            size_t offset = 0;
            const Refusal *refusal = findRefusal(text, length, offset);
            refuse(error, refusal, offset);
            return false;
        }
    }
    // All the room is taken here, which is why the pushes below do not look at their results.
    if (!selector.firstBit.reserve(program.complexes.size()) ||
        !selector.counterOf.reserve(program.tests.size()) ||
        !selector.typeIds.reserve(program.tests.size())) {
        outOfMemory(error);
        return false;
    }
    // Bits are handed out in a row: complexes of 2 and 3 compounds start at bits 0 and 2 and leave
    // bitCount at 5.
    for (size_t i = 0; i < program.complexes.size(); ++i) {
        selector.firstBit.push(selector.bitCount);
        selector.bitCount += program.complexes[i].compoundCount;
        selector.stateless = selector.stateless && program.complexes[i].compoundCount == 1;
    }
    for (size_t i = 0; i < program.tests.size(); ++i) {
        const selectors::Test &test = program.tests[i];
        uint32_t counter = UINT32_MAX;
        // Only an nth-child with an "of S" list takes a counter number; the push below happens for
        // every test, so that counterOf keeps the index of program.tests.
        if (test.kind == TestKind::nthChild && test.list != selectors::kNoList) {
            counter = selector.counterCount++;
        }
        selector.counterOf.push(counter);
        const html5::TagId id =
            test.kind == TestKind::type
                ? html5::lookUpTagName(program.text(test.name), test.name.length)
                : html5::TagId::kUnknown;
        selector.typeIds.push(static_cast<uint8_t>(id));
        // These kinds depend on siblings or on ancestors, so one of them anywhere in the program
        // means that state must be kept per open element.
        switch (test.kind) {
            case TestKind::firstChild:
            case TestKind::nthChild:
            case TestKind::nthOfType:
            case TestKind::lang:
            case TestKind::disabled:
            case TestKind::enabled:
                selector.stateless = false;
                break;
            default:
                break;
        }
        selector.countsTypes = selector.countsTypes || test.kind == TestKind::nthOfType;
        selector.readsLanguage = selector.readsLanguage || test.kind == TestKind::lang;
        selector.readsFieldsets = selector.readsFieldsets || test.kind == TestKind::disabled ||
                                  test.kind == TestKind::enabled;
    }
    if (selector.stateless) {
        // Every complex of the root list one compound: each must name a known element.
        const selectors::List &root = program.lists[program.root];
        selector.bySubject = true;
        for (uint32_t i = 0; i < root.complexCount && selector.bySubject; ++i) {
            const selectors::Complex &complex = program.complexes[root.firstComplex + i];
            // It can match no element, so it adds no subject and does not spoil the narrowing for
            // the others.
            if (complex.matchesNothing) {
                continue;
            }
            const selectors::Compound &compound = program.compounds[complex.firstCompound];
            bool named = false;
            for (uint32_t t = 0; t < compound.testCount && !named; ++t) {
                const uint32_t index = compound.firstTest + t;
                const auto id = static_cast<html5::TagId>(selector.typeIds[index]);
                if (program.tests[index].kind == TestKind::type && id != html5::TagId::kUnknown) {
                    // One bit per id, 64 to a word: id 70 sets bit 6 of subjects[1].
                    selector.subjects[static_cast<size_t>(id) >> 6] |=
                        uint64_t{1} << (static_cast<size_t>(id) & 63);
                    named = true;
                }
            }
            // One complex without a known type name could match elements of other ids, so it ends
            // the narrowing: "p, .x" sets the bit of p and then clears bySubject. The bits already
            // set stay, and mean something only while bySubject holds.
            selector.bySubject = named;
        }
    }
    return true;
}

} // namespace torv::rewriter
