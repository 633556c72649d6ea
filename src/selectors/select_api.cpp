// The C interface: compiling, matching one element, and selecting below a node.
#include "compiler.h"
#include "matcher.h"
#include "selection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <torv/select.h>

namespace {

using torv::selectors::isElement;
using torv::selectors::matchList;
using torv::selectors::MatchRun;
using torv::selectors::selectBelow;

// For failures that have no place in the selector text, hence the offset of -1. A null error is
// accepted, and a long message is cut to fit the record.
void report(DomSelectorErrorRecord *error, const char *message) {
    if (error != nullptr) {
        error->offset = -1;
        std::snprintf(error->message, sizeof error->message, "%s", message);
    }
}

} // namespace

extern "C" {

// The caller owns the result and releases it with domSelectorDestroy. Null means failure, with the
// reason in error when one was given.
DomSelectorRecord *domSelectorNew(const char *text, uint32_t options,
                                  DomSelectorErrorRecord *error) {
    if (text == nullptr) {
        report(error, "no selector text");
        return nullptr;
    }
    void *memory = malloc(sizeof(DomSelectorRecord));
    if (memory == nullptr) {
        report(error, "out of memory");
        return nullptr;
    }
    // Built in malloc memory, so it has to be taken down by an explicit destructor call and free,
    // as domSelectorDestroy does; delete would not match.
    auto *selector = new (memory) DomSelectorRecord();
    // compileSelector takes a reference, so a caller who passed no error record gets this
    // throwaway one.
    DomSelectorErrorRecord unused;
    if (!torv::selectors::compileSelector(text, std::strlen(text), options, selector->program,
                                          error != nullptr ? *error : unused)) {
        domSelectorDestroy(selector);
        return nullptr;
    }
    return selector;
}

void domSelectorDestroy(DomSelectorRecord *selector) {
    if (selector != nullptr) {
        selector->~DomSelectorRecord();
        free(selector);
    }
}

// Gives 1 for a match and 0 for everything else, including null arguments, nodes that are not
// elements and a run that ran out of memory.
int32_t domSelectorMatches(const DomSelectorRecord *selector, DomNodeRecord *element) {
    if (selector == nullptr || element == nullptr || !isElement(element)) {
        return 0;
    }
    MatchRun run(selector->program, nullptr);
    const bool matched = matchList(run, selector->program.root, element);
    // A match found while memory ran short does not count: a false that only stands for a failed
    // step, such as the one matchRelative returns, could become true inside a negation.
    return matched && !run.outOfMemory ? 1 : 0;
}

// An empty list means nothing matched; null means a null argument or a failure. The caller owns
// the list.
DomNodeListRecord *domNodeSelectAll(DomNodeRecord *start, const DomSelectorRecord *selector) {
    if (start == nullptr || selector == nullptr) {
        return nullptr;
    }
    DomNodeListRecord *list = domNodeListNew();
    if (list == nullptr) {
        return nullptr;
    }
    bool itemMissing = false;
    const bool complete = selectBelow(start, selector->program, [&](DomNodeRecord *element) {
        // Whether the node was added is read from the entry count, which stays the same when the
        // list could not take it. Returning false then ends the selection.
        const int32_t before = list->numEntries;
        domNodeListAddNode(list, element);
        itemMissing = list->numEntries == before;
        return !itemMissing;
    });
    // Both are checked because a stop asked for by the callback does not itself make the selection
    // incomplete; domNodeSelectFirst relies on that. A partial list is never handed out.
    if (!complete || itemMissing) {
        domNodeListDestroy(list);
        return nullptr;
    }
    return list;
}

DomNodeRecord *domNodeSelectFirst(DomNodeRecord *start, const DomSelectorRecord *selector) {
    if (start == nullptr || selector == nullptr) {
        return nullptr;
    }
    DomNodeRecord *first = nullptr;
    const bool complete = selectBelow(start, selector->program, [&first](DomNodeRecord *element) {
        // The first element reported is the answer, so returning false spares the rest of the
        // tree.
        first = element;
        return false;
    });
    return complete ? first : nullptr;
}

DomNodeListRecord *domNodeQuerySelectorAll(DomNodeRecord *start, const char *text, uint32_t options,
                                           DomSelectorErrorRecord *error) {
    DomSelectorRecord *selector = domSelectorNew(text, options, error);
    if (selector == nullptr) {
        return nullptr;
    }
    DomNodeListRecord *list = domNodeSelectAll(start, selector);
    domSelectorDestroy(selector);
    // With a null start the list is null without any memory failure, so error is left alone.
    if (list == nullptr && start != nullptr) {
        report(error, "out of memory");
    }
    return list;
}

// Null can mean no match as well as failure. The node returned belongs to the tree, not to the
// selector, so it outlives the selector destroyed here.
DomNodeRecord *domNodeQuerySelector(DomNodeRecord *start, const char *text, uint32_t options,
                                    DomSelectorErrorRecord *error) {
    DomSelectorRecord *selector = domSelectorNew(text, options, error);
    if (selector == nullptr) {
        return nullptr;
    }
    DomNodeRecord *first = domNodeSelectFirst(start, selector);
    domSelectorDestroy(selector);
    return first;
}

} // extern "C"
