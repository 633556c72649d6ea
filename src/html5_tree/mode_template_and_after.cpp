// The in template insertion mode and the modes after the body: after body, in frameset, after
// frameset, after after body and after after frameset.
#include "tree_builder.h"

namespace torv::html5 {
namespace {

// Inserts only the whitespace of the run, as the frameset modes do.
template <typename Insert>
void forEachWhitespaceRun(std::string_view text, Insert insert) {
    // Start skips to the next whitespace and end runs to its finish. For "a b  c", insert gets one
    // space, then two, and the letters are dropped.
    size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && !isAsciiWhitespace(text[start])) {
            ++start;
        }
        size_t end = start;
        while (end < text.size() && isAsciiWhitespace(text[end])) {
            ++end;
        }
        // When the text ends in other characters, both positions reach its end, and no empty run
        // is passed on.
        if (end > start) {
            insert(text.substr(start, end - start));
        }
        start = end;
    }
}

} // namespace

// Gives the whitespace at the front to inBody without changing mode_, and returns true when
// nothing of the token is left. With "  x" the two spaces are inserted, the token shrinks to "x"
// and the result is false, so the caller still has to deal with the x.
bool TreeBuilder::leadingWhitespaceInBody(Token &token) {
    const size_t spaces = leadingWhitespace(token.text);
    if (spaces > 0) {
        Token whitespace{TokenKind::kCharacters, nullptr, token.text.substr(0, spaces), nullptr};
        inBody(whitespace);
        token.text.remove_prefix(spaces);
    }
    return token.text.empty();
}

bool TreeBuilder::inTemplate(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
        case TokenKind::kComment:
        case TokenKind::kDoctype:
            return inBody(token);
        case TokenKind::kStartTag: {
            // The first telling start tag decides which kind of content the template holds; tags
            // not listed below leave this at in body.
            InsertionMode next = InsertionMode::kInBody;
            switch (token.tag->id) {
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
                case TagId::kCaption:
                case TagId::kColgroup:
                case TagId::kTbody:
                case TagId::kTfoot:
                case TagId::kThead:
                    next = InsertionMode::kInTable;
                    break;
                case TagId::kCol:
                    next = InsertionMode::kInColumnGroup;
                    break;
                case TagId::kTr:
                    next = InsertionMode::kInTableBody;
                    break;
                case TagId::kTd:
                case TagId::kTh:
                    next = InsertionMode::kInRow;
                    break;
                default:
                    break;
            }
            // The top entry is replaced, not added to, which keeps one mode per open template. For
            // a td the mode becomes in row, and inRow then puts the cell directly into the
            // template, with no table or tr around it.
            popTemplateMode();
            pushTemplateMode(next);
            mode_ = next;
            return true;
        }
        case TokenKind::kEndTag:
            if (token.tag->id == TagId::kTemplate) {
                return inHead(token);
            }
            // Other end tags have nothing to close at this level and are ignored.
            return false;
        case TokenKind::kEndOfFile:
            // With no template on the stack there is nothing left to unwind, and the end of the
            // file is used up here.
            if (!open_.holds(TagId::kTemplate)) {
                return false;
            }
            popUntilHtml(TagId::kTemplate);
            clearFormattingToLastMarker();
            // The closed template's mode has to go before resetInsertionMode(), which would
            // otherwise choose the mode of a template that is no longer open. Returning true
            // repeats the end of file, so nested templates are closed one per pass.
            popTemplateMode();
            resetInsertionMode();
            return true;
    }
    return false;
}

bool TreeBuilder::afterBody(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            if (leadingWhitespaceInBody(token)) {
                return false;
            }
            break;
        case TokenKind::kComment:
            if (!open_.empty()) {
                // The place is given explicitly: the comment becomes a child of the root element,
                // after the body, not of the element that is current.
                insertComment(token.text, InsertionLocation{open_[0].node, nullptr});
            }
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kStartTag:
            if (token.tag->id == TagId::kHtml) {
                return inBody(token);
            }
            break;
        case TokenKind::kEndTag:
            if (token.tag->id == TagId::kHtml) {
                // When parsing a fragment, the html end tag is ignored and the mode stays as it
                // is.
                if (!fragment_) {
                    mode_ = InsertionMode::kAfterAfterBody;
                }
                return false;
            }
            break;
        case TokenKind::kEndOfFile:
            return false;
    }
    // Other content after the body's end tag resumes the body: the mode goes back and the token is
    // handled again there.
    mode_ = InsertionMode::kInBody;
    return true;
}

bool TreeBuilder::inFrameset(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            // Text other than whitespace is dropped here, wherever it stands in the run.
            forEachWhitespaceRun(token.text,
                                 [this](std::string_view run) { insertCharacters(run); });
            return false;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kStartTag:
            switch (token.tag->id) {
                case TagId::kHtml:
                    return inBody(token);
                case TagId::kFrameset:
                    insertHtmlElement(*token.tag);
                    return false;
                case TagId::kFrame:
                    insertHtmlElementAndPop(*token.tag);
                    return false;
                case TagId::kNoframes:
                    return inHead(token);
                default:
                    return false;
            }
        case TokenKind::kEndTag:
            if (token.tag->id == TagId::kFrameset) {
                // With just the root on the stack there is no frameset to close, and popping would
                // remove the root itself.
                if (open_.size() <= 1) {
                    return false;
                }
                popCurrent();
                // The mode changes only when the outermost frameset closes. With two nested, the
                // first end tag leaves the outer one current and the mode unchanged; the second
                // uncovers the root and moves on.
                if (!fragment_ && !current().is(TagId::kFrameset)) {
                    mode_ = InsertionMode::kAfterFrameset;
                }
            }
            return false;
        default:
            return false;
    }
}

bool TreeBuilder::afterFrameset(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            // Unlike afterBody, this mode has no way back to the body: stray text and tags are
            // dropped and the mode is kept.
            forEachWhitespaceRun(token.text,
                                 [this](std::string_view run) { insertCharacters(run); });
            return false;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kStartTag:
            if (token.tag->id == TagId::kHtml) {
                return inBody(token);
            }
            if (token.tag->id == TagId::kNoframes) {
                return inHead(token);
            }
            return false;
        case TokenKind::kEndTag:
            if (token.tag->id == TagId::kHtml) {
                mode_ = InsertionMode::kAfterAfterFrameset;
            }
            return false;
        default:
            return false;
    }
}

bool TreeBuilder::afterAfterBody(Token &token) {
    switch (token.kind) {
        case TokenKind::kComment:
            // The html element is closed by now, so the comment is attached to the document, as a
            // sibling of that element.
            insertComment(token.text, InsertionLocation{document_, nullptr});
            return false;
        case TokenKind::kDoctype:
            return inBody(token);
        case TokenKind::kCharacters:
            // Whitespace alone doesn't reopen the body; if other characters follow it, they remain
            // in the token and do.
            if (leadingWhitespaceInBody(token)) {
                return false;
            }
            break;
        case TokenKind::kStartTag:
            if (token.tag->id == TagId::kHtml) {
                return inBody(token);
            }
            break;
        case TokenKind::kEndOfFile:
            return false;
        // End tags come here and, like other stray content, are handled again in body.
        default:
            break;
    }
    mode_ = InsertionMode::kInBody;
    return true;
}

bool TreeBuilder::afterAfterFrameset(Token &token) {
    switch (token.kind) {
        case TokenKind::kComment:
            insertComment(token.text, InsertionLocation{document_, nullptr});
            return false;
        case TokenKind::kDoctype:
            return inBody(token);
        case TokenKind::kCharacters: {
            // One token serves all runs: its text is set anew before each inBody() call, so what
            // inBody does to the text doesn't affect the next run.
            Token whitespace{TokenKind::kCharacters, nullptr, {}, nullptr};
            forEachWhitespaceRun(token.text, [this, &whitespace](std::string_view run) {
                whitespace.text = run;
                // Goes through inBody instead of insertCharacters(), so whitespace gets the
                // treatment it has in the body. The result is not needed, as the run is finished
                // with this call.
                inBody(whitespace);
            });
            return false;
        }
        case TokenKind::kStartTag:
            if (token.tag->id == TagId::kHtml) {
                return inBody(token);
            }
            if (token.tag->id == TagId::kNoframes) {
                return inHead(token);
            }
            return false;
        default:
            return false;
    }
}

} // namespace torv::html5
