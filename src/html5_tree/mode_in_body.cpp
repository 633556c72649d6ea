// The in body insertion mode, with the newest select parsing (select, option, optgroup, hr and
// input inside a select; no insertion mode of its own).
#include "mode_tokens.h"
#include "tree_builder.h"

namespace torv::html5 {

bool TreeBuilder::inBody(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            // A run that begins with a NUL is dropped whole. Reading the first character requires
            // that a character token is never empty.
            if (token.text[0] != '\0') {
                inBodyCharacters(token.text);
            }
            return false;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kEndOfFile:
            // Templates still open at the end of the file have to be closed by the template mode
            // first.
            if (!templateModes_.empty()) {
                return inTemplate(token);
            }
            return false;
        case TokenKind::kStartTag:
            return inBodyStartTag(token);
        case TokenKind::kEndTag:
            return inBodyEndTag(token);
    }
    return false;
}

// Two groups with uniform handling are tested first and the rest are cases of the switch. A case
// that breaks instead of returning gets the ordinary treatment at the end.
bool TreeBuilder::inBodyStartTag(Token &token) {
    TagToken &tag = *token.tag;
    const TagId id = tag.id;
    if (inSet(id, kClosesParagraph)) {
        closeParagraphInButtonScope();
        insertHtmlElement(tag);
        return false;
    }
    // a and nobr are formatting elements too, but may first have to close an earlier one of their
    // kind, so they have their own cases.
    if (inSet(id, kFormatting) && id != TagId::kA && id != TagId::kNobr) {
        // Formatting elements that were closed implicitly are reopened first, so that the new
        // element lands inside them.
        reconstructFormatting();
        if (const OpenElement *element = insertHtmlElement(tag)) {
            pushFormatting(element->node, id);
        }
        return false;
    }
    switch (id) {
        case TagId::kHtml:
            // Attributes are merged only into a real document's html element, the first on the
            // stack; inside a template or a fragment the tag is ignored.
            if (!open_.holds(TagId::kTemplate) && !fragment_ && !open_.empty()) {
                mergeAttributes(open_[0].node, tag);
            }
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
        case TagId::kTitle:
            return inHead(token);
        case TagId::kBody:
            // The body, when there is one, is the second open element. A fragment without one, or
            // an open template, makes the tag meaningless.
            if (open_.size() < 2 || !open_[1].is(TagId::kBody) || open_.holds(TagId::kTemplate)) {
                return false;
            }
            framesetOk_ = false;
            mergeAttributes(open_[1].node, tag);
            return false;
        case TagId::kFrameset:
            // A frameset may replace the body only while nothing that counts as content has
            // cleared framesetOk_.
            if (open_.size() < 2 || !open_[1].is(TagId::kBody) || !framesetOk_) {
                return false;
            }
            // Pending text is written out before the body it belongs to is taken from the tree.
            // The body goes to the discarded nodes, which are released with the document.
            flushText();
            discard(open_[1].node);
            // Keeps only html open: with html, body, p on the stack, two elements are popped and
            // the frameset becomes a child of html.
            while (open_.size() > 1) {
                popCurrent();
            }
            insertHtmlElement(tag);
            mode_ = InsertionMode::kInFrameset;
            return false;
        case TagId::kH1:
        case TagId::kH2:
        case TagId::kH3:
        case TagId::kH4:
        case TagId::kH5:
        case TagId::kH6:
            closeParagraphInButtonScope();
            // Headings do not nest: <h1>a<h2>b gives two siblings. Only a heading that is the
            // current node is closed.
            if (current().inHtmlSet(kHeading)) {
                popCurrent();
            }
            insertHtmlElement(tag);
            return false;
        case TagId::kPre:
        case TagId::kListing:
            closeParagraphInButtonScope();
            insertHtmlElement(tag);
            // Requests that a linefeed right after the tag be dropped, so it does not show up as
            // an empty first line.
            ignoreLinefeed_ = true;
            framesetOk_ = false;
            return false;
        case TagId::kForm: {
            const bool inTemplateElement = open_.holds(TagId::kTemplate);
            // Forms do not nest, so a second one is ignored while form_ is set or the fragment's
            // context already implies a form. Forms inside a template are exempt and are not
            // recorded in form_.
            if ((form_ != nullptr || contextIsForm_) && !inTemplateElement) {
                return false;
            }
            closeParagraphInButtonScope();
            const OpenElement *element = insertHtmlElement(tag);
            if (!inTemplateElement && element != nullptr) {
                form_ = element->node;
            }
            return false;
        }
        case TagId::kLi:
        case TagId::kDd:
        case TagId::kDt: {
            framesetOk_ = false;
            // Looks from the innermost element outwards for an item to close. With html, body, ul,
            // li, p open, a new li skips p, finds li, and pops both. With a nested ul on top the
            // search stops at that ul, so the outer li stays open. The post-decrement lets the
            // unsigned index reach 0 and end there.
            for (size_t index = open_.size(); index-- > 0;) {
                const OpenElement &node = open_[index];
                const bool closes = id == TagId::kLi ? node.is(TagId::kLi)
                                                     : node.is(TagId::kDd) || node.is(TagId::kDt);
                if (closes) {
                    // Copied first because node refers to a slot of the stack that the next two
                    // calls pop.
                    const TagId closing = node.id;
                    generateImpliedEndTags(closing);
                    popUntilHtml(closing);
                    break;
                }
                // Special elements are a barrier for the search, except address, div and p, which
                // may stand between an item and its content.
                if (isSpecial(node) && !node.is(TagId::kAddress) && !node.is(TagId::kDiv) &&
                    !node.is(TagId::kP)) {
                    break;
                }
            }
            closeParagraphInButtonScope();
            insertHtmlElement(tag);
            return false;
        }
        case TagId::kPlaintext:
            closeParagraphInButtonScope();
            insertHtmlElement(tag);
            // The insertion mode stays as it is: the tokenizer never leaves the plaintext state,
            // so the rest of the input is characters.
            switchTokenizer(TokenizerState::kPlaintext);
            return false;
        case TagId::kButton:
            // Buttons do not nest; the open one is closed before the new one is inserted.
            if (open_.hasInScope(TagId::kButton, Scope::kDefault)) {
                generateImpliedEndTags();
                popUntilHtml(TagId::kButton);
            }
            reconstructFormatting();
            insertHtmlElement(tag);
            framesetOk_ = false;
            return false;
        case TagId::kA: {
            // An earlier a that is still in the formatting list, back to the last marker, is ended
            // before the new one: <a>1<a>2 gives two siblings, not a link within a link.
            const ptrdiff_t index = formattingAfterMarker(TagId::kA);
            if (index >= 0) {
                DomNodeRecord *node = formatting_[static_cast<size_t>(index)].node;
                if (!adoptionAgency(tag)) {
                    inBodyOtherEndTag(tag);
                }
                // The adoption agency may have removed the old element already, or shifted the
                // entries. Both lists are therefore searched again by node instead of reusing
                // index.
                const ptrdiff_t stillListed = formattingIndexOf(node);
                if (stillListed >= 0) {
                    removeFormattingAt(static_cast<size_t>(stillListed));
                }
                const ptrdiff_t stillOpen = open_.indexOf(node);
                if (stillOpen >= 0) {
                    open_.removeAt(static_cast<size_t>(stillOpen));
                }
            }
            // Comes after the old a has left the formatting list, otherwise it would be reopened
            // around the new one.
            reconstructFormatting();
            if (const OpenElement *element = insertHtmlElement(tag)) {
                pushFormatting(element->node, id);
            }
            return false;
        }
        case TagId::kNobr:
            // Reconstruction comes before the scope test because it can itself reopen a nobr, and
            // once more after the closing, which may have ended other formatting elements.
            reconstructFormatting();
            if (open_.hasInScope(TagId::kNobr, Scope::kDefault)) {
                if (!adoptionAgency(tag)) {
                    inBodyOtherEndTag(tag);
                }
                reconstructFormatting();
            }
            if (const OpenElement *element = insertHtmlElement(tag)) {
                pushFormatting(element->node, id);
            }
            return false;
        case TagId::kApplet:
        case TagId::kMarquee:
        case TagId::kObject:
            reconstructFormatting();
            insertHtmlElement(tag);
            // Keeps formatting from outside out of this element; its end tag clears the list back
            // to the marker.
            insertMarker();
            framesetOk_ = false;
            return false;
        case TagId::kTable:
            // In quirks mode <p><table> leaves the table inside the paragraph; otherwise the
            // paragraph is closed and the table follows it.
            if (quirks_ != QuirksMode::kQuirks) {
                closeParagraphInButtonScope();
            }
            insertHtmlElement(tag);
            framesetOk_ = false;
            mode_ = InsertionMode::kInTable;
            return false;
        case TagId::kArea:
        case TagId::kBr:
        case TagId::kEmbed:
        case TagId::kImg:
        case TagId::kKeygen:
        case TagId::kWbr:
            reconstructFormatting();
            insertHtmlElementAndPop(tag);
            framesetOk_ = false;
            return false;
        case TagId::kInput:
            // The fragment's context select is not on the open stack, so it has to be tested
            // separately from the scope check below.
            if (fragment_ && context_.is(TagId::kSelect)) {
                return false;
            }
            // An input cannot live in a select, so it closes the select and is inserted after it.
            if (open_.hasInScope(TagId::kSelect, Scope::kDefault)) {
                popUntilHtml(TagId::kSelect);
            }
            reconstructFormatting();
            insertHtmlElementAndPop(tag);
            // A hidden input shows nothing and so does not prevent a later frameset.
            if (!isHiddenInput(tag)) {
                framesetOk_ = false;
            }
            return false;
        case TagId::kParam:
        case TagId::kSource:
        case TagId::kTrack:
            insertHtmlElementAndPop(tag);
            return false;
        case TagId::kHr:
            closeParagraphInButtonScope();
            // Closes an open option or optgroup, so the separator becomes a child of the select
            // itself.
            if (open_.hasInScope(TagId::kSelect, Scope::kDefault)) {
                generateImpliedEndTags();
            }
            insertHtmlElementAndPop(tag);
            framesetOk_ = false;
            return false;
        case TagId::kImage:
            // Rewrites the token to img and asks for it to be processed again; the mode is
            // unchanged, so the second pass takes the img case.
            tag.id = TagId::kImg;
            tag.name = kTagNames[static_cast<size_t>(TagId::kImg)];
            return true;
        case TagId::kTextarea:
            insertHtmlElement(tag);
            // The steps of startRawText() are spelled out here because a textarea also drops a
            // leading linefeed. originalMode_ must again be saved before mode_ changes.
            ignoreLinefeed_ = true;
            switchTokenizer(TokenizerState::kRcdata);
            originalMode_ = mode_;
            framesetOk_ = false;
            mode_ = InsertionMode::kText;
            return false;
        case TagId::kXmp:
            closeParagraphInButtonScope();
            reconstructFormatting();
            framesetOk_ = false;
            startRawText(tag, TokenizerState::kRawtext);
            return false;
        case TagId::kIframe:
            framesetOk_ = false;
            startRawText(tag, TokenizerState::kRawtext);
            return false;
        case TagId::kNoembed:
            startRawText(tag, TokenizerState::kRawtext);
            return false;
        case TagId::kNoscript:
            if (scripting_) {
                startRawText(tag, TokenizerState::kRawtext);
                return false;
            }
            break;
        case TagId::kSelect:
            if (fragment_ && context_.is(TagId::kSelect)) {
                return false;
            }
            // A select start tag inside a select acts as its end tag: the open one is closed and
            // no new element is made.
            if (open_.hasInScope(TagId::kSelect, Scope::kDefault)) {
                popUntilHtml(TagId::kSelect);
                return false;
            }
            reconstructFormatting();
            insertHtmlElement(tag);
            framesetOk_ = false;
            return false;
        case TagId::kOption:
            if (open_.hasInScope(TagId::kSelect, Scope::kDefault)) {
                // Naming optgroup as the exception closes an open option but keeps its group, so
                // <optgroup><option>a<option>b leaves both options in the group.
                generateImpliedEndTags(TagId::kOptgroup);
            } else if (current().is(TagId::kOption)) {
                popCurrent();
            }
            reconstructFormatting();
            insertHtmlElement(tag);
            return false;
        case TagId::kOptgroup:
            if (open_.hasInScope(TagId::kSelect, Scope::kDefault)) {
                // Without an exception both the open option and its optgroup are closed, so groups
                // become siblings.
                generateImpliedEndTags();
            } else if (current().is(TagId::kOption)) {
                popCurrent();
            }
            reconstructFormatting();
            insertHtmlElement(tag);
            return false;
        case TagId::kRb:
        case TagId::kRtc:
            if (open_.hasInScope(TagId::kRuby, Scope::kDefault)) {
                generateImpliedEndTags();
            }
            insertHtmlElement(tag);
            return false;
        case TagId::kRp:
        case TagId::kRt:
            if (open_.hasInScope(TagId::kRuby, Scope::kDefault)) {
                // An open rtc is spared, so that rp and rt can be its children, whereas rb and rtc
                // above close it.
                generateImpliedEndTags(TagId::kRtc);
            }
            insertHtmlElement(tag);
            return false;
        case TagId::kMath:
        case TagId::kSvg:
            reconstructFormatting();
            if (insertForeignElement(tag, id == TagId::kMath ? DOM_NAMESPACE_MATHML
                                                             : DOM_NAMESPACE_SVG) != nullptr &&
                tag.selfClosing) {
                popCurrent();
            }
            return false;
        // Table parts, frames and a second head have no meaning in the body; the tag is dropped
        // while its content is still parsed.
        case TagId::kCaption:
        case TagId::kCol:
        case TagId::kColgroup:
        case TagId::kFrame:
        case TagId::kHead:
        case TagId::kTbody:
        case TagId::kTd:
        case TagId::kTfoot:
        case TagId::kTh:
        case TagId::kThead:
        case TagId::kTr:
            return false;
        case TagId::kSelectedcontent:
            sawSelectedContent_ = true;
            selectState_.select = nullptr; // a select met before may hold it now
            break;
        default:
            break;
    }
    reconstructFormatting();
    insertHtmlElement(tag);
    return false;
}

bool TreeBuilder::inBodyEndTag(Token &token) {
    TagToken &tag = *token.tag;
    const TagId id = tag.id;
    if (inSet(id, kBlockEndTag)) {
        // Without a matching open element in scope the end tag is dropped, which stops it from
        // closing elements beyond a scope boundary such as a table cell.
        if (!open_.hasInScope(id, Scope::kDefault)) {
            return false;
        }
        generateImpliedEndTags();
        popUntilHtml(id);
        return false;
    }
    if (inSet(id, kFormatting)) {
        // A false result means the adoption agency left the tag to the generic handling.
        if (!adoptionAgency(tag)) {
            inBodyOtherEndTag(tag);
        }
        return false;
    }
    switch (id) {
        case TagId::kTemplate:
            return inHead(token);
        case TagId::kBody:
            if (!open_.hasInScope(TagId::kBody, Scope::kDefault)) {
                return false;
            }
            // The body stays on the open stack; only the mode changes, and </html> below is handed
            // on to that mode as well.
            mode_ = InsertionMode::kAfterBody;
            return false;
        case TagId::kHtml:
            if (!open_.hasInScope(TagId::kBody, Scope::kDefault)) {
                return false;
            }
            mode_ = InsertionMode::kAfterBody;
            return true;
        case TagId::kForm:
            if (!open_.holds(TagId::kTemplate)) {
                DomNodeRecord *node = form_;
                // Cleared before the scope check, so a new form can be opened even if this end tag
                // turns out to have no effect.
                form_ = nullptr;
                if (node == nullptr || !open_.hasNodeInScope(node, Scope::kDefault)) {
                    return false;
                }
                generateImpliedEndTags();
                // The form is taken out of the stack by position, without popping what is above
                // it: after <form><div></form> the div is still open. In a template the form is
                // popped together with its contents instead.
                const ptrdiff_t index = open_.indexOf(node);
                if (index >= 0) {
                    open_.removeAt(static_cast<size_t>(index));
                }
                return false;
            }
            if (!open_.hasInScope(TagId::kForm, Scope::kDefault)) {
                return false;
            }
            generateImpliedEndTags();
            popUntilHtml(TagId::kForm);
            return false;
        case TagId::kP:
            // A </p> with no open paragraph creates an empty one, which closePElement() then
            // closes.
            if (!open_.hasInScope(TagId::kP, Scope::kButton)) {
                const TagToken p = syntheticTag(TagId::kP);
                insertHtmlElement(p);
            }
            closePElement();
            return false;
        case TagId::kLi:
            // The list item scope ends at a surrounding list, so </li> in a nested list does not
            // close the item outside it.
            if (!open_.hasInScope(TagId::kLi, Scope::kListItem)) {
                return false;
            }
            generateImpliedEndTags(TagId::kLi);
            popUntilHtml(TagId::kLi);
            return false;
        case TagId::kDd:
        case TagId::kDt:
            if (!open_.hasInScope(id, Scope::kDefault)) {
                return false;
            }
            generateImpliedEndTags(id);
            popUntilHtml(id);
            return false;
        case TagId::kH1:
        case TagId::kH2:
        case TagId::kH3:
        case TagId::kH4:
        case TagId::kH5:
        case TagId::kH6:
            // Any heading end tag closes whichever heading is open, so <h1>a</h2> ends the h1.
            if (!open_.hasAnyInScope(kHeading, Scope::kDefault)) {
                return false;
            }
            generateImpliedEndTags();
            popUntilHtmlOneOf(kHeading);
            return false;
        case TagId::kApplet:
        case TagId::kMarquee:
        case TagId::kObject:
            if (!open_.hasInScope(id, Scope::kDefault)) {
                return false;
            }
            generateImpliedEndTags();
            popUntilHtml(id);
            clearFormattingToLastMarker();
            return false;
        case TagId::kBr: {
            // </br> is treated as <br>. A fresh tag is built, so attributes of the end tag do not
            // reach the element.
            TagToken br = syntheticTag(TagId::kBr);
            reconstructFormatting();
            insertHtmlElementAndPop(br);
            framesetOk_ = false;
            return false;
        }
        case TagId::kSelect:
            if (!open_.hasInScope(TagId::kSelect, Scope::kDefault)) {
                return false;
            }
            popUntilHtml(TagId::kSelect);
            return false;
        default:
            break;
    }
    inBodyOtherEndTag(tag);
    return false;
}

// The result tells whether an element was closed and is not a request to process the token again,
// so inBodyEndTag() ignores it and returns false.
bool TreeBuilder::inBodyOtherEndTag(const TagToken &tag) {
    const ptrdiff_t index = open_.closableByEndTag(tag.id, tag.name);
    if (index < 0) {
        return false;
    }
    generateImpliedEndTags(tag.id);
    // Pops down to and including the match: for </span> with html, body, span, i open, index is 2,
    // so i and span go and two elements remain.
    while (open_.size() > static_cast<size_t>(index)) {
        popCurrent();
    }
    return true;
}

} // namespace torv::html5
