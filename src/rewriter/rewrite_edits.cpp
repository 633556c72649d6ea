// What handlers read and change: the element at its start tag, its end tag, a text chunk, a
// comment, the DOCTYPE, the end of the document.
#include "../dom/markup_references.h"
#include "../html5_tree/ascii_case.h"
#include "blank_text.h"
#include "foreign_names.h"
#include "rewriter.h"

#include <cstring>
#include <torv/dom.h>

namespace torv::rewriter {

namespace {

// A name the tokenizer could read back as one: not empty, no blank, quote, "/", "=", ">" or
// NUL in it.
bool isValidName(const char *name, bool attribute) {
    // Null and empty names are refused here, so setAttribute and storeName need no check of their
    // own.
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    for (const char *c = name; *c != '\0'; ++c) {
        switch (*c) {
            case ' ':
            case '\t':
            case '\n':
            case '\f':
            case '\r':
            case '/':
            case '>':
            case '"':
            case '\'':
                return false;
            // In an attribute name "=" would end the name and begin the value. In a tag name the
            // tokenizer takes it as an ordinary character.
            case '=':
                if (attribute) {
                    return false;
                }
                break;
            // Refused in element names only: the tokenizer keeps a "<" inside an attribute name,
            // though as a parse error.
            case '<':
                if (!attribute) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// Only the asked name is lowered, so lowerName has to be lowercase already, as appendLowered
// leaves it. The bounds check stops an asked name that is too long, and the last comparison
// refuses one that is too short: "hre" does not match "href".
bool sameName(std::string_view lowerName, const char *asked) {
    size_t i = 0;
    for (; asked[i] != '\0'; ++i) {
        if (i >= lowerName.size() || lowerName[i] != html5::lowerAscii(asked[i])) {
            return false;
        }
    }
    return i == lowerName.size();
}

} // namespace

// ----- the element -----

std::string_view Rewriter::elementName() const {
    // The element at hand is the top frame. A name from setElementName wins; the frame holds its
    // offset and length in inserts_, which stay right when that buffer grows.
    const Frame &frame = frames_[frames_.size() - 1];
    if (frame.renamed) {
        return {inserts_.data() + frame.newName.offset, frame.newName.length};
    }
    return nesting_.exactNameOf(*element_);
}

// The attributes move into attributes_ at the first change, names and values copied, in their
// order: an index found before stays the attribute's.
bool Rewriter::editAttributes() {
    // Once the copy exists this does nothing, so every change may call it first without losing
    // earlier edits.
    if (attributesEdited_) {
        return true;
    }
    // Room for all entries is made at once, which is why the push in the loop goes unchecked.
    if (!attributes_.reserve(tag_->attributeCount)) {
        outOfMemory();
        return false;
    }
    for (size_t i = 0; i < tag_->attributeCount; ++i) {
        const html5::Attribute &attribute = tag_->attributes[i];
        EditedAttribute edited{};
        // Taken before the append, as this is where the bytes will start. An offset holds when
        // edits_ grows; a pointer might not.
        edited.name.offset = static_cast<uint32_t>(edits_.size());
        edited.name.length = static_cast<uint32_t>(attribute.name.size());
        if (!edits_.append(attribute.name.data(), attribute.name.size())) {
            outOfMemory();
            return false;
        }
        edited.value.offset = static_cast<uint32_t>(edits_.size());
        edited.value.length = static_cast<uint32_t>(attribute.value.size());
        if (!edits_.append(attribute.value.data(), attribute.value.size())) {
            outOfMemory();
            return false;
        }
        // The place in the input is kept so that an unchanged attribute can still go out byte for
        // byte as written.
        edited.rawBegin = attribute.source.begin;
        edited.rawEnd = attribute.source.end;
        attributes_.push(edited);
    }
    // Set last: until every attribute is copied, readers go on using the tag's own list.
    attributesEdited_ = true;
    return true;
}

size_t Rewriter::attributeCount() {
    if (!attributesEdited_) {
        return tag_->attributeCount;
    }
    // Removed entries stay in attributes_ under a flag, so that indexes found earlier remain good,
    // and have to be skipped here.
    size_t count = 0;
    for (size_t i = 0; i < attributes_.size(); ++i) {
        count += attributes_[i].removed ? 0 : 1;
    }
    return count;
}

// The index in attributes_ (or the tag's list) of the index-th attribute still there.
size_t Rewriter::liveAttribute(size_t index) const {
    if (!attributesEdited_) {
        return index < tag_->attributeCount ? index : SIZE_MAX;
    }
    for (size_t i = 0; i < attributes_.size(); ++i) {
        // The short circuit lets index go down only for attributes still there. With three
        // attributes, the first removed, and index 1: entry 0 is skipped, entry 1 takes index to
        // 0, entry 2 matches, and 2 is returned.
        if (!attributes_[i].removed && index-- == 0) {
            return i;
        }
    }
    return SIZE_MAX;
}

// The outputs are written only on success. The views point into the tag's data or into edits_, so
// they are best used before the next edit, which may move that buffer.
bool Rewriter::attributeAt(size_t index, std::string_view &name, std::string_view &value) {
    const size_t at = liveAttribute(index);
    if (at == SIZE_MAX) {
        return false;
    }
    if (!attributesEdited_) {
        name = tag_->attributes[at].name;
        value = tag_->attributes[at].value;
    } else {
        const EditedAttribute &attribute = attributes_[at];
        name = {edits_.data() + attribute.name.offset, attribute.name.length};
        value = {edits_.data() + attribute.value.offset, attribute.value.length};
    }
    return true;
}

// The bytes of attribute `at` (an index of attributes_ or the tag's list) as the start tag will
// hold them: as written while unchanged, else name="value".
const char *Rewriter::attributeBytes(size_t at, size_t &length) {
    uint64_t begin;
    uint64_t end;
    if (!attributesEdited_) {
        begin = tag_->attributes[at].source.begin;
        end = tag_->attributes[at].source.end;
    } else if (!attributes_[at].changed) {
        begin = attributes_[at].rawBegin;
        end = attributes_[at].rawEnd;
    } else {
        const EditedAttribute &attribute = attributes_[at];
        rawScratch_.clear();
        bool appended = true;
        // Only the value was set, so the name's spelling comes from the input: HREF=a with the
        // value set to b goes out as HREF="b".
        if (attribute.keepsRawName) {
            // The name as the input wrote it, case and all.
            const char *tagBytes = nullptr;
            if (!contiguousInput(tag_->source.begin, tag_->source.end, tagBytes)) {
                return nullptr;
            }
            // rawBegin counts from the start of the input while tagBytes points at the tag's first
            // byte, so the tag's own offset is taken off.
            const char *name = tagBytes + (attribute.rawBegin - tag_->source.begin);
            size_t nameLength = 0;
            const size_t rawLength = static_cast<size_t>(attribute.rawEnd - attribute.rawBegin);
            // The name stops at "=", at a blank, or at the end of the raw bytes; the last is the
            // case of an attribute without a value, such as disabled.
            while (nameLength < rawLength && name[nameLength] != '=' &&
                   !isBlank(name[nameLength])) {
                ++nameLength;
            }
            appended = rawScratch_.append(name, nameLength);
        } else {
            appended =
                rawScratch_.append(edits_.data() + attribute.name.offset, attribute.name.length);
        }
        appended = appended && rawScratch_.append("=\"", 2);
        const char *value = edits_.data() + attribute.value.offset;
        // run marks the first byte not copied yet, so plain stretches go over in one append. For
        // the value a"b, at i = 1 the a is copied, then the reference, and run becomes 2.
        size_t run = 0;
        for (size_t i = 0; i < attribute.value.length && appended; ++i) {
            if (value[i] == '&' || value[i] == '"') {
                const std::string_view reference = dom::referenceFor(value[i]);
                appended = rawScratch_.append(value + run, i - run) &&
                           rawScratch_.append(reference.data(), reference.size());
                run = i + 1;
            }
        }
        // What follows the last reference, or the whole value when there was none, is still to be
        // copied.
        appended = appended && rawScratch_.append(value + run, attribute.value.length - run) &&
                   rawScratch_.append("\"", 1);
        // One flag gathers the result of every append, so a half-built attribute is never handed
        // out.
        if (!appended) {
            outOfMemory();
            return nullptr;
        }
        length = rawScratch_.size();
        return rawScratch_.data();
    }
    // Only unchanged attributes get here. For a tag at 100 with an attribute from 103 to 111, the
    // result is tagBytes + 3 with length 8.
    const char *tagBytes = nullptr;
    if (!contiguousInput(tag_->source.begin, tag_->source.end, tagBytes)) {
        return nullptr;
    }
    length = static_cast<size_t>(end - begin);
    return tagBytes + (begin - tag_->source.begin);
}

const char *Rewriter::attributeRaw(size_t index, size_t &length) {
    const size_t at = liveAttribute(index);
    if (at == SIZE_MAX) {
        return nullptr;
    }
    return attributeBytes(at, length);
}

// The index (in attributes_ once edited) of the attribute of that name, or SIZE_MAX.
size_t Rewriter::findAttributeIndex(const char *name) const {
    // An index found in the tag's list stays good after editAttributes, since the copy keeps the
    // order; removeAttribute and renameAttribute rely on that.
    if (!attributesEdited_) {
        for (size_t i = 0; i < tag_->attributeCount; ++i) {
            if (sameName(tag_->attributes[i].name, name)) {
                return i;
            }
        }
        return SIZE_MAX;
    }
    for (size_t i = 0; i < attributes_.size(); ++i) {
        const EditedAttribute &attribute = attributes_[i];
        if (!attribute.removed &&
            sameName({edits_.data() + attribute.name.offset, attribute.name.length}, name)) {
            return i;
        }
    }
    return SIZE_MAX;
}

bool Rewriter::findAttribute(const char *name, std::string_view &value) {
    if (name == nullptr) {
        return false;
    }
    const size_t at = findAttributeIndex(name);
    if (at == SIZE_MAX) {
        return false;
    }
    if (!attributesEdited_) {
        value = tag_->attributes[at].value;
    } else {
        value = {edits_.data() + attributes_[at].value.offset, attributes_[at].value.length};
    }
    return true;
}

// Stored in lowercase so that sameName can find the name later. The whole length is reserved
// first, so the single pushes need no check.
bool Rewriter::appendLowered(const char *name, Piece &piece) {
    piece.offset = static_cast<uint32_t>(edits_.size());
    piece.length = static_cast<uint32_t>(strlen(name));
    if (!edits_.reserve(edits_.size() + piece.length)) {
        outOfMemory();
        return false;
    }
    for (const char *c = name; *c != '\0'; ++c) {
        edits_.push(html5::lowerAscii(*c));
    }
    return true;
}

bool Rewriter::setAttribute(const char *name, const char *value, size_t length) {
    // The cheap checks come first, so a refused call does not set off the copying. editAttributes
    // has to run before the search, as the index is then used on attributes_.
    if (!isValidName(name, true) || (value == nullptr && length != 0) || !editAttributes()) {
        return false;
    }
    const size_t at = findAttributeIndex(name);
    Piece newValue{static_cast<uint32_t>(edits_.size()), static_cast<uint32_t>(length)};
    // An old value is not overwritten: its bytes stay in edits_ unused, and the attribute points
    // at the new ones.
    if (!edits_.append(value, length)) {
        outOfMemory();
        return false;
    }
    if (at != SIZE_MAX) {
        EditedAttribute &attribute = attributes_[at];
        attribute.value = newValue;
        // At the first change the input's spelling of the name still holds. An attribute renamed
        // or added before has changed set already, and its keepsRawName has to stay false, or
        // attributeBytes would look for the name in the input.
        if (!attribute.changed) {
            attribute.keepsRawName = true;
        }
        attribute.changed = true;
        return true;
    }
    // An added attribute has no place in the input; with changed set and keepsRawName false,
    // attributeBytes builds it wholly from edits_.
    EditedAttribute added{};
    if (!appendLowered(name, added.name)) {
        return false;
    }
    added.value = newValue;
    added.changed = true;
    if (!attributes_.push(added)) {
        outOfMemory();
        return false;
    }
    return true;
}

bool Rewriter::removeAttribute(const char *name) {
    if (name == nullptr) {
        return false;
    }
    // Searched before editAttributes, so that a missing name causes no copying.
    const size_t at = findAttributeIndex(name);
    if (at == SIZE_MAX) {
        return true; // nothing to change: the tag stays as written
    }
    if (!editAttributes()) {
        return false;
    }
    attributes_[at].removed = true;
    return true;
}

bool Rewriter::renameAttribute(const char *name, const char *newName) {
    if (name == nullptr || !isValidName(newName, true)) {
        return false;
    }
    const size_t at = findAttributeIndex(name);
    if (at == SIZE_MAX || !editAttributes()) {
        return false;
    }
    // Stored before any flag changes, so running out of memory here leaves the attributes as they
    // were.
    Piece renamed{};
    if (!appendLowered(newName, renamed)) {
        return false;
    }
    // Another attribute of the new name gives way.
    const size_t other = findAttributeIndex(newName);
    // Comparing with at lets an attribute be renamed to the name it has without removing itself.
    if (other != SIZE_MAX && other != at) {
        attributes_[other].removed = true;
    }
    attributes_[at].name = renamed;
    attributes_[at].changed = true;
    attributes_[at].keepsRawName = false;
    return true;
}

// Unlike attribute names, this one keeps the case it was given. It goes into inserts_, where
// elementName and endTagName read it.
bool Rewriter::storeName(const char *name, Piece &piece) {
    if (!isValidName(name, false)) {
        return false;
    }
    piece.offset = static_cast<uint32_t>(inserts_.size());
    piece.length = static_cast<uint32_t>(strlen(name));
    if (!inserts_.append(name, piece.length)) {
        outOfMemory();
        return false;
    }
    return true;
}

// The name is kept in the frame, so endTagName can still find it when the element closes.
bool Rewriter::setElementName(const char *name) {
    Frame &frame = frames_.back();
    if (!storeName(name, frame.newName)) {
        return false;
    }
    frame.renamed = true;
    return true;
}

// The content, as markup, goes into arena, and the insertion that points at it at the end of list.
bool Rewriter::addInsertion(Growable<Insertion> &list, Growable<char> &arena, Insertion insertion,
                            const char *content, size_t length, int32_t kind, bool rawText) {
    // insertion is a copy, and appendMarkup fills in its content before the push, so the list
    // never gets an entry whose bytes were not written.
    if (!appendMarkup(arena, content, length, kind, rawText, insertion.content)) {
        return false;
    }
    if (!list.push(insertion)) {
        outOfMemory();
        return false;
    }
    return true;
}

bool Rewriter::insertAtElement(int32_t where, const char *content, size_t length, int32_t kind) {
    if ((content == nullptr && length != 0) || where < TORV_REWRITER_BEFORE ||
        where > TORV_REWRITER_APPEND) {
        return false;
    }
    const bool inside = where == TORV_REWRITER_PREPEND || where == TORV_REWRITER_APPEND;
    // An element that cannot have content has no inside; before and after still work for it.
    if (inside && !canHaveContent_) {
        return false;
    }
    const uint32_t depth = static_cast<uint32_t>(frames_.size() - 1);
    // The frame's raw text flag counts only for content that lands between its tags. Before and
    // after lie outside them.
    const bool rawText = inside && frames_[depth].rawText;
    return addInsertion(insertions_, inserts_, {depth, where, {}}, content, length, kind, rawText);
}

bool Rewriter::setElementContent(const char *content, size_t length, int32_t kind) {
    if (!canHaveContent_ || (content == nullptr && length != 0)) {
        return false;
    }
    const uint32_t depth = static_cast<uint32_t>(frames_.size() - 1);
    Frame &frame = frames_[depth];
    // What was put inside before is replaced too.
    size_t kept = frame.insertionBase;
    // Drops the inside entries and closes the gaps. With before, prepend and after from index 2
    // on, before stays at 2, after moves to 3, and the list is cut to 4. Content from an earlier
    // call goes as well, so the last call wins.
    for (size_t i = frame.insertionBase; i < insertions_.size(); ++i) {
        const int32_t where = insertions_[i].where;
        if (where == TORV_REWRITER_BEFORE || where == TORV_REWRITER_AFTER) {
            insertions_[kept++] = insertions_[i];
        }
    }
    insertions_.truncate(kept);
    if (!addInsertion(insertions_, inserts_, {depth, kReplacedContent, {}}, content, length, kind,
                      frame.rawText)) {
        return false;
    }
    // Flagged only once the new content is stored, so a failure does not mark the old content for
    // removal.
    frames_[depth].removeContent = true;
    return true;
}

bool Rewriter::removeElement(bool keepContent) {
    Frame &frame = frames_.back();
    // The flags only add up: unwrapping an element that was already removed leaves removed set.
    frame.removeTags = true;
    if (!keepContent) {
        frame.removed = true;
    }
    return true;
}

bool Rewriter::elementRemoved() const {
    return frames_[frames_.size() - 1].removed;
}

bool Rewriter::onEndTag(TorvRewriterEndTagHandler handler, void *context) {
    if (handler == nullptr || !canHaveContent_) {
        return false;
    }
    // The depth goes in with the handler to tell which open element it is for.
    if (!endTagHandlers_.push({static_cast<uint32_t>(frames_.size() - 1), handler, context})) {
        outOfMemory();
        return false;
    }
    return true;
}

// ----- the end tag -----

std::string_view Rewriter::endTagName() const {
    // A name set on this end tag comes first, then the one the element got at its start tag, then
    // the element's exact name from nesting_.
    if (endTagRenamed_) {
        return {inserts_.data() + endTagName_.offset, endTagName_.length};
    }
    const Frame &frame = frames_[closingFrame_];
    if (frame.renamed) {
        return {inserts_.data() + frame.newName.offset, frame.newName.length};
    }
    return nesting_.exactNameOf(*closingElement_);
}

html5::SourceSpan Rewriter::endTagSource() const {
    // Without an end tag token the span is empty and gives only a place in the input.
    if (closingTag_ != nullptr) {
        return closingTag_->source;
    }
    return {closingAt_, closingAt_};
}

bool Rewriter::setEndTagName(const char *name) {
    if (!storeName(name, endTagName_)) {
        return false;
    }
    endTagRenamed_ = true;
    return true;
}

bool Rewriter::insertAtEndTag(int32_t where, const char *content, size_t length, int32_t kind) {
    if ((content == nullptr && length != 0) ||
        (where != TORV_REWRITER_BEFORE && where != TORV_REWRITER_AFTER)) {
        return false;
    }
    // Content before the end tag is still inside the element, so its raw text flag counts; content
    // after it is outside.
    const bool rawText = where == TORV_REWRITER_BEFORE && frames_[closingFrame_].rawText;
    return addInsertion(endTagInsertions_, inserts_, {closingFrame_, where, {}}, content, length,
                        kind, rawText);
}

bool Rewriter::removeEndTag() {
    endTagRemoved_ = true;
    return true;
}

// ----- text, comments, the DOCTYPE, the end -----

bool Rewriter::tokenInsertion(int32_t where, const char *content, size_t length, int32_t kind,
                              bool rawText) {
    if ((content == nullptr && length != 0) ||
        (where != TORV_REWRITER_BEFORE && where != TORV_REWRITER_AFTER)) {
        return false;
    }
    // Kept in scratch_ and tokenInsertions_, apart from the elements' insertions. The depth is a
    // plain 0, as these belong to a token and not to a frame.
    return addInsertion(tokenInsertions_, scratch_, {0, where, {}}, content, length, kind, rawText);
}

bool Rewriter::tokenReplacement(const char *content, size_t length, int32_t kind, bool rawText) {
    if (content == nullptr && length != 0) {
        return false;
    }
    // A second replacement points edit_ at its own bytes, so the last call wins.
    if (!appendMarkup(scratch_, content, length, kind, rawText, edit_.replacement)) {
        return false;
    }
    edit_.replaced = true;
    return true;
}

bool Rewriter::replaceText(const char *content, size_t length, int32_t kind) {
    return tokenReplacement(content, length, kind, textRaw_);
}

bool Rewriter::removeText() {
    edit_.removed = true;
    // An earlier replacement is dropped along with the text; tokenInsertions_ is left alone.
    edit_.replaced = false;
    return true;
}

bool Rewriter::insertAtText(int32_t where, const char *content, size_t length, int32_t kind) {
    return tokenInsertion(where, content, length, kind, textRaw_);
}

bool Rewriter::replaceComment(const char *content, size_t length, int32_t kind) {
    if (kind == TORV_REWRITER_HTML) {
        return tokenReplacement(content, length, kind, false);
    }
    // A comment holding the text, which may not close it early.
    if (content == nullptr && length != 0) {
        return false;
    }
    // The length is taken from the growth of scratch_ once the closing marker is in, so it covers
    // both markers: for the text hi it is 4 + 2 + 3 = 9.
    Piece piece{static_cast<uint32_t>(scratch_.size()), 0};
    bool appended = scratch_.append("<!--", 4);
    for (size_t i = 0; i < length && appended; ++i) {
        if (content[i] == '>' && i >= 2 && content[i - 1] == '-' && content[i - 2] == '-') {
            appended = scratch_.append("&gt;", 4);
        } else {
            appended = scratch_.append(content + i, 1);
        }
    }
    appended = appended && scratch_.append("-->", 3);
    if (!appended) {
        outOfMemory();
        return false;
    }
    piece.length = static_cast<uint32_t>(scratch_.size() - piece.offset);
    edit_.replacement = piece;
    edit_.replaced = true;
    return true;
}

bool Rewriter::removeComment() {
    // Text, comments and the DOCTYPE share the flags in edit_, so one method removes all three.
    return removeText();
}

bool Rewriter::insertAtComment(int32_t where, const char *content, size_t length, int32_t kind) {
    return tokenInsertion(where, content, length, kind, false);
}

// The three strings go into one buffer, each ended by a NUL, the first time one is asked for,
// so that all of them stay valid during the handler's call.
const char *Rewriter::doctypeString(int which) {
    const html5::DoctypeToken &token = *doctype_;
    // A finished buffer holds at least three NULs, so empty means not built yet. That is why a
    // failed build clears it: a partial one would pass for complete on the next call.
    if (doctypeStrings_.empty()) {
        for (const std::string_view text : {token.name, token.publicId, token.systemId}) {
            if (!doctypeStrings_.append(text.data(), text.size()) || !doctypeStrings_.push('\0')) {
                outOfMemory();
                doctypeStrings_.clear();
                return nullptr;
            }
        }
    }
    // Missing and empty differ: a part that is absent gives null, while one that is present but
    // empty gives a pointer to its NUL.
    const bool present = which == 0   ? token.hasName
                         : which == 1 ? token.hasPublicId
                                      : token.hasSystemId;
    if (!present) {
        return nullptr;
    }
    // Each offset skips the strings before it and their NULs. With the name html and an empty
    // public id, the parts begin at 0, 5 and 4 + 0 + 2 = 6.
    const size_t offset = which == 0   ? 0
                          : which == 1 ? token.name.size() + 1
                                       : token.name.size() + token.publicId.size() + 2;
    return doctypeStrings_.data() + offset;
}

bool Rewriter::removeDoctype() {
    return removeText();
}

bool Rewriter::appendAtEnd(const char *content, size_t length, int32_t kind) {
    if (content == nullptr && length != 0) {
        return false;
    }
    // Emitted right away, with no token edit to hold it. ok() is asked afterwards to learn how
    // that went.
    emitMarkup(content, length, kind, false);
    return ok();
}

} // namespace torv::rewriter
