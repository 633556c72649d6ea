// HTML tree builder: like the XML builder it nests elements under a current node, but it repairs
// common HTML habits. Elements that need no end tag (autocloseElements) are left at the end of
// the next tag; an end tag naming an outer element marks it closed until the inner ones are left;
// unmatched end tags are dropped. Options filter what is built and an allow-list marks other
// elements escaped.
#include "builder_support.h"
#include "html_build.h"

#include <cstdlib>
#include <cstring>
#include <torv/parser.h>

// Connects the parser's callbacks to HtmlBuild, which holds the tree rules. Each handler loads the
// current node from the record, applies one event and stores the node back if it may have moved.
// The divert hook sees a transition first, settles what is pending at the end of a tag, then
// passes it to the hook installed before it. The two paths share the record's current node and
// skip mark. The list holds ten names and a closing null; html::autocloseCandidate spells the same
// names in its own switch, so a change to one must be made in both.
extern "C" const char *const autocloseElements[11] = {"br",   "dd",   "hr", "img", "input", "li",
                                                      "link", "meta", "p",  "wbr", nullptr};

namespace {

using torv::builder::arenaOf;
using torv::builder::HtmlBuild;
using torv::builder::stateOf;

HtmlBuilderRecord *builderOf(void *context) {
    return static_cast<HtmlBuilderRecord *>(context);
}

void handOver(const HtmlBuilderRecord *record, TorvParserRecord *parser, int32_t nextState,
              uint32_t oldFlags, uint32_t newFlags, char *text, uint32_t length) {
    if (record->nextDivert != nullptr) {
        record->nextDivert(parser, nextState, oldFlags, newFlags, text, length);
    }
}

// The end-of-tag hook's path when an attribute is pending, the skip mark is set or the current
// element is finished. Out of line, so that the hook stays a leaf that hands over with a jump.
TORV_COLD_PATH void actAtEndOfTag(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                                  uint32_t newFlags, char *text, uint32_t length) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    HtmlBuild build = HtmlBuild::of(record);
    // A run cannot be built from a null name, so an empty one stands in.
    const char *lastAttributeName =
        parser->lastAttributeName != nullptr ? parser->lastAttributeName : "";
    // For <a b=c> the value is pending at ">": b=c is set on the current element and the mark goes
    // to 1, so a second delivery of b during the hand-over is dropped by attribute().
    build.endOfTag(oldFlags, {text != nullptr ? std::string_view(text) : std::string_view()},
                   {lastAttributeName});
    // Must come before the hand-over: handlers that run during it load the current node from the
    // record and may move it. From then on this build's own copy is stale and must not be
    // committed again.
    build.commit();
    handOver(record, parser, nextState, oldFlags, newFlags, text, length);
    build.afterEndOfTag();
}

} // namespace

extern "C" {

// Returns null when memory is short, with the parser untouched. The record starts zeroed: no
// options, no allow-list and no document until a parse begins or an event needs one.
HtmlBuilderRecord *torvExtensionHtmlNew(TorvParserRecord *parser) {
    HtmlBuilderRecord *record = torv::builder::newRecordWithState<HtmlBuilderRecord>();
    if (record == nullptr) {
        return nullptr;
    }
    parser->handlers = TorvHandlerSet{torvExtensionHtmlInitialize,   torvExtensionHtmlDeinitialize,
                                      torvExtensionHtmlElementBegin, torvExtensionHtmlElementEnd,
                                      torvExtensionHtmlAttributeNew, torvExtensionHtmlTextNew,
                                      torvExtensionHtmlCommentNew};
    parser->userContext = record;
    // Saved before the hook is replaced; in the other order the builder would hand over to itself
    // without end.
    record->nextDivert = parser->onDivert;
    parser->onDivert = torvExtensionOnDivert;
    parser->setParam = torvExtensionHtmlSetParam;
    parser->getParam = torvExtensionHtmlGetParam;
    return record;
}

// Frees the document along with the record, so nodes to be kept must be moved out first. The hook
// and the parameter functions stay installed, and return at once on the null context.
void torvExtensionHtmlDestroy(TorvParserRecord *parser, HtmlBuilderRecord *record) {
    if (record != nullptr) {
        torv::builder::releaseRecordWithState(record);
    }
    parser->userContext = nullptr;
}

void torvExtensionHtmlInitialize(TorvParserRecord *, void *context) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record == nullptr) {
        return;
    }
    // With no current node, new nodes go under the document. Leaving a top-level element later
    // makes the document node itself current.
    record->current = nullptr;
    torv::builder::releaseIndexes(stateOf(record));
    // Frees the previous tree, so pointers into it end here. Options and the allow-list stay for
    // the next parse.
    torv::builder::restartDocument(record->document, arenaOf(record));
    record->skipNextAttribute = 0;
}

void torvExtensionHtmlDeinitialize(TorvParserRecord *, void *context) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        // Only the indexes go; the finished tree stays with the record for
        // torvExtensionHtmlGetDocument.
        torv::builder::releaseIndexes(stateOf(record));
    }
}

void torvExtensionHtmlElementBegin(TorvParserRecord *, void *context, const char *name) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        HtmlBuild build = HtmlBuild::of(record);
        build.elementBegin({name});
        build.commit();
    }
}

void torvExtensionHtmlElementEnd(TorvParserRecord *, void *context, const char *name) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        HtmlBuild build = HtmlBuild::of(record);
        build.elementEnd(name);
        build.commit();
    }
}

void torvExtensionHtmlAttributeNew(TorvParserRecord *, void *context, const char *name,
                                   const char *value) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        // No commit is needed: an attribute never moves the current node, and the skip mark is
        // written straight to the record. The same holds for texts and comments.
        HtmlBuild::of(record).attribute({name}, {value});
    }
}

void torvExtensionHtmlTextNew(TorvParserRecord *, void *context, const char *text) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        HtmlBuild::of(record).text({text});
    }
}

void torvExtensionHtmlCommentNew(TorvParserRecord *, void *context, const char *text) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        HtmlBuild::of(record).comment({text});
    }
}

void torvExtensionHtmlSetParam(TorvParserRecord *parser, void *, int32_t param, intptr_t value) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    if (record == nullptr) {
        return;
    }
    if (param == TORV_HTML_PARAM_OPTIONS) {
        record->options = static_cast<uint32_t>(value);
    } else if (param == TORV_HTML_PARAM_ALLOWED_ELEMENTS) {
        // The pointer is kept, not the names, so the null-terminated list must outlive its use. It
        // matters only with TORV_HTML_ALLOWED_ONLY set; elements not on it are still built, but
        // marked escaped.
        record->allowedElements = reinterpret_cast<const char *const *>(value);
    }
}

// An unknown param leaves *valueOut as it was.
void torvExtensionHtmlGetParam(TorvParserRecord *parser, void *, int32_t param,
                               intptr_t *valueOut) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    if (record == nullptr || valueOut == nullptr) {
        return;
    }
    if (param == TORV_HTML_PARAM_OPTIONS) {
        *valueOut = static_cast<intptr_t>(record->options);
    } else if (param == TORV_HTML_PARAM_ALLOWED_ELEMENTS) {
        *valueOut = reinterpret_cast<intptr_t>(record->allowedElements);
    }
}

DomNodeRecord *torvExtensionHtmlGetDocument(TorvParserRecord *parser) {
    // Checked before the cast, since the context is an HtmlBuilderRecord only for this extension
    // type. The returned tree still belongs to the builder.
    if (parser->extensionType != TORV_EXTENSION_HTML) {
        return nullptr;
    }
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    return record != nullptr ? record->document : nullptr;
}

void torvExtensionOnDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                           uint32_t newFlags, char *text, uint32_t length) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    if (record == nullptr) {
        // The next hook is stored in the record, so without one the transition stops here.
        return;
    }
    // With nothing pending, the mark clear and the current element not finished, the hook only
    // hands over.
    if (HtmlBuild::isEndOfTag(oldFlags, newFlags)) {
        const DomNodeRecord *current = record->current;
        // These tests mirror the conditions in HtmlBuild::endOfTag; a case added there must be
        // added here too, or it is never reached.
        if ((oldFlags & torv::builder::html::kPendingAttributeFlags) != 0 ||
            record->skipNextAttribute != 0 ||
            (current != nullptr && (current->autoclose || current->closed))) {
            actAtEndOfTag(parser, nextState, oldFlags, newFlags, text, length);
            return;
        }
    }
    handOver(record, parser, nextState, oldFlags, newFlags, text, length);
}

} // extern "C"
