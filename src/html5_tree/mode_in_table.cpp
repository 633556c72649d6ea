// The table insertion modes: in table, in table text, in caption, in column group, in table
// body, in row and in cell.
#include "mode_tokens.h"
#include "tree_builder.h"

namespace torv::html5 {

// Handles the tokens met inside a table, moving between levels by popping the open-element stack
// and changing mode_. A handler returns false when the token is used up or ignored, and true when
// it must be handled again under the mode now set. A tag that belongs further out closes the
// current cell, row or section and returns true, so the next handler out goes on with it. What
// inRow and inTableBody don't know falls to inTable, and from there to inBody with
// fosterParenting_ set. Text directly in table structure is gathered in tableText_ first, because
// its placement depends on the whole run.
void TreeBuilder::clearStackBackToTableContext() {
    // A template or html element stops the popping as well, since inTemplate can select this mode
    // with no table open inside the template. The emptiness test comes first because current()
    // needs an entry.
    while (!open_.empty() && !current().is(TagId::kTable) && !current().is(TagId::kTemplate) &&
           !current().is(TagId::kHtml)) {
        popCurrent();
    }
}

// Leaves the innermost table section on top, so a caller that has checked the scope can remove
// that section with a single popCurrent().
void TreeBuilder::clearStackBackToTableBodyContext() {
    while (!open_.empty() && !current().inHtmlSet(kTableSection) &&
           !current().is(TagId::kTemplate) && !current().is(TagId::kHtml)) {
        popCurrent();
    }
}

// Does the same for rows. Inside a template without a tr it stops at the template, and a cell
// inserted next goes straight into the template's contents.
void TreeBuilder::clearStackBackToTableRowContext() {
    while (!open_.empty() && !current().is(TagId::kTr) && !current().is(TagId::kTemplate) &&
           !current().is(TagId::kHtml)) {
        popCurrent();
    }
}

bool TreeBuilder::inTableAnythingElse(Token &token) {
    // While the flag is set, appropriateLocation() places a node before the table if the current
    // element is a table, section or row. For a b tag directly in a table, the b lands before the
    // table; text that then goes into the b is placed normally. The flag must be cleared
    // afterwards, or rows and cells would be moved out too.
    fosterParenting_ = true;
    const bool reprocess = inBody(token);
    fosterParenting_ = false;
    return reprocess;
}

bool TreeBuilder::inTable(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters: {
            const OpenElement &node = current();
            // Text is gathered only when the current element is table structure. Inside something
            // else, such as a foster-parented b, it goes directly to inBody.
            if (node.is(TagId::kTable) || node.inHtmlSet(kTableSection) ||
                node.is(TagId::kTemplate) || node.is(TagId::kTr)) {
                tableText_.clear();
                tableTextHasNonSpace_ = false;
                // inRow and inTableBody also arrive here through inTable, so the mode to return to
                // may be theirs. It has to be saved before mode_ is overwritten; returning true
                // then hands this same token to inTableText.
                originalMode_ = mode_;
                mode_ = InsertionMode::kInTableText;
                return true;
            }
            return inTableAnythingElse(token);
        }
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kEndOfFile:
            return inBody(token);
        case TokenKind::kStartTag:
            switch (token.tag->id) {
                case TagId::kCaption:
                    clearStackBackToTableContext();
                    // The marker separates formatting opened in the caption from formatting
                    // outside it; inCaption clears back to it when the caption closes.
                    insertMarker();
                    insertHtmlElement(*token.tag);
                    mode_ = InsertionMode::kInCaption;
                    return false;
                case TagId::kColgroup:
                    clearStackBackToTableContext();
                    insertHtmlElement(*token.tag);
                    mode_ = InsertionMode::kInColumnGroup;
                    return false;
                case TagId::kCol: {
                    clearStackBackToTableContext();
                    // A col needs a colgroup around it, so one is made up and the col is handled
                    // again by inColumnGroup, which inserts it.
                    const TagToken colgroup = syntheticTag(TagId::kColgroup);
                    insertHtmlElement(colgroup);
                    mode_ = InsertionMode::kInColumnGroup;
                    return true;
                }
                case TagId::kTbody:
                case TagId::kTfoot:
                case TagId::kThead:
                    clearStackBackToTableContext();
                    insertHtmlElement(*token.tag);
                    mode_ = InsertionMode::kInTableBody;
                    return false;
                case TagId::kTd:
                case TagId::kTh:
                case TagId::kTr: {
                    clearStackBackToTableContext();
                    // Missing levels are added one per pass. A td directly in a table gets a tbody
                    // here, a tr in inTableBody, and is itself inserted by inRow on the third
                    // pass.
                    const TagToken tbody = syntheticTag(TagId::kTbody);
                    insertHtmlElement(tbody);
                    mode_ = InsertionMode::kInTableBody;
                    return true;
                }
                case TagId::kTable:
                    if (!open_.hasInScope(TagId::kTable, Scope::kTable)) {
                        return false;
                    }
                    // A table tag directly inside a table ends the open one. The new tag is then
                    // handled again in whatever mode fits the remaining stack, so the tables
                    // become neighbours rather than nested.
                    popUntilHtml(TagId::kTable);
                    resetInsertionMode();
                    return true;
                case TagId::kStyle:
                case TagId::kScript:
                case TagId::kTemplate:
                    // Called without the foster parenting flag, so these elements stay inside the
                    // table.
                    return inHead(token);
                case TagId::kInput:
                    // A hidden input shows nothing and may stay in the table; other inputs are
                    // moved before it.
                    if (!isHiddenInput(*token.tag)) {
                        return inTableAnythingElse(token);
                    }
                    insertHtmlElementAndPop(*token.tag);
                    return false;
                case TagId::kForm:
                    if (open_.holds(TagId::kTemplate) || form_ != nullptr || contextIsForm_) {
                        return false;
                    }
                    if (const OpenElement *form = insertHtmlElement(*token.tag)) {
                        // The node is read before popCurrent() because form points to the stack
                        // entry. The form is popped at once, so later table content does not
                        // become its child, while form_ still makes a second form tag be ignored.
                        form_ = form->node;
                        popCurrent();
                    }
                    return false;
                default:
                    return inTableAnythingElse(token);
            }
        case TokenKind::kEndTag:
            switch (token.tag->id) {
                case TagId::kTable:
                    if (!open_.hasInScope(TagId::kTable, Scope::kTable)) {
                        return false;
                    }
                    popUntilHtml(TagId::kTable);
                    resetInsertionMode();
                    return false;
                case TagId::kBody:
                case TagId::kCaption:
                case TagId::kCol:
                case TagId::kColgroup:
                case TagId::kHtml:
                case TagId::kTbody:
                case TagId::kTd:
                case TagId::kTfoot:
                case TagId::kTh:
                case TagId::kThead:
                case TagId::kTr:
                    // These end tags match nothing that can be closed at this level; dropping them
                    // here keeps them from reaching inBody.
                    return false;
                case TagId::kTemplate:
                    return inHead(token);
                default:
                    return inTableAnythingElse(token);
            }
    }
    return false;
}

void TreeBuilder::flushTableText() {
    // The view points into tableText_, so the buffer may be cleared only after the insertion.
    const std::string_view pending(tableText_.data(), tableText_.size());
    if (tableTextHasNonSpace_) {
        fosterParenting_ = true;
        // Runs under the flag as well, so formatting elements opened again for this text are also
        // placed before the table. One visible character moves the whole run, its spaces included.
        reconstructFormatting();
        insertCharacters(pending);
        fosterParenting_ = false;
        framesetOk_ = false;
    } else {
        // Pure whitespace is inserted with foster parenting off and so stays in the table where it
        // was found.
        insertCharacters(pending);
    }
    tableText_.clear();
    tableTextHasNonSpace_ = false;
}

bool TreeBuilder::inTableText(Token &token) {
    if (token.kind == TokenKind::kCharacters) {
        // A token that begins with a null character is dropped whole. The text must hold at least
        // one character.
        if (token.text[0] == '\0') {
            return false;
        }
        // The count equals the size only if the whole token is whitespace: "  x" gives 2 of 3 and
        // sets the flag. The flag then holds for later tokens of the run until the flush.
        if (leadingWhitespace(token.text) != token.text.size()) {
            tableTextHasNonSpace_ = true;
        }
        if (!tableText_.append(token.text.data(), token.text.size())) {
            markFailed();
        }
        return false;
    }
    // The first token of another kind ends the run. The text goes into the tree before that token
    // is handled again, which keeps document order.
    flushTableText();
    mode_ = originalMode_;
    return true;
}

bool TreeBuilder::inCaption(Token &token) {
    // The caption's own end tag is used up by closing it, while the tags in closesCaption also
    // close it but still have to be handled by inTable. The return value below keeps the two
    // apart.
    const bool endCaption = token.isEnd(TagId::kCaption);
    const bool closesCaption =
        startIsOneOf(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody,
                             TagId::kTd, TagId::kTfoot, TagId::kTh, TagId::kThead, TagId::kTr}) ||
        token.isEnd(TagId::kTable);
    if (endCaption || closesCaption) {
        if (!open_.hasInScope(TagId::kCaption, Scope::kTable)) {
            return false;
        }
        // Elements whose end tags may be left out are closed first, then the rest up to and
        // including the caption. Clearing to the marker undoes the insertMarker() made when the
        // caption was opened.
        generateImpliedEndTags();
        popUntilHtml(TagId::kCaption);
        clearFormattingToLastMarker();
        mode_ = InsertionMode::kInTable;
        return closesCaption;
    }
    if (endIsOneOf(token, {TagId::kBody, TagId::kCol, TagId::kColgroup, TagId::kHtml, TagId::kTbody,
                           TagId::kTd, TagId::kTfoot, TagId::kTh, TagId::kThead, TagId::kTr})) {
        return false;
    }
    return inBody(token);
}

bool TreeBuilder::inColumnGroup(Token &token) {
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
                case TagId::kCol:
                    // A col has no content, so it is popped at once and the colgroup stays
                    // current.
                    insertHtmlElementAndPop(*token.tag);
                    return false;
                case TagId::kTemplate:
                    return inHead(token);
                default:
                    break;
            }
            break;
        case TokenKind::kEndTag:
            switch (token.tag->id) {
                case TagId::kColgroup:
                    // The current element can be a template instead, when inTemplate chose this
                    // mode for a col. There is then no colgroup to close.
                    if (!current().is(TagId::kColgroup)) {
                        return false;
                    }
                    popCurrent();
                    mode_ = InsertionMode::kInTable;
                    return false;
                case TagId::kCol:
                    return false;
                case TagId::kTemplate:
                    return inHead(token);
                default:
                    break;
            }
            break;
        case TokenKind::kEndOfFile:
            return inBody(token);
    }
    // Reached by whatever the switch did not settle. With a colgroup open, it is closed and the
    // token goes to inTable; without one, the token is ignored.
    if (!current().is(TagId::kColgroup)) {
        // Characters are ignored one by one: whitespace after them is still inserted.
        if (token.kind == TokenKind::kCharacters) {
            // For "x y" the x is skipped and " y" is handled again: the space is inserted, then
            // the y is skipped and nothing remains. Leading whitespace is already gone here, so a
            // pass removes at least one character and the repetition ends.
            size_t ignored = 0;
            while (ignored < token.text.size() && !isAsciiWhitespace(token.text[ignored])) {
                ++ignored;
            }
            token.text.remove_prefix(ignored);
            return !token.text.empty();
        }
        return false;
    }
    popCurrent();
    mode_ = InsertionMode::kInTable;
    return true;
}

bool TreeBuilder::inTableBody(Token &token) {
    if (token.isStart(TagId::kTr)) {
        clearStackBackToTableBodyContext();
        insertHtmlElement(*token.tag);
        mode_ = InsertionMode::kInRow;
        return false;
    }
    if (startIsOneOf(token, {TagId::kTh, TagId::kTd})) {
        clearStackBackToTableBodyContext();
        // A cell without a row gets a made-up tr, and inRow then inserts the cell itself.
        const TagToken tr = syntheticTag(TagId::kTr);
        insertHtmlElement(tr);
        mode_ = InsertionMode::kInRow;
        return true;
    }
    if (endIsOneOf(token, {TagId::kTbody, TagId::kTfoot, TagId::kThead})) {
        // Tests the section named by the tag, so a thead end tag inside a tbody is ignored instead
        // of closing the tbody.
        if (!open_.hasInScope(token.tag->id, Scope::kTable)) {
            return false;
        }
        clearStackBackToTableBodyContext();
        popCurrent();
        mode_ = InsertionMode::kInTable;
        return false;
    }
    if (startIsOneOf(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody,
                             TagId::kTfoot, TagId::kThead}) ||
        token.isEnd(TagId::kTable)) {
        // Without an open section, as in a template, the popCurrent() below would remove the wrong
        // element.
        if (!open_.hasAnyInScope(kTableSection, Scope::kTable)) {
            return false;
        }
        clearStackBackToTableBodyContext();
        popCurrent();
        mode_ = InsertionMode::kInTable;
        // A table end tag met in a row takes three passes: inRow closes the row, this closes the
        // section, and inTable closes the table.
        return true;
    }
    if (endIsOneOf(token, {TagId::kBody, TagId::kCaption, TagId::kCol, TagId::kColgroup,
                           TagId::kHtml, TagId::kTd, TagId::kTh, TagId::kTr})) {
        return false;
    }
    return inTable(token);
}

bool TreeBuilder::inRow(Token &token) {
    if (startIsOneOf(token, {TagId::kTh, TagId::kTd})) {
        clearStackBackToTableRowContext();
        insertHtmlElement(*token.tag);
        mode_ = InsertionMode::kInCell;
        // Formatting opened in the cell is cleared back to this marker when the cell closes, so it
        // does not carry over to the next cell.
        insertMarker();
        return false;
    }
    if (token.isEnd(TagId::kTr)) {
        if (!open_.hasInScope(TagId::kTr, Scope::kTable)) {
            return false;
        }
        clearStackBackToTableRowContext();
        popCurrent();
        mode_ = InsertionMode::kInTableBody;
        return false;
    }
    if (startIsOneOf(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody,
                             TagId::kTfoot, TagId::kThead, TagId::kTr}) ||
        token.isEnd(TagId::kTable)) {
        // A tr that is not in scope means popCurrent() would take something other than a row.
        if (!open_.hasInScope(TagId::kTr, Scope::kTable)) {
            return false;
        }
        clearStackBackToTableRowContext();
        popCurrent();
        mode_ = InsertionMode::kInTableBody;
        return true;
    }
    if (endIsOneOf(token, {TagId::kTbody, TagId::kTfoot, TagId::kThead})) {
        // Both must be in scope. Otherwise an end tag for a section that isn't open would still
        // close the row.
        if (!open_.hasInScope(token.tag->id, Scope::kTable) ||
            !open_.hasInScope(TagId::kTr, Scope::kTable)) {
            return false;
        }
        clearStackBackToTableRowContext();
        popCurrent();
        mode_ = InsertionMode::kInTableBody;
        return true;
    }
    if (endIsOneOf(token, {TagId::kBody, TagId::kCaption, TagId::kCol, TagId::kColgroup,
                           TagId::kHtml, TagId::kTd, TagId::kTh})) {
        return false;
    }
    return inTable(token);
}

// Closes whichever cell is open, for callers that don't know if it is a td or a th. The loop pops
// up to and including the first of either.
void TreeBuilder::closeCell() {
    generateImpliedEndTags();
    while (!open_.empty()) {
        const bool cell = current().is(TagId::kTd) || current().is(TagId::kTh);
        popCurrent();
        if (cell) {
            break;
        }
    }
    clearFormattingToLastMarker();
    mode_ = InsertionMode::kInRow;
}

bool TreeBuilder::inCell(Token &token) {
    if (endIsOneOf(token, {TagId::kTd, TagId::kTh})) {
        const TagId id = token.tag->id;
        // A th end tag inside a td finds no th in this table's scope and is ignored, leaving the
        // td open.
        if (!open_.hasInScope(id, Scope::kTable)) {
            return false;
        }
        generateImpliedEndTags();
        popUntilHtml(id);
        clearFormattingToLastMarker();
        mode_ = InsertionMode::kInRow;
        return false;
    }
    if (startIsOneOf(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody,
                             TagId::kTd, TagId::kTfoot, TagId::kTh, TagId::kThead, TagId::kTr})) {
        if (!open_.hasInScope(TagId::kTd, Scope::kTable) &&
            !open_.hasInScope(TagId::kTh, Scope::kTable)) {
            return false;
        }
        // With the cell closed, the tag is handled again by inRow. A second td therefore becomes
        // the neighbour of the first, not its child.
        closeCell();
        return true;
    }
    if (endIsOneOf(token,
                   {TagId::kBody, TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kHtml})) {
        return false;
    }
    if (endIsOneOf(token,
                   {TagId::kTable, TagId::kTbody, TagId::kTfoot, TagId::kThead, TagId::kTr})) {
        // The element named by the tag must be open in this table; a tfoot end tag inside a tbody
        // leaves the cell as it is.
        if (!open_.hasInScope(token.tag->id, Scope::kTable)) {
            return false;
        }
        closeCell();
        return true;
    }
    return inBody(token);
}

} // namespace torv::html5
