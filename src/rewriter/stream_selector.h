// A selector compiled for a stream: the program of the selector compiler, checked to be
// decidable when an element's start tag arrives, and laid out for the streaming matcher.
//
// Decidable: everything that reads the element, its ancestors and its earlier siblings (type,
// #id, .class, attributes, :root, :first-child, :nth-child(An+B [of S]), :first-of-type,
// :nth-of-type(), :is(), :where(), :not(), :lang(), :link, :checked, :disabled, :enabled, and
// the four combinators). What needs later content (:last-child, :only-child, :empty, :has(),
// :nth-last-*(), :last-of-type, :only-of-type) is an error at its offset.
#pragma once

#include "../html5_tokenizer/tag_names.h"
#include "../selectors/program.h"

#include <cstdint>
#include <torv/select.h>

namespace torv::rewriter {

struct StreamSelector {
    selectors::Program program;
    // Per complex selector, the bit of its first compound: bit + i says whether compound i and
    // those left of it match at an element.
    selectors::Growable<uint32_t> firstBit;
    uint32_t bitCount = 0;
    // Per test, the counter an nth-child "of S" test keeps per parent (UINT32_MAX for others).
    selectors::Growable<uint32_t> counterOf;
    uint32_t counterCount = 0;
    bool countsTypes = false;    // :nth-of-type and kin: children counted by name per parent
    bool readsLanguage = false;  // :lang(): the language of each open element kept
    bool readsFieldsets = false; // :disabled, :enabled
    // Every complex selector is one compound reading nothing but the element itself (and
    // whether it is the root): nothing needs to be kept per open element.
    bool stateless = true;
    // Stateless selectors whose every complex names its element: the TagIds they can match, so
    // that other elements are passed over at once.
    bool bySubject = false;
    uint64_t subjects[4] = {};
    bool maySubject(html5::TagId id) const {
        const auto index = static_cast<size_t>(id);
        return ((subjects[index >> 6] >> (index & 63)) & 1) != 0;
    }
    // Per test, the TagId of a type test's name (kUnknown for other tests and other names).
    selectors::Growable<uint8_t> typeIds;
};

// Compiles a NUL-terminated selector list for a stream into an empty StreamSelector. False with
// the reason in error (offset -1 when memory ran short).
bool compileStreamSelector(const char *text, StreamSelector &selector,
                           DomSelectorErrorRecord &error);

} // namespace torv::rewriter
