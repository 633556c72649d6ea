// The tree construction dispatcher, the token entry points, the stack's pops and the steps many
// insertion modes share ("reset the insertion mode appropriately", implied end tags).
#include "tree_builder.h"

#include "../dom/built_nodes.h"
#include "../dom/node_storage.h"
#include "ascii_case.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace torv::html5 {
namespace {

// Turns tokenizer tokens into calls of the insertion mode handlers. start() sets up the root and,
// for a fragment, the starting mode; each entry point then wraps its input in a Token, and
// dispatch() picks the foreign content rules or the current mode. A handler that returns true has
// the same token run again under whatever mode_ is by then. Most tags and text in an ordinary body
// skip dispatch() through inBodyOfHtml(). Pops made here go through popCurrent(), so that popped()
// sees each option leave. Once failed_ is set, dispatch() drops tokens.
constexpr char kNul[] = "";

} // namespace

// Only stores its arguments: start() has to run before the first token, since it makes the root
// and receives the tokenizer control.
TreeBuilder::TreeBuilder(dom::NodeArena *arena, bool scripting)
    : arena_(arena), scripting_(scripting) {}

// For a whole document it only makes the document node, leaving the stack empty and the mode at
// kInitial. For a fragment it also chooses the tokenizer state from the context element, pushes
// the root and derives the insertion mode.
bool TreeBuilder::start(TokenizerControl control, const char *contextName,
                        uint8_t contextNamespace) {
    // Stored first, because the fragment branch below already calls switchTokenizer().
    tokenizer_ = control;
    if (contextName == nullptr) {
        document_ = dom::buildDocument(arena_);
        if (document_ == nullptr) {
            markFailed();
            return false;
        }
        document_->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
        if (scripting_) {
            document_->nodeFlags |= DOM_NODE_FLAG_SCRIPTING;
        }
        return true;
    }
    // The fragment parsing algorithm: the root html element is the fragment node itself, so
    // that the nodes parsed into it are the result's children without a move.
    fragment_ = true;
    document_ = carveElement("#document-fragment", DOM_NAMESPACE_NONE);
    if (document_ == nullptr) {
        return false;
    }
    // Replaces the type that the node got as a carved element.
    document_->nodeType = DOM_NODE_TYPE_DOCUMENT_FRAGMENT;
    if (scripting_) {
        document_->nodeFlags |= DOM_NODE_FLAG_SCRIPTING;
    }
    // Tag ids are looked up by lowercase name ("foreignObject" is kForeignobject).
    char lowered[32] = {};
    // The buffer needs no terminator, as the length is passed along: a name of exactly 32 bytes
    // fills it and is still looked up. A name of 33 bytes or more skips the lookup and becomes
    // kUnknown.
    const size_t length = strlen(contextName);
    for (size_t index = 0; index < length && index < sizeof lowered; ++index) {
        lowered[index] = lowerAscii(contextName[index]);
    }
    const TagId id = length <= sizeof lowered ? lookUpTagName(lowered, length) : TagId::kUnknown;
    // The context element has no node and is never pushed; adjustedCurrentNode() and
    // resetInsertionMode() substitute it for the root. A namespace of 0 means HTML.
    context_ = OpenElement{nullptr, id,
                           contextNamespace == 0 ? uint8_t{DOM_NAMESPACE_HTML} : contextNamespace};
    // The tokenizer has seen no start tag for the context, so its text state is set here. An SVG
    // title as context leaves the state alone, unlike an HTML title.
    if (context_.isHtml()) {
        switch (id) {
            case TagId::kTitle:
            case TagId::kTextarea:
                switchTokenizer(TokenizerState::kRcdata);
                break;
            case TagId::kStyle:
            case TagId::kXmp:
            case TagId::kIframe:
            case TagId::kNoembed:
            case TagId::kNoframes:
                switchTokenizer(TokenizerState::kRawtext);
                break;
            case TagId::kScript:
                switchTokenizer(TokenizerState::kScriptData);
                break;
            case TagId::kNoscript:
                // Without scripting the contents of noscript are parsed as markup, so the state
                // stays as it is.
                if (scripting_) {
                    switchTokenizer(TokenizerState::kRawtext);
                }
                break;
            case TagId::kPlaintext:
                switchTokenizer(TokenizerState::kPlaintext);
                break;
            default:
                break;
        }
    }
    // The fragment node poses as the html element at the bottom of the stack, so tests for an html
    // entry find it.
    if (!pushOpen(OpenElement{document_, TagId::kHtml, DOM_NAMESPACE_HTML})) {
        return false;
    }
    // Must come before resetInsertionMode(), which reads the top template mode for a template
    // context and would fall back to kInBody on an empty list.
    if (context_.is(TagId::kTemplate)) {
        pushTemplateMode(InsertionMode::kInTemplate);
    }
    contextIsForm_ = context_.is(TagId::kForm);
    resetInsertionMode();
    // pushTemplateMode() returns nothing, so its failure shows only in failed_.
    return !failed_;
}

// ---- Token entry points

// Whether a token goes straight to the in body mode: the mode is in body and the adjusted
// current node an HTML element, as for most tokens of a document.
bool TreeBuilder::inBodyOfHtml() const {
    // The mode is tested first, so current() is not asked while the stack is still empty in the
    // early modes. A fragment with only its root open is excluded because context_, possibly a
    // foreign element, then decides the rules.
    return mode_ == InsertionMode::kInBody && !failed_ && current().isHtml() &&
           !(fragment_ && open_.size() == 1);
}

void TreeBuilder::startTag(TagToken &tag) {
    Token token{TokenKind::kStartTag, &tag, {}, nullptr};
    if (inBodyOfHtml()) {
        // Cleared before the handler runs, not after, so that a handler that sets it for the next
        // run of text keeps its effect.
        ignoreLinefeed_ = false;
        // A true result means the handler wants the token again; reprocess() then starts from
        // mode_, which the handler may have changed.
        if (inBodyStartTag(token)) {
            reprocess(token);
        }
        return;
    }
    dispatch(token);
}

void TreeBuilder::endTag(TagToken &tag) {
    Token token{TokenKind::kEndTag, &tag, {}, nullptr};
    if (inBodyOfHtml()) {
        ignoreLinefeed_ = false;
        if (inBodyEndTag(token)) {
            reprocess(token);
        }
        return;
    }
    dispatch(token);
}

void TreeBuilder::characterRun(std::string_view text) {
    // The flag lasts for one run whether or not a line feed is there. With it set, "\nabc" goes on
    // as "abc", and a lone "\n" ends here without reaching any mode.
    if (ignoreLinefeed_) {
        ignoreLinefeed_ = false;
        if (!text.empty() && text[0] == '\n') {
            text.remove_prefix(1);
        }
        if (text.empty()) {
            return;
        }
    }
    // Looking at the first byte is enough, since a NUL comes as a run of its own.
    if (inBodyOfHtml() && !text.empty() && text[0] != '\0') {
        // Most text lies in the body's HTML elements: it goes in as the in body mode has it,
        // without the dispatch through the modes.
        inBodyCharacters(text);
        return;
    }
    Token token{TokenKind::kCharacters, nullptr, text, nullptr};
    dispatch(token);
}

void TreeBuilder::nullCharacter(SourceSpan) {
    ignoreLinefeed_ = false; // only a line feed right after the start tag is dropped
    Token token{TokenKind::kCharacters, nullptr, std::string_view(kNul, 1), nullptr};
    dispatch(token);
}

void TreeBuilder::comment(const CommentToken &comment) {
    Token token{TokenKind::kComment, nullptr, comment.text, nullptr};
    dispatch(token);
}

void TreeBuilder::doctype(const DoctypeToken &doctype) {
    Token token{TokenKind::kDoctype, nullptr, {}, &doctype};
    dispatch(token);
}

void TreeBuilder::endOfFile() {
    Token token{TokenKind::kEndOfFile, nullptr, {}, nullptr};
    dispatch(token);
    // Runs even if parsing has failed and dispatch() ignored the token, so the stack is emptied
    // either way.
    stopParsing();
}

// A namespace of 0 counts as not foreign, the same test as in dispatch() and
// useForeignContentRules().
bool TreeBuilder::inForeignContent() const {
    const OpenElement &node = adjustedCurrentNode();
    return node.ns != DOM_NAMESPACE_HTML && node.ns != 0;
}

// ---- Dispatch

const OpenElement &TreeBuilder::adjustedCurrentNode() const {
    // In a fragment parsed inside an svg element, for example, the first tags meet only the root
    // on the stack, yet must follow the foreign rules of the context.
    if (fragment_ && open_.size() == 1) {
        return context_;
    }
    return current();
}

// False sends the token to the current insertion mode. The exceptions below cover only start tags
// and characters, so end tags, comments and doctypes inside foreign elements stay with the foreign
// rules.
bool TreeBuilder::useForeignContentRules(const Token &token) const {
    const OpenElement &node = adjustedCurrentNode();
    if (node.ns == DOM_NAMESPACE_HTML || node.ns == 0 || token.kind == TokenKind::kEndOfFile) {
        return false;
    }
    const bool startTag = token.kind == TokenKind::kStartTag;
    const bool characters = token.kind == TokenKind::kCharacters;
    if (isMathmlTextIntegrationPoint(node)) {
        // These two are MathML's own children of text elements, so they remain MathML; other start
        // tags here begin HTML content.
        if (startTag && token.tag->id != TagId::kMglyph && token.tag->id != TagId::kMalignmark) {
            return false;
        }
        if (characters) {
            return false;
        }
    }
    // An svg directly inside annotation-xml is handled by the current mode, even when the
    // annotation-xml is not an HTML integration point.
    if (node.ns == DOM_NAMESPACE_MATHML && node.id == TagId::kAnnotationXml && startTag &&
        token.tag->id == TagId::kSvg) {
        return false;
    }
    if ((startTag || characters) && isHtmlIntegrationPoint(node)) {
        return false;
    }
    return true;
}

void TreeBuilder::dispatch(Token &token) {
    if (failed_) {
        return;
    }
    // Character tokens are left out because characterRun() and nullCharacter() have already dealt
    // with the flag.
    if (token.kind != TokenKind::kCharacters) {
        ignoreLinefeed_ = false;
    }
    // Only a foreign adjusted current node can send the token to the rules for foreign content.
    const uint8_t ns = adjustedCurrentNode().ns;
    if (ns != DOM_NAMESPACE_HTML && ns != 0 && useForeignContentRules(token)) {
        // True means the foreign rules pass the token on, and it continues below in the current
        // mode.
        if (!foreignContent(token)) {
            return;
        }
    }
    reprocess(token);
}

void TreeBuilder::reprocess(Token &token) {
    // mode_ is read afresh on each turn, so a handler that switches the mode and returns true
    // hands the token to the new mode. A failure ends the loop even if the handler asks for
    // another turn.
    while (!failed_ && processIn(mode_, token)) {
    }
}

// Takes the mode as an argument and leaves mode_ alone, so one mode's rules can be applied while
// another is current.
bool TreeBuilder::processIn(InsertionMode mode, Token &token) {
    switch (mode) {
        case InsertionMode::kInitial:
            return initial(token);
        case InsertionMode::kBeforeHtml:
            return beforeHtml(token);
        case InsertionMode::kBeforeHead:
            return beforeHead(token);
        case InsertionMode::kInHead:
            return inHead(token);
        case InsertionMode::kInHeadNoscript:
            return inHeadNoscript(token);
        case InsertionMode::kAfterHead:
            return afterHead(token);
        case InsertionMode::kInBody:
            return inBody(token);
        case InsertionMode::kText:
            return text(token);
        case InsertionMode::kInTable:
            return inTable(token);
        case InsertionMode::kInTableText:
            return inTableText(token);
        case InsertionMode::kInCaption:
            return inCaption(token);
        case InsertionMode::kInColumnGroup:
            return inColumnGroup(token);
        case InsertionMode::kInTableBody:
            return inTableBody(token);
        case InsertionMode::kInRow:
            return inRow(token);
        case InsertionMode::kInCell:
            return inCell(token);
        case InsertionMode::kInTemplate:
            return inTemplate(token);
        case InsertionMode::kAfterBody:
            return afterBody(token);
        case InsertionMode::kInFrameset:
            return inFrameset(token);
        case InsertionMode::kAfterFrameset:
            return afterFrameset(token);
        case InsertionMode::kAfterAfterBody:
            return afterAfterBody(token);
        case InsertionMode::kAfterAfterFrameset:
            return afterAfterFrameset(token);
    }
    // Each enumerator returns above; any other value counts as handled, which ends the loop in
    // reprocess().
    return false;
}

// Walks from the top of the stack down, and the first element that implies a mode decides. With
// html, body, table, tbody and a b on top, the b is passed over and tbody gives kInTableBody. In a
// fragment the bottom entry is replaced by the context element.
void TreeBuilder::resetInsertionMode() {
    for (size_t index = open_.size(); index-- > 0;) {
        const bool last = index == 0;
        const OpenElement &node = last && fragment_ ? context_ : open_[index];
        if (!node.isHtml()) {
            if (last) {
                mode_ = InsertionMode::kInBody;
                return;
            }
            continue;
        }
        switch (node.id) {
            case TagId::kTd:
            case TagId::kTh:
                // A cell at the bottom can only be a fragment's context, with no open cell to
                // close, so it breaks out and ends as kInBody.
                if (!last) {
                    mode_ = InsertionMode::kInCell;
                    return;
                }
                break;
            case TagId::kTr:
                mode_ = InsertionMode::kInRow;
                return;
            case TagId::kTbody:
            case TagId::kThead:
            case TagId::kTfoot:
                mode_ = InsertionMode::kInTableBody;
                return;
            case TagId::kCaption:
                mode_ = InsertionMode::kInCaption;
                return;
            case TagId::kColgroup:
                mode_ = InsertionMode::kInColumnGroup;
                return;
            case TagId::kTable:
                mode_ = InsertionMode::kInTable;
                return;
            case TagId::kTemplate:
                mode_ = templateModes_.empty() ? InsertionMode::kInBody : templateModes_.back();
                return;
            case TagId::kHead:
                // Likewise, a head that is only the context gives kInBody, not kInHead.
                if (!last) {
                    mode_ = InsertionMode::kInHead;
                    return;
                }
                break;
            case TagId::kBody:
                mode_ = InsertionMode::kInBody;
                return;
            case TagId::kFrameset:
                mode_ = InsertionMode::kInFrameset;
                return;
            case TagId::kHtml:
                // A fragment whose context is html has no head yet and starts in kBeforeHead.
                mode_ = head_ == nullptr ? InsertionMode::kBeforeHead : InsertionMode::kAfterHead;
                return;
            // A select lands here too: it has no mode of its own, and an element below it decides.
            default:
                break;
        }
        if (last) {
            mode_ = InsertionMode::kInBody;
            return;
        }
    }
    // Reached only with an empty stack, as the bottom entry always returns from the loop.
    mode_ = InsertionMode::kInBody;
}

// Pops one by one instead of clearing the stack, so an option still open at the end can be copied
// into its selectedcontent. Pending text can be flushed last because it carries its own location.
// A second call finds nothing to do.
void TreeBuilder::stopParsing() {
    while (!open_.empty()) {
        popCurrent();
    }
    flushText();
}

// ---- The stack

bool TreeBuilder::pushOpen(OpenElement element) {
    if (!open_.push(element)) {
        markFailed();
        return false;
    }
    return true;
}

void TreeBuilder::popCurrent() {
    if (open_.empty()) {
        return;
    }
    // The entry is off the stack before popped() runs, so the search for the option's select sees
    // only what lies below it.
    popped(open_.pop());
}

void TreeBuilder::popped(const OpenElement &element) {
    // The flag spares parses that have met no selectedcontent the search for a select on each
    // option.
    if (sawSelectedContent_ && element.is(TagId::kOption)) {
        maybeCloneOptionIntoSelectedContent(element.node);
    }
}

// Pops up to and including the nearest match. Without a match it empties the stack, so the caller
// must know that such an element is open.
void TreeBuilder::popUntilHtml(TagId id) {
    while (!open_.empty()) {
        // Read before the pop, after which current() is already the next entry.
        const bool found = current().is(id);
        popCurrent();
        if (found) {
            return;
        }
    }
}

void TreeBuilder::popUntilHtmlOneOf(uint16_t set) {
    while (!open_.empty()) {
        const bool found = current().inHtmlSet(set);
        popCurrent();
        if (found) {
            return;
        }
    }
}

// The default kUnknown belongs to no entry of the set, so by default nothing is spared.
void TreeBuilder::generateImpliedEndTags(TagId except) {
    while (!open_.empty() && current().inHtmlSet(kImpliedEnd) && !current().is(except)) {
        popCurrent();
    }
}

// Also pops table parts: with template, tbody, tr, td and p open, the last four go and the
// template, which is not in the set, stops it.
void TreeBuilder::generateImpliedEndTagsThoroughly() {
    while (!open_.empty() && current().inHtmlSet(kImpliedEndThoroughly)) {
        popCurrent();
    }
}

// The p is spared in the first step so that the second one finds it; otherwise popUntilHtml()
// would run on to an outer p or empty the stack. Elements without an implied end, such as a span
// inside the p, go in the second step.
void TreeBuilder::closePElement() {
    generateImpliedEndTags(TagId::kP);
    popUntilHtml(TagId::kP);
}

void TreeBuilder::pushTemplateMode(InsertionMode mode) {
    if (!templateModes_.push(mode)) {
        markFailed();
    }
}

void TreeBuilder::popTemplateMode() {
    // An unmatched call does nothing.
    if (!templateModes_.empty()) {
        templateModes_.truncate(templateModes_.size() - 1);
    }
}

namespace {

// qsort and bsearch pass pointers to the array's slots, and each slot is itself a string pointer,
// hence the extra dereference.
int compareNames(const void *left, const void *right) {
    return strcmp(*static_cast<const char *const *>(left),
                  *static_cast<const char *const *>(right));
}

} // namespace

// Adds only the attributes the element lacks; values it already has win. With class="a" on the
// element and class="b" lang="en" on the tag, only lang is added.
void TreeBuilder::mergeAttributes(DomNodeRecord *element, const TagToken &tag) {
    if (element == nullptr || tag.attributeCount == 0) {
        return;
    }
    // The element's names, sorted, so that huge attribute counts on both sides stay n log n.
    size_t count = 0;
    // Ends as the tail of the attribute list, or null for an empty one, which addAttribute() is
    // given to append after.
    DomNodeRecord *last = nullptr;
    for (DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        last = a;
        ++count;
    }
    const char **names = nullptr;
    // An element without attributes needs neither array nor key: every attribute of the tag is
    // missing from it.
    if (count > 0) {
        names = static_cast<const char **>(malloc(count * sizeof(char *)));
        if (names == nullptr) {
            markFailed();
            return;
        }
        size_t index = 0;
        for (DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
            // Borrows the nodes' own strings, so only the array is freed at the end.
            names[index++] = a->nodeName;
        }
        qsort(names, count, sizeof(char *), compareNames);
    }
    // One key buffer, sized for the longest name and its terminator, serves all lookups.
    size_t longest = 0;
    for (size_t index = 0; index < tag.attributeCount; ++index) {
        longest = std::max(longest, tag.attributes[index].name.size());
    }
    // bsearch compares terminated names.
    char *key = count > 0 ? static_cast<char *>(malloc(longest + 1)) : nullptr;
    if (count > 0 && key == nullptr) {
        free(names);
        markFailed();
        return;
    }
    for (size_t index = 0; index < tag.attributeCount; ++index) {
        const Attribute &attribute = tag.attributes[index];
        bool present = false;
        if (count > 0) {
            memcpy(key, attribute.name.data(), attribute.name.size());
            key[attribute.name.size()] = '\0';
            const char *wanted = key;
            present = bsearch(&wanted, names, count, sizeof(char *), compareNames) != nullptr;
        }
        if (!present &&
            !addAttribute(element, &last, attribute.name, attribute.value, DOM_NAMESPACE_NONE)) {
            // Leaves the loop instead of returning, so that both buffers are still freed. They may
            // be null here, which free() accepts.
            break;
        }
    }
    free(key);
    free(names);
}

} // namespace torv::html5
