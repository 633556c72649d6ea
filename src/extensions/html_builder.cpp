// HTML tree builder: like the XML builder it nests elements under a current node, but it repairs
// common HTML habits. Elements that need no end tag (autocloseElements) are left at the end of
// the next tag; an end tag naming an outer element marks it closed until the inner ones are left;
// unmatched end tags are dropped. Options filter what is built and an allow-list marks other
// elements escaped.
#include "../dom/names.h"
#include "builder_support.h"

#include <cstdlib>
#include <cstring>
#include <torv/parser.h>

extern "C" const char *const autocloseElements[11] = {"br",   "dd",   "hr", "img", "input", "li",
                                                      "link", "meta", "p",  "wbr", nullptr};

namespace {

using torv::builder::appendNode;
using torv::builder::arenaOf;
using torv::builder::BuilderState;
using torv::builder::NodeArena;
using torv::builder::stateOf;

HtmlBuilderRecord *builderOf(void *context) {
    return static_cast<HtmlBuilderRecord *>(context);
}

bool hasOption(const HtmlBuilderRecord *record, uint32_t option) {
    return (record->options & option) != 0;
}

bool sameName(const char *a, const char *b) {
    return a != nullptr && b != nullptr && torv::dom::namesEqual(a, b);
}

bool listHolds(const char *const *names, const char *name) {
    for (; *names != nullptr; ++names) {
        if (torv::dom::namesEqual(*names, name)) {
            return true;
        }
    }
    return false;
}

// The entry of autocloseElements that name could equal, told by its first letters, so that the
// name is compared with one entry at most; null when none could.
const char *autocloseCandidate(const char *name) {
    using torv::dom::foldAsciiCase;
    switch (foldAsciiCase(static_cast<unsigned char>(name[0]))) {
        case 'b':
            return "br";
        case 'd':
            return "dd";
        case 'h':
            return "hr";
        case 'i':
            return foldAsciiCase(static_cast<unsigned char>(name[1])) == 'm' ? "img" : "input";
        case 'l':
            return name[1] != '\0' && name[2] == '\0' ? "li" : "link";
        case 'm':
            return "meta";
        case 'p':
            return "p";
        case 'w':
            return "wbr";
        default:
            return nullptr;
    }
}

bool isAutocloseName(const char *name) {
    const char *candidate = autocloseCandidate(name);
    return candidate != nullptr && torv::dom::namesEqual(candidate, name);
}

bool isRefusedByAllowList(const HtmlBuilderRecord *record, const char *name) {
    return hasOption(record, TORV_HTML_ALLOWED_ONLY) && record->allowedElements != nullptr &&
           !listHolds(record->allowedElements, name);
}

bool isBlankText(const char *text) {
    for (; *text != '\0'; ++text) {
        if (*text != '\t' && *text != '\n' && *text != '\r' && *text != ' ') {
            return false;
        }
    }
    return true;
}

// Leaves the current element for its parent, and goes on up past every element that an earlier
// end tag marked closed.
void leaveCurrent(HtmlBuilderRecord *record) {
    DomNodeRecord *node = record->current->parentNode;
    uint32_t steps = 1;
    while (node != nullptr && node->closed) {
        node = node->parentNode;
        ++steps;
    }
    record->current = node;
    BuilderState *state = stateOf(record);
    torv::builder::attributeIndexAscended(&state->attributes, steps);
    torv::builder::openElementsLeftTo(&state->openElements, node);
}

// The three steps every attribute goes through, whether it comes from the dispatcher or from the
// end-of-tag hook.
void receiveAttribute(HtmlBuilderRecord *record, const char *name, const char *value) {
    if (hasOption(record, TORV_HTML_IGNORE_ELEMENTS)) {
        return;
    }
    if (record->skipNextAttribute) {
        record->skipNextAttribute = 0;
        return;
    }
    if (record->current != nullptr) {
        BuilderState *state = stateOf(record);
        torv::builder::setIndexedAttribute(&state->attributes, &state->arena, record->current, name,
                                           value);
    }
}

// A valueless attribute ending at the ">". Written right before the slash of a self-closing tag,
// the collected text still carries that slash, which is not part of the name; it is cut off for
// the attribute and put back, because the dispatcher must see the same text.
void receiveValuelessAttribute(HtmlBuilderRecord *record, char *text, uint32_t oldFlags) {
    if (text == nullptr) {
        return;
    }
    size_t length = strlen(text);
    bool slashAfterName =
        (oldFlags & TORV_FLAG_SLASH) != 0 && length > 0 && text[length - 1] == '/';
    if (slashAfterName) {
        text[length - 1] = '\0';
    }
    if (text[0] != '\0') {
        receiveAttribute(record, text, "");
    }
    if (slashAfterName) {
        text[length - 1] = '/';
    }
}

// Settles the attribute still pending at the ">" that ends a tag, before the dispatcher sees the
// transition, so that it lands on the element the tag belongs to even when that element is left
// right after. Returns whether an attribute was pending.
bool settlePendingAttribute(HtmlBuilderRecord *record, TorvParserRecord *parser, uint32_t oldFlags,
                            char *text) {
    if ((oldFlags & TORV_FLAG_ATTR_NAME) != 0) {
        receiveValuelessAttribute(record, text, oldFlags);
        return true;
    }
    if ((oldFlags & (TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED)) != 0) {
        const char *name = parser->lastAttributeName != nullptr ? parser->lastAttributeName : "";
        receiveAttribute(record, name, text != nullptr ? text : "");
        return true;
    }
    return false;
}

// Whether the current element is done with at the end of a tag.
bool currentIsFinished(const HtmlBuilderRecord *record) {
    const DomNodeRecord *current = record->current;
    return current != nullptr && (current->autoclose || current->closed);
}

void leaveFinishedElements(HtmlBuilderRecord *record) {
    if (currentIsFinished(record)) {
        leaveCurrent(record);
    }
}

void handOver(const HtmlBuilderRecord *record, TorvParserRecord *parser, int32_t nextState,
              uint32_t oldFlags, uint32_t newFlags, char *text, uint32_t length) {
    if (record->nextDivert != nullptr) {
        record->nextDivert(parser, nextState, oldFlags, newFlags, text, length);
    }
}

// The end-of-tag hook's path when the current element is finished. Out of line, so that the
// hook stays a leaf that hands over with a jump.
TORV_COLD_PATH void leaveAtEndOfTag(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                                    uint32_t newFlags, char *text, uint32_t length) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    leaveCurrent(record);
    handOver(record, parser, nextState, oldFlags, newFlags, text, length);
}

constexpr uint32_t kPendingAttributeFlags =
    TORV_FLAG_ATTR_NAME | TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED;

// The end-of-tag hook's path when an attribute is pending or the skip mark is set: settles the
// attribute, setting the skip mark for its second delivery, leaves finished elements and hands
// over to the dispatcher.
TORV_COLD_PATH void settleAtEndOfTag(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                                     uint32_t newFlags, char *text, uint32_t length) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    const bool settled = settlePendingAttribute(record, parser, oldFlags, text);
    if (settled) {
        record->skipNextAttribute = 1;
    }
    leaveFinishedElements(record);
    handOver(record, parser, nextState, oldFlags, newFlags, text, length);
    // The dispatcher has now delivered (or not) the attribute settled above; the mark must not
    // drop an attribute of a later tag.
    record->skipNextAttribute = 0;
}

} // namespace

extern "C" {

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
    record->nextDivert = parser->onDivert;
    parser->onDivert = torvExtensionOnDivert;
    parser->setParam = torvExtensionHtmlSetParam;
    parser->getParam = torvExtensionHtmlGetParam;
    return record;
}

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
    record->current = nullptr;
    torv::builder::releaseIndexes(stateOf(record));
    torv::builder::restartDocument(record->document, arenaOf(record));
    record->skipNextAttribute = 0;
}

void torvExtensionHtmlDeinitialize(TorvParserRecord *, void *context) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        torv::builder::releaseIndexes(stateOf(record));
    }
}

void torvExtensionHtmlElementBegin(TorvParserRecord *, void *context, const char *name) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record == nullptr || hasOption(record, TORV_HTML_IGNORE_ELEMENTS)) {
        return;
    }
    DomNodeRecord *element =
        torv::builder::appendElement(record->document, arenaOf(record), record->current, name);
    if (element == nullptr) {
        return;
    }
    element->escaped = isRefusedByAllowList(record, name) ? 1 : 0;
    element->autoclose = isAutocloseName(name) ? 1 : 0;
    record->current = element;
    BuilderState *state = stateOf(record);
    torv::builder::attributeIndexDescended(&state->attributes, element->parentNode);
    torv::builder::openElementEntered(&state->openElements, element);
}

void torvExtensionHtmlElementEnd(TorvParserRecord *, void *context, const char *name) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record == nullptr || hasOption(record, TORV_HTML_IGNORE_ELEMENTS) ||
        record->current == nullptr) {
        return;
    }
    // The document node is no open element, whatever an end tag spells: </#document> names
    // none and is dropped.
    if (record->current->nodeType == DOM_NODE_TYPE_DOCUMENT) {
        return;
    }
    if (sameName(record->current->nodeName, name)) {
        leaveCurrent(record);
        return;
    }
    // An end tag for an outer element: mark it, and leave it once the inner ones are done.
    DomNodeRecord *open =
        torv::builder::nearestOpenAncestor(&stateOf(record)->openElements, record->current, name);
    if (open != nullptr && open->nodeType != DOM_NODE_TYPE_DOCUMENT) {
        open->closed = 1;
        open->autoclose = 0;
    }
}

void torvExtensionHtmlAttributeNew(TorvParserRecord *, void *context, const char *name,
                                   const char *value) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record != nullptr) {
        receiveAttribute(record, name, value);
    }
}

void torvExtensionHtmlTextNew(TorvParserRecord *, void *context, const char *text) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record == nullptr || hasOption(record, TORV_HTML_IGNORE_TEXT) ||
        (hasOption(record, TORV_HTML_IGNORE_BLANK_TEXT) && isBlankText(text))) {
        return;
    }
    NodeArena *arena = arenaOf(record);
    torv::builder::appendValueNode(record->document, arena, record->current, DOM_NODE_TYPE_TEXT,
                                   text);
}

void torvExtensionHtmlCommentNew(TorvParserRecord *, void *context, const char *text) {
    HtmlBuilderRecord *record = builderOf(context);
    if (record == nullptr || hasOption(record, TORV_HTML_IGNORE_COMMENTS)) {
        return;
    }
    NodeArena *arena = arenaOf(record);
    torv::builder::appendValueNode(record->document, arena, record->current, DOM_NODE_TYPE_COMMENT,
                                   text);
}

void torvExtensionHtmlSetParam(TorvParserRecord *parser, void *, int32_t param, intptr_t value) {
    HtmlBuilderRecord *record = builderOf(parser->userContext);
    if (record == nullptr) {
        return;
    }
    if (param == TORV_HTML_PARAM_OPTIONS) {
        record->options = static_cast<uint32_t>(value);
    } else if (param == TORV_HTML_PARAM_ALLOWED_ELEMENTS) {
        record->allowedElements = reinterpret_cast<const char *const *>(value);
    }
}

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
        return;
    }
    if ((oldFlags & TORV_FLAG_MARKUP) != 0 && (newFlags & TORV_FLAG_CONTENT) != 0) {
        // With nothing pending and the mark clear, the hand-over below leaves the mark clear.
        if ((oldFlags & kPendingAttributeFlags) != 0 || record->skipNextAttribute != 0) {
            settleAtEndOfTag(parser, nextState, oldFlags, newFlags, text, length);
            return;
        }
        if (currentIsFinished(record)) {
            leaveAtEndOfTag(parser, nextState, oldFlags, newFlags, text, length);
            return;
        }
    }
    handOver(record, parser, nextState, oldFlags, newFlags, text, length);
}

} // extern "C"
