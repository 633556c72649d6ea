// The insertion modes before the body: initial, before html, before head, in head, in head
// noscript and after head; and the text mode of raw text and RCDATA elements.
#include "../dom/built_nodes.h"
#include "../dom/node_storage.h"
#include "mode_tokens.h"
#include "quirks_mode.h"
#include "tree_builder.h"

namespace torv::html5 {
namespace {

// Drops the run's leading whitespace; true when nothing is left.
bool skipWhitespace(Token &token) {
    // Shortens the token itself, so a later mode that gets it again sees only the rest: "  hi"
    // becomes "hi" and the result is false.
    token.text.remove_prefix(leadingWhitespace(token.text));
    return token.text.empty();
}

} // namespace

void TreeBuilder::doctypeQuirks(const DoctypeToken &doctype) {
    // quirks_ is kept besides the document's flag because a table start tag in the body consults
    // it to decide whether an open paragraph is closed.
    quirks_ = quirksModeOf(doctype);
    if (quirks_ == QuirksMode::kQuirks) {
        document_->nodeFlags |= DOM_NODE_FLAG_QUIRKS;
    } else if (quirks_ == QuirksMode::kLimitedQuirks) {
        document_->nodeFlags |= DOM_NODE_FLAG_LIMITED_QUIRKS;
    }
}

// As in the other mode handlers, false means the token is used up and true means it must be
// processed again, here by the mode just stored in mode_.
bool TreeBuilder::initial(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            if (skipWhitespace(token)) {
                return false;
            }
            break;
        case TokenKind::kComment:
            insertComment(token.text, InsertionLocation{document_, nullptr});
            return false;
        case TokenKind::kDoctype: {
            const DoctypeToken &doctype = *token.doctype;
            // The doctype is carved as an element record with the doctype's name and then retyped;
            // its two identifiers are stored as attributes.
            DomNodeRecord *node = carveElement(doctype.name, DOM_NAMESPACE_NONE);
            if (node == nullptr) {
                return false;
            }
            node->nodeType = DOM_NODE_TYPE_DOCUMENT_TYPE;
            node->nodeNamespace = DOM_NAMESPACE_NONE;
            // Tail of the attribute list, carried from the first addAttribute() to the second. The
            // second is tried only if the first succeeded.
            DomNodeRecord *last = nullptr;
            if (addAttribute(node, &last, "publicId", doctype.publicId, DOM_NAMESPACE_NONE)) {
                addAttribute(node, &last, "systemId", doctype.systemId, DOM_NAMESPACE_NONE);
            }
            insertAt(InsertionLocation{document_, nullptr}, node);
            // A doctype met in a fragment does not decide the quirks mode.
            if (!fragment_) {
                doctypeQuirks(doctype);
            }
            mode_ = InsertionMode::kBeforeHtml;
            return false;
        }
        default:
            break;
    }
    // Any other token means the doctype is missing, which puts a whole document in quirks mode.
    // The token itself is passed on unchanged.
    if (!fragment_) {
        quirks_ = QuirksMode::kQuirks;
        document_->nodeFlags |= DOM_NODE_FLAG_QUIRKS;
    }
    mode_ = InsertionMode::kBeforeHtml;
    return true;
}

bool TreeBuilder::beforeHtml(Token &token) {
    switch (token.kind) {
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kComment:
            // No html element exists yet, so the comment is placed directly under the document.
            insertComment(token.text, InsertionLocation{document_, nullptr});
            return false;
        case TokenKind::kCharacters:
            if (skipWhitespace(token)) {
                return false;
            }
            break;
        case TokenKind::kStartTag:
            if (token.tag->id == TagId::kHtml) {
                // Inserted under the document by hand, as there is no open element to insert into;
                // pushing it makes it the parent of what follows.
                DomNodeRecord *html = createElement(*token.tag, DOM_NAMESPACE_HTML);
                if (html != nullptr) {
                    insertAt(InsertionLocation{document_, nullptr}, html);
                    pushOpen(OpenElement{html, TagId::kHtml, DOM_NAMESPACE_HTML});
                }
                mode_ = InsertionMode::kBeforeHead;
                return false;
            }
            break;
        case TokenKind::kEndTag:
            // Only these four end tags imply the missing html element; others are dropped without
            // creating anything.
            if (!endIsOneOf(token, {TagId::kHead, TagId::kBody, TagId::kHtml, TagId::kBr})) {
                return false;
            }
            break;
        default:
            break;
    }
    // Missing elements are built one mode at a time while the token is passed along. A lone <p>
    // creates html here, head in beforeHead(), closes head in inHead(), creates body in
    // afterHead(), and is at last inserted by inBody().
    const TagToken html = syntheticTag(TagId::kHtml);
    DomNodeRecord *element = createElement(html, DOM_NAMESPACE_HTML);
    if (element != nullptr) {
        insertAt(InsertionLocation{document_, nullptr}, element);
        pushOpen(OpenElement{element, TagId::kHtml, DOM_NAMESPACE_HTML});
    }
    mode_ = InsertionMode::kBeforeHead;
    return true;
}

// Creates an implied head and remembers it in head_, which afterHead() needs to put late metadata
// back into it. The caller sets the mode.
void TreeBuilder::insertHeadOnly() {
    const TagToken head = syntheticTag(TagId::kHead);
    const OpenElement *element = insertHtmlElement(head);
    head_ = element != nullptr ? element->node : nullptr;
}

bool TreeBuilder::beforeHead(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            // Whitespace before the head is dropped, whereas inHead() and the modes after it keep
            // it in the tree.
            if (skipWhitespace(token)) {
                return false;
            }
            break;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kStartTag:
            if (token.tag->id == TagId::kHtml) {
                // A repeated html tag creates no element; inBody() merges its attributes into the
                // existing one.
                return inBody(token);
            }
            if (token.tag->id == TagId::kHead) {
                const OpenElement *element = insertHtmlElement(*token.tag);
                head_ = element != nullptr ? element->node : nullptr;
                mode_ = InsertionMode::kInHead;
                return false;
            }
            break;
        case TokenKind::kEndTag:
            if (!endIsOneOf(token, {TagId::kHead, TagId::kBody, TagId::kHtml, TagId::kBr})) {
                return false;
            }
            break;
        default:
            break;
    }
    insertHeadOnly();
    mode_ = InsertionMode::kInHead;
    return true;
}

// Splits a run in two: the leading whitespace goes into the current node and the rest stays in the
// token. For "\n  Title" three characters are inserted, "Title" remains and the result is false;
// an all-whitespace run is used up and gives true.
bool TreeBuilder::insertLeadingWhitespace(Token &token) {
    const size_t spaces = leadingWhitespace(token.text);
    insertCharacters(token.text.substr(0, spaces));
    token.text.remove_prefix(spaces);
    return token.text.empty();
}

// Inserts the element, then has the tokenizer read its content as text instead of markup. text()
// leaves this state at the end tag.
void TreeBuilder::startRawText(TagToken &tag, TokenizerState state) {
    insertHtmlElement(tag);
    switchTokenizer(state);
    // Saved before mode_ is overwritten, so text() can return to the caller's mode, which need not
    // be in head: inBody() and afterHead() come here too.
    originalMode_ = mode_;
    mode_ = InsertionMode::kText;
}

// Other modes also pass tokens here for metadata and templates. Those tokens all return from their
// own case, so the popCurrent() at the end, which closes the head, is reached only in the in head
// mode itself.
bool TreeBuilder::inHead(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            if (insertLeadingWhitespace(token)) {
                return false;
            }
            break;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kStartTag:
            switch (token.tag->id) {
                case TagId::kHtml:
                    return inBody(token);
                case TagId::kBase:
                case TagId::kBasefont:
                case TagId::kBgsound:
                case TagId::kLink:
                case TagId::kMeta:
                    // These elements have no content and no end tag, so they leave the open stack
                    // at once.
                    insertHtmlElementAndPop(*token.tag);
                    return false;
                case TagId::kTitle:
                    startRawText(*token.tag, TokenizerState::kRcdata);
                    return false;
                case TagId::kNoscript:
                    // Without scripting the content is parsed as markup in a mode of its own; with
                    // scripting it is kept as raw text.
                    if (!scripting_) {
                        insertHtmlElement(*token.tag);
                        mode_ = InsertionMode::kInHeadNoscript;
                        return false;
                    }
                    startRawText(*token.tag, TokenizerState::kRawtext);
                    return false;
                case TagId::kNoframes:
                case TagId::kStyle:
                    startRawText(*token.tag, TokenizerState::kRawtext);
                    return false;
                case TagId::kScript:
                    startRawText(*token.tag, TokenizerState::kScriptData);
                    return false;
                case TagId::kTemplate:
                    insertHtmlElement(*token.tag);
                    // The marker fences off the formatting elements opened outside, so they are
                    // not reopened inside the template. The end tag clears the list back to it.
                    insertMarker();
                    framesetOk_ = false;
                    mode_ = InsertionMode::kInTemplate;
                    // Template modes form a stack of their own, one entry for each open template,
                    // because templates nest.
                    pushTemplateMode(InsertionMode::kInTemplate);
                    return false;
                case TagId::kHead:
                    return false;
                default:
                    break;
            }
            break;
        case TokenKind::kEndTag:
            switch (token.tag->id) {
                case TagId::kHead:
                    // Only the open stack loses the head; head_ keeps pointing at it for
                    // afterHead().
                    popCurrent();
                    mode_ = InsertionMode::kAfterHead;
                    return false;
                // These end tags close the head implicitly and are then looked at again after it.
                case TagId::kBody:
                case TagId::kHtml:
                case TagId::kBr:
                    break;
                case TagId::kTemplate:
                    // An end tag with no open template is ignored; going on would clear formatting
                    // and pop a template mode belonging to nothing.
                    if (!open_.holds(TagId::kTemplate)) {
                        return false;
                    }
                    generateImpliedEndTagsThoroughly();
                    popUntilHtml(TagId::kTemplate);
                    clearFormattingToLastMarker();
                    popTemplateMode();
                    // Must come last: the new mode is derived from the open elements and template
                    // modes that remain after the pops above.
                    resetInsertionMode();
                    return false;
                default:
                    return false;
            }
            break;
        default:
            break;
    }
    // Anything else ends the head without an end tag. For "  x" the two spaces are already in the
    // head, and only "x" goes on to start the body.
    popCurrent();
    mode_ = InsertionMode::kAfterHead;
    return true;
}

// Entered only when scripting is off. It accepts metadata, passing it to inHead(), and gives up on
// the noscript element at the first thing that does not belong in a head.
bool TreeBuilder::inHeadNoscript(Token &token) {
    switch (token.kind) {
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kCharacters:
            if (insertLeadingWhitespace(token)) {
                return false;
            }
            break;
        case TokenKind::kComment:
            return inHead(token);
        case TokenKind::kStartTag:
            switch (token.tag->id) {
                case TagId::kHtml:
                    return inBody(token);
                case TagId::kBasefont:
                case TagId::kBgsound:
                case TagId::kLink:
                case TagId::kMeta:
                case TagId::kNoframes:
                case TagId::kStyle:
                    return inHead(token);
                case TagId::kHead:
                case TagId::kNoscript:
                    return false;
                default:
                    break;
            }
            break;
        case TokenKind::kEndTag:
            if (token.tag->id == TagId::kNoscript) {
                popCurrent();
                mode_ = InsertionMode::kInHead;
                return false;
            }
            // </br> falls through to close the noscript; other end tags are dropped.
            if (token.tag->id != TagId::kBr) {
                return false;
            }
            break;
        default:
            break;
    }
    // Closes the noscript and retries in the head. For <noscript><p> the head is closed next as
    // well, so the p ends up in the body and not in the noscript.
    popCurrent();
    mode_ = InsertionMode::kInHead;
    return true;
}

bool TreeBuilder::afterHead(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            if (insertLeadingWhitespace(token)) {
                return false;
            }
            break;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kStartTag:
            switch (token.tag->id) {
                case TagId::kHtml:
                    return inBody(token);
                case TagId::kBody:
                    insertHtmlElement(*token.tag);
                    // An explicit body tag rules out a later frameset. The implied body at the end
                    // of this method leaves the flag alone, so a frameset may still replace that
                    // one.
                    framesetOk_ = false;
                    mode_ = InsertionMode::kInBody;
                    return false;
                case TagId::kFrameset:
                    insertHtmlElement(*token.tag);
                    mode_ = InsertionMode::kInFrameset;
                    return false;
                case TagId::kBase:
                case TagId::kBasefont:
                case TagId::kBgsound:
                case TagId::kLink:
                case TagId::kMeta:
                case TagId::kNoframes:
                case TagId::kScript:
                case TagId::kStyle:
                case TagId::kTemplate:
                case TagId::kTitle: {
                    // Metadata after </head> still belongs in the head, so the head is put back on
                    // the open stack for the length of one token. With no head to reopen the token
                    // is dropped.
                    if (head_ == nullptr ||
                        !pushOpen(OpenElement{head_, TagId::kHead, DOM_NAMESPACE_HTML})) {
                        return false;
                    }
                    const bool reprocess = inHead(token);
                    // The head is removed by position because it may not be on top: after a script
                    // start tag the stack is html, head, script, and must become html, script. A
                    // meta has already been popped, leaving the head on top.
                    const ptrdiff_t index = open_.indexOf(head_);
                    if (index >= 0) {
                        open_.removeAt(static_cast<size_t>(index));
                    }
                    return reprocess;
                }
                case TagId::kHead:
                    return false;
                default:
                    break;
            }
            break;
        case TokenKind::kEndTag:
            switch (token.tag->id) {
                // A template opened after the head can end here, and inHead() has the steps for
                // it.
                case TagId::kTemplate:
                    return inHead(token);
                case TagId::kBody:
                case TagId::kHtml:
                case TagId::kBr:
                    break;
                default:
                    return false;
            }
            break;
        default:
            break;
    }
    // Reached by text, other start tags, the end tags let through above and the end of the file,
    // so even an empty document gets a body.
    const TagToken body = syntheticTag(TagId::kBody);
    insertHtmlElement(body);
    mode_ = InsertionMode::kInBody;
    return true;
}

// Handles the content of an element opened by startRawText() or by a textarea start tag; both
// store originalMode_ first.
bool TreeBuilder::text(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            insertCharacters(token.text);
            return false;
        case TokenKind::kEndOfFile:
            popCurrent();
            mode_ = originalMode_;
            // The unclosed element is popped and the end of file goes on to the restored mode,
            // which has its own work to do for it.
            return true;
        case TokenKind::kEndTag:
            // The name is not compared, since in these states the tokenizer reports an end tag
            // only when it matches the element being read.
            popCurrent();
            mode_ = originalMode_;
            return false;
        default:
            return false;
    }
}

} // namespace torv::html5
