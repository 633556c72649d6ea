// Selecting below a node: every element among its descendants, in document order, tested
// against the program's root list. The walk is the hot loop of every selection, so it passes
// over texts, comments and elements whose names cannot match before any matching starts.
#pragma once

#include "../dom/names.h"
#include "../dom/standard_nodes.h"
#include "element_index.h"
#include "index_filter.h"
#include "matcher.h"
#include "prefetch.h"

#include <cstdint>
#include <torv/dom.h>

namespace torv::selectors {

// The node after `node` in document order among the descendants of start, or null. A
// template's contents are not searched from outside them, as a browser's querySelectorAll does
// not enter them; a selection that starts at the contents' fragment searches them.
inline DomNodeRecord *nextBelow(const DomNodeRecord *start, DomNodeRecord *node) {
    if (node->firstChild != nullptr && !torv::dom::isTemplateContent(node)) {
        return node->firstChild;
    }
    while (node != start) {
        if (node->nextSibling != nullptr) {
            return node->nextSibling;
        }
        node = node->parentNode;
    }
    return nullptr;
}

// Whether the element's name could be one of those the root list asks for.
inline bool mayMatchName(const Program &program, const DomNodeRecord *element) {
    if (!program.byFirstLetter) {
        return true;
    }
    const char *name = element->nodeName;
    if (name == nullptr ||
        !program.mayStartWith(torv::dom::foldAsciiCase(static_cast<unsigned char>(*name)))) {
        return false;
    }
    if (program.rootNames.empty()) {
        return true;
    }
    for (size_t i = 0; i < program.rootNames.size(); ++i) {
        if (torv::dom::namesEqual(name, program.text(program.rootNames[i]))) {
            return true;
        }
    }
    return false;
}

// Candidates that the index passes wait in batches, so that their records are on their way
// from memory while the ones before them are matched.
constexpr uint32_t kCandidateBatch = 32;

// selectBelow through the document's element index.
template <class Found>
bool selectThroughIndex(MatchRun &run, ElementIndex &index, Found &&found) {
    const Program &program = run.program;
    IndexFilter filter(program, index.count);
    const ElementEntry *entries = index.entries();
    DomNodeRecord *batch[kCandidateBatch];
    uint32_t at = 0;
    while (at < index.count) {
        uint32_t waiting = 0;
        for (; at < index.count && waiting < kCandidateBatch; ++at) {
            if (filter.passes(entries, at)) {
                DomNodeRecord *element = entries[at].element;
                __builtin_prefetch(element);
                __builtin_prefetch(reinterpret_cast<const char *>(element) + 64);
                batch[waiting++] = element;
            }
        }
        for (uint32_t i = 0; i < waiting; ++i) {
            if (!matchList(run, program.root, batch[i])) {
                continue;
            }
            if (run.outOfMemory || !found(batch[i])) {
                return !run.outOfMemory;
            }
        }
    }
    return !run.outOfMemory;
}

// Calls found(element) for every element below the run's scope that matches the program's root
// list, in document order, until it returns false. False when memory ran short.
template <class Found>
bool selectBelow(MatchRun &run, Found &&found) {
    const Program &program = run.program;
    DomNodeRecord *const start = run.scope;
    if (start->nodeType == DOM_NODE_TYPE_DOCUMENT) {
        if (ElementIndex *index = elementIndexFor(start)) {
            return selectThroughIndex(run, *index, found);
        }
    }
    for (DomNodeRecord *node = start->firstChild; node != nullptr; node = nextBelow(start, node)) {
        // A record spans two cache lines.
        prefetchAt(node, kRecordsAhead);
        prefetchAt(node, kRecordsAhead + 64);
        if (!isElement(node)) {
            continue;
        }
        prefetchAt(node->nodeName, kNamesAhead);
        if (!mayMatchName(program, node) || !matchList(run, program.root, node)) {
            continue;
        }
        if (run.outOfMemory || !found(node)) {
            break;
        }
    }
    return !run.outOfMemory;
}

// The same below start, in a run of its own.
template <class Found>
bool selectBelow(DomNodeRecord *start, const Program &program, Found &&found) {
    MatchRun run(program, start);
    return selectBelow(run, found);
}

} // namespace torv::selectors
