/*
 * Follows which elements an HTML tree builder would have open as tags and text arrive, without
 * building a tree. startTag takes a short path for a tag that merely opens an element in the body;
 * otherwise the current element's namespace picks the foreign or the HTML rules, which close and
 * imply elements before the new one goes on the stack. endTag works out how far down the stack its
 * tag reaches and closes to there. push and pop change the stack and tell the listener unless the
 * name is quiet, phase_ records how far html, head and body have come, and failed_ makes later
 * tags fail.
 */
#include "stream_nesting.h"

#include "../html5_tree/ascii_case.h"
#include "blank_text.h"
#include "foreign_names.h"
#include "tag_sets.h"

#include <torv/dom.h>

namespace torv::rewriter {

namespace {

constexpr uint8_t kHtml = DOM_NAMESPACE_HTML;
constexpr uint8_t kSvg = DOM_NAMESPACE_SVG;
constexpr uint8_t kMathMl = DOM_NAMESPACE_MATHML;

// The tags that tableStartTag places. The table tag itself is not among them, because it can stand
// in ordinary content and so goes through the rest of bodyStartTag.
inline constexpr TagSet kTableParts = {TagId::kCaption, TagId::kCol,   TagId::kColgroup,
                                       TagId::kTbody,   TagId::kTd,    TagId::kTfoot,
                                       TagId::kTh,      TagId::kThead, TagId::kTr};
// Inside these, start tags follow the HTML rules although the element is MathML, except for mglyph
// and malignmark; see followsHtmlRules.
inline constexpr TagSet kMathMlTextIntegration = {TagId::kMi, TagId::kMo, TagId::kMn, TagId::kMs,
                                                  TagId::kMtext};
// push turns membership here into htmlIntegration. An id stands for a name alone, so the namespace
// has to be tested first: title is an HTML element too.
inline constexpr TagSet kSvgIntegration = {TagId::kForeignobject, TagId::kDesc, TagId::kTitle};

// Start tags in the body that do more than open an element in the current one: they close or
// imply others, switch the tokenizer, start foreign content, or are ignored.
inline constexpr TagSet kStartTagsOfTheirOwn = {
    TagId::kHtml,     TagId::kHead,       TagId::kBody,      TagId::kFrameset, TagId::kImage,
    TagId::kCaption,  TagId::kCol,        TagId::kColgroup,  TagId::kTbody,    TagId::kTd,
    TagId::kTfoot,    TagId::kTh,         TagId::kThead,     TagId::kTr,       TagId::kTable,
    TagId::kLi,       TagId::kDd,         TagId::kDt,        TagId::kAddress,  TagId::kArticle,
    TagId::kAside,    TagId::kBlockquote, TagId::kCenter,    TagId::kDetails,  TagId::kDialog,
    TagId::kDir,      TagId::kDiv,        TagId::kDl,        TagId::kFieldset, TagId::kFigcaption,
    TagId::kFigure,   TagId::kFooter,     TagId::kHeader,    TagId::kHgroup,   TagId::kMain,
    TagId::kMenu,     TagId::kNav,        TagId::kOl,        TagId::kP,        TagId::kSearch,
    TagId::kSection,  TagId::kSummary,    TagId::kUl,        TagId::kH1,       TagId::kH2,
    TagId::kH3,       TagId::kH4,         TagId::kH5,        TagId::kH6,       TagId::kPre,
    TagId::kListing,  TagId::kForm,       TagId::kPlaintext, TagId::kHr,       TagId::kXmp,
    TagId::kButton,   TagId::kNobr,       TagId::kA,         TagId::kSelect,   TagId::kInput,
    TagId::kKeygen,   TagId::kTextarea,   TagId::kOption,    TagId::kOptgroup, TagId::kRb,
    TagId::kRtc,      TagId::kRp,         TagId::kRt,        TagId::kSvg,      TagId::kMath,
    TagId::kTitle,    TagId::kStyle,      TagId::kIframe,    TagId::kNoembed,  TagId::kNoframes,
    TagId::kNoscript, TagId::kScript};
// Being a complement, this takes in each id the list above does not name. A tag that gains a rule
// in bodyStartTag must be added above as well, or the short path of startTag can pass that rule
// by.
inline constexpr TagSet kPlainInBody = kStartTagsOfTheirOwn.complement();
// Stops the build when a tag that closes a paragraph, a table part or a heading is left out of the
// list and would therefore count as plain.
static_assert(kStartTagsOfTheirOwn.covers(kClosesParagraph) &&
              kStartTagsOfTheirOwn.covers(kTableParts) && kStartTagsOfTheirOwn.covers(kHeadings));

// Start tags that close an open p and otherwise only open an element in the current one.
inline constexpr TagSet kOpensAfterParagraph = {
    TagId::kAddress,  TagId::kArticle,    TagId::kAside,   TagId::kBlockquote, TagId::kCenter,
    TagId::kDetails,  TagId::kDialog,     TagId::kDir,     TagId::kDiv,        TagId::kDl,
    TagId::kFieldset, TagId::kFigcaption, TagId::kFigure,  TagId::kFooter,     TagId::kHeader,
    TagId::kHgroup,   TagId::kMain,       TagId::kMenu,    TagId::kNav,        TagId::kOl,
    TagId::kP,        TagId::kSearch,     TagId::kSection, TagId::kSummary,    TagId::kUl,
    TagId::kPre,      TagId::kListing,    TagId::kHr};
// bodyStartTag decides by kClosesParagraph whether to close a p, so a tag listed only here would
// be treated differently by the two paths.
static_assert(kClosesParagraph.covers(kOpensAfterParagraph));

// End tags that do more than close the current element when it has their name.
inline constexpr TagSet kEndTagsOfTheirOwn = {TagId::kBody, TagId::kHtml, TagId::kBr, TagId::kHead,
                                              TagId::kForm};

// Compares the names byte for byte, so callers pass them in lowercase. The first of several equal
// names wins, and null means the tag has no such attribute.
const html5::Attribute *findAttribute(const TagToken &tag, std::string_view name) {
    for (size_t i = 0; i < tag.attributeCount; ++i) {
        if (tag.attributes[i].name == name) {
            return &tag.attributes[i];
        }
    }
    return nullptr;
}

// A special element of any namespace: where "any other end tag" stops looking.
bool isSpecial(const OpenElement &element) {
    // The namespace comes first because one id serves all of them: a title in SVG is looked up
    // among the integration points, a title in HTML among the special HTML elements.
    switch (element.ns) {
        case kHtml:
            return kSpecialElements.has(element.id);
        case kMathMl:
            return kMathMlTextIntegration.has(element.id) || element.id == TagId::kAnnotationXml;
        default:
            return kSvgIntegration.has(element.id);
    }
}

// Tells where inScope must give up. The flags widen the set for HTML elements: buttonScope adds
// button, so that a p outside a button stays open, and listScope adds ol and ul, so that an inner
// list hides the item around it. In foreign content the special elements are the boundaries
// whatever the flags.
bool isScopeBoundary(const OpenElement &element, bool buttonScope, bool listScope) {
    if (element.ns == kHtml) {
        return kScopeBoundaries.has(element.id) || (buttonScope && element.id == TagId::kButton) ||
               (listScope && (element.id == TagId::kOl || element.id == TagId::kUl));
    }
    return isSpecial(element);
}

// The state the tokenizer needs for the contents of an HTML element. RCDATA still decodes
// character references, RAWTEXT does not. The contents of noscript are raw only when scripting is
// on; otherwise they are ordinary markup.
TokenizerState rawTextState(TagId id, bool scripting) {
    switch (id) {
        case TagId::kTitle:
        case TagId::kTextarea:
            return TokenizerState::kRcdata;
        case TagId::kStyle:
        case TagId::kXmp:
        case TagId::kIframe:
        case TagId::kNoembed:
        case TagId::kNoframes:
            return TokenizerState::kRawtext;
        case TagId::kNoscript:
            return scripting ? TokenizerState::kRawtext : TokenizerState::kData;
        case TagId::kScript:
            return TokenizerState::kScriptData;
        case TagId::kPlaintext:
            return TokenizerState::kPlaintext;
        default:
            return TokenizerState::kData;
    }
}

} // namespace

// Built on rawTextState so that the two cannot drift apart: script gives true, title false, and
// noscript follows the scripting flag. Outside HTML the answer is false, since a style in SVG
// holds ordinary markup.
bool holdsRawText(const OpenElement &element, bool scripting) {
    if (element.ns != DOM_NAMESPACE_HTML) {
        return false;
    }
    // The elements whose start tag switches the tokenizer, but for the RCDATA ones.
    const TokenizerState state = rawTextState(element.id, scripting);
    return state != TokenizerState::kData && state != TokenizerState::kRcdata;
}

// Works out once per id which rules apply to it, so that the short paths test bits of one byte
// instead of asking several sets. kQuiet is not set here; setQuiet adds it.
StreamNesting::StreamNesting(NestingListener &listener, bool scripting)
    : listener_(listener), scripting_(scripting) {
    for (size_t i = 0; i < html5::kTagIdCount; ++i) {
        const auto id = static_cast<TagId>(i);
        uint8_t traits = 0;
        traits |= kPlainInBody.has(id) ? kPlain : 0;
        traits |= kOpensAfterParagraph.has(id) ? kAfterParagraph : 0;
        traits |= id == TagId::kLi || id == TagId::kDd || id == TagId::kDt ? kItem : 0;
        traits |= kVoidElements.has(id) ? kVoid : 0;
        // A button ends the search for a p but not the other searches, which is why it counts here
        // and not for kScopeEnd below.
        traits |= kScopeBoundaries.has(id) || id == TagId::kButton ? kButtonScopeEnd : 0;
        traits |= kScopeBoundaries.has(id) ? kScopeEnd : 0;
        // kUnknown is left out because it stands for many names: two elements with that id need
        // not have the same one.
        traits |= id != TagId::kUnknown && !kEndTagsOfTheirOwn.has(id) ? kEndsItself : 0;
        traits_[i] = traits;
    }
}

// The set has one bit per id, 64 to a word: id 70 is bit 6 of quiet[1]. Just the kQuiet bit
// changes, so the set can be replaced later. Quiet elements still go on the stack, and push and
// pop each ask on their own, so changing the set while an element is open can give the listener an
// opening without its closing, or the reverse.
void StreamNesting::setQuiet(const uint64_t quiet[4]) {
    for (size_t i = 0; i < html5::kTagIdCount; ++i) {
        const bool quietHere = ((quiet[i >> 6] >> (i & 63)) & 1) != 0;
        traits_[i] = static_cast<uint8_t>(quietHere ? traits_[i] | kQuiet : traits_[i] & ~kQuiet);
    }
}

// Puts an element on top of the stack and then tells the listener. A null tag marks an element the
// markup implies. Running out of memory or a refusal by the listener sets failed_.
bool StreamNesting::push(TagId id, std::string_view name, uint8_t ns, const TagToken *tag) {
    OpenElement element{};
    element.id = id;
    element.ns = ns;
    element.implied = tag == nullptr;
    // Recorded even when no name gets stored, because pop cuts names_ back to this offset.
    element.nameOffset = static_cast<uint32_t>(names_.size());
    element.nameLength = static_cast<uint32_t>(name.size());
    const std::string_view exact = ns == kSvg ? svgElementName(name) : name;
    // Most names follow from the id and need no copy. Stored are unknown names and SVG names for
    // which svgElementName hands back other storage, which the comparison of the pointers detects.
    element.storedName = id == TagId::kUnknown || exact.data() != name.data();
    if (element.storedName && !names_.append(name.data(), name.size())) {
        failed_ = true;
        return false;
    }
    element.exactOffset = element.nameOffset;
    element.exactLength = element.nameLength;
    if (element.storedName && exact.data() != name.data()) {
        // The mixed-case form goes right after the lowercase one. With names_ empty,
        // lineargradient takes bytes 0 to 13 and linearGradient starts at exactOffset 14.
        element.exactOffset = static_cast<uint32_t>(names_.size());
        if (!names_.append(exact.data(), exact.size())) {
            failed_ = true;
            return false;
        }
    }
    if (ns == kSvg) {
        element.htmlIntegration = kSvgIntegration.has(id);
    } else if (ns == kMathMl && id == TagId::kAnnotationXml && tag != nullptr) {
        // An annotation-xml takes HTML contents only when its encoding attribute says so, compared
        // without regard to case. An implied element has no attributes to ask, hence the test of
        // tag.
        const html5::Attribute *encoding = findAttribute(*tag, "encoding");
        element.htmlIntegration =
            encoding != nullptr &&
            (html5::equalsLowercased(encoding->value, "text/html") ||
             html5::equalsLowercased(encoding->value, "application/xhtml+xml"));
    }
    // Must come before the element goes on the stack, as it reads the top of the stack as the
    // parent.
    inheritScopes(element);
    if (!stack_.push(element)) {
        failed_ = true;
        return false;
    }
    if (!isQuiet(id) && !listener_.elementOpened(stack_[stack_.size() - 1], tag)) {
        failed_ = true;
        return false;
    }
    return true;
}

// Carries down the answers to "is a p in button scope" and "is there an a to close", so that a tag
// needs no walk up the stack to find out that there is none. In p > button > div the p has
// paragraphInScope set, the button clears it and the div inherits that, so a further div in there
// leaves the outer p open.
void StreamNesting::inheritScopes(OpenElement &element) const {
    const bool html = element.ns == kHtml;
    const OpenElement *parent = stack_.empty() ? nullptr : &stack_[stack_.size() - 1];
    element.paragraphInScope =
        (html && element.id == TagId::kP) ||
        (parent != nullptr && parent->paragraphInScope && !isScopeBoundary(element, true, false));
    // Only HTML scope boundaries cut this off, just as in the search bodyStartTag makes for an
    // open a. The two tests have to stay the same, or the search would be skipped where it is
    // needed.
    element.anchorInScope =
        (html && element.id == TagId::kA) ||
        (parent != nullptr && parent->anchorInScope && !(html && kScopeBoundaries.has(element.id)));
}

// Needs a stack that is not empty. The element is copied first because its entry is gone before
// the listener hears of it. Cutting names_ at its offset suffices, since names are added and
// dropped in the order of the stack.
bool StreamNesting::pop(bool byEndTag) {
    const OpenElement element = stack_.back();
    stack_.truncate(stack_.size() - 1);
    names_.truncate(element.nameOffset);
    if (!isQuiet(element.id) && !listener_.elementClosed(element, byEndTag)) {
        failed_ = true;
        return false;
    }
    return true;
}

// Leaves index elements open. Only the last one popped can count as closed by its end tag: with
// five open and index 2, entries 4 and 3 close as implied and entry 2 gets byEndTag.
bool StreamNesting::popUntil(size_t index, bool byEndTag) {
    while (stack_.size() > index) {
        if (!pop(byEndTag && stack_.size() == index + 1)) {
            return false;
        }
    }
    return true;
}

// Closes elements from the top while their end tags may be left out, stopping at the first other
// element, at a foreign one or at the name in except. Callers with nothing to spare pass kUnknown.
bool StreamNesting::generateImpliedEndTags(TagId except) {
    while (!stack_.empty() && current().ns == kHtml && kImpliedEnd.has(current().id) &&
           current().id != except) {
        if (!pop(false)) {
            return false;
        }
    }
    return true;
}

// Gives the place of the nearest such element in the stack, or -1. The name is compared before the
// boundary test, so an element that is itself a boundary, such as a button, can still be found.
long StreamNesting::inScope(TagId id, bool buttonScope, bool listScope) const {
    for (size_t i = stack_.size(); i-- > 0;) {
        const OpenElement &element = stack_[i];
        if (isHtml(element, id)) {
            return static_cast<long>(i);
        }
        if (isScopeBoundary(element, buttonScope, listScope)) {
            return -1;
        }
    }
    return -1;
}

// Only html, table and template stop this search, so the end tag of a cell reaches past whatever
// was left open in it but not out of its own table. A table is found before it would stop the
// search.
long StreamNesting::inTableScope(TagId id) const {
    for (size_t i = stack_.size(); i-- > 0;) {
        const OpenElement &element = stack_[i];
        if (isHtml(element, id)) {
            return static_cast<long>(i);
        }
        if (element.ns == kHtml && (element.id == TagId::kHtml || element.id == TagId::kTable ||
                                    element.id == TagId::kTemplate)) {
            return -1;
        }
    }
    return -1;
}

// Takes the result of a scope search as it is: a negative index means the end tag is ignored,
// which is a success with closed left alone.
bool StreamNesting::closeThrough(long index, bool &closed) {
    if (index < 0) {
        return true;
    }
    // The exception keeps the target itself open here. Without it an li could go as an implied
    // end, and the listener would not learn that its end tag was there.
    if (!generateImpliedEndTags(stack_[static_cast<size_t>(index)].id)) {
        return false;
    }
    closed = true;
    return popUntil(static_cast<size_t>(index), true);
}

// The flag on the current element answers the common case at once; the search runs only when there
// is a p to find. That p closes without an end tag of its own.
bool StreamNesting::closeParagraph() {
    if (stack_.empty() || !current().paragraphInScope) {
        return true;
    }
    const long index = inScope(TagId::kP, true, false);
    if (index < 0) {
        return true;
    }
    return generateImpliedEndTags(TagId::kP) && popUntil(static_cast<size_t>(index), false);
}

// Opens what the tree has before body content: html, an empty head, body.
bool StreamNesting::ensureBody(TagId id) {
    // The steps run on into each other, so one call can go the whole way. A div as the first tag
    // opens html and head, closes the head and opens body; a title stops with the head open.
    if (phase_ == Phase::beforeHtml) {
        if (!pushImplied(TagId::kHtml, "html")) {
            return false;
        }
        phase_ = Phase::beforeHead;
    }
    if (phase_ == Phase::beforeHead) {
        if (!pushImplied(TagId::kHead, "head")) {
            return false;
        }
        phase_ = Phase::inHead;
    }
    if (phase_ == Phase::inHead) {
        if (kHeadContent.has(id)) {
            return true;
        }
        if (!stack_.empty() && isHtml(current(), TagId::kHead) && !pop(false)) {
            return false;
        }
        phase_ = Phase::afterHead;
    }
    // A body or frameset tag opens its own element in htmlStartTag, with its attributes, so none
    // is implied for it. Head content after the head does not start the body either.
    if (phase_ == Phase::afterHead && id != TagId::kBody && id != TagId::kFrameset &&
        !kHeadContent.has(id)) {
        if (!pushImplied(TagId::kBody, "body")) {
            return false;
        }
        phase_ = Phase::inBody;
    }
    return true;
}

// Looks at the current element only. A b in an mi is HTML, whereas an mglyph there stays MathML.
bool StreamNesting::followsHtmlRules(const TagToken &tag) const {
    if (stack_.empty()) {
        return true;
    }
    const OpenElement &node = current();
    if (node.ns == kHtml || node.htmlIntegration) {
        return true;
    }
    if (node.ns == kMathMl) {
        if (kMathMlTextIntegration.has(node.id)) {
            return tag.id != TagId::kMglyph && tag.id != TagId::kMalignmark;
        }
        // An svg tag in an annotation-xml goes to the HTML rules because bodyStartTag is what
        // opens it in the SVG namespace; other tags here stay MathML unless the element is an
        // integration point.
        return node.id == TagId::kAnnotationXml && tag.id == TagId::kSvg;
    }
    return false;
}

bool StreamNesting::inForeignContent() const {
    return !stack_.empty() && current().ns != kHtml;
}

// opened tells whether the tag itself put an element on the stack, even one that closed again at
// once; state is what the tokenizer must switch to for its contents. Both are reset first, so an
// ignored tag leaves false and kData.
bool StreamNesting::startTag(const TagToken &tag, bool &opened, TokenizerState &state) {
    opened = false;
    state = TokenizerState::kData;
    if (failed_) {
        return false;
    }
    // Most tags of a body open an element inside the current one and do nothing else.
    if (phase_ == Phase::inBody && !stack_.empty() && current().ns == kHtml &&
        (tag.id == TagId::kUnknown ||
         opensPlainly(tag.id, traits_[static_cast<size_t>(tag.id)], current()))) {
        opened = true;
        // A void element is pushed and popped in one go, so that the listener hears of both its
        // opening and its closing.
        return push(tag.id, tag.name, kHtml, &tag) && (!kVoidElements.has(tag.id) || pop(false));
    }
    if (followsHtmlRules(tag)) {
        return htmlStartTag(tag, opened, state);
    }
    return foreignStartTag(tag, opened);
}

// True when bodyStartTag would find nothing to close for an li, dd or dt in this parent. The
// search goes on past address, div and p, and an li, dd or dt may be the very item to close, so
// these take the long way. An li directly in a ul opens plainly.
bool StreamNesting::itemOpensPlainly(const OpenElement &parent) const {
    // The search for an open item stops at once at a special element.
    const TagId id = parent.id;
    return !parent.paragraphInScope && isSpecial(parent) && id != TagId::kAddress &&
           id != TagId::kDiv && id != TagId::kP && id != TagId::kLi && id != TagId::kDd &&
           id != TagId::kDt;
}

// Reached only when followsHtmlRules says no, so the stack is not empty and its top is foreign.
bool StreamNesting::foreignStartTag(const TagToken &tag, bool &opened) {
    const bool breakout = kForeignBreakouts.has(tag.id) ||
                          (tag.id == TagId::kFont && (findAttribute(tag, "color") != nullptr ||
                                                      findAttribute(tag, "face") != nullptr ||
                                                      findAttribute(tag, "size") != nullptr));
    if (breakout) {
        // A breakout tag closes foreign elements up to the nearest HTML element or integration
        // point and is then handled as HTML. In svg > g, a font with a color attribute closes
        // both; a font without color, face or size stays in the svg.
        while (!stack_.empty() && current().ns != kHtml && !current().htmlIntegration &&
               !(current().ns == kMathMl && kMathMlTextIntegration.has(current().id))) {
            if (!pop(false)) {
                return false;
            }
        }
        TokenizerState ignored;
        return htmlStartTag(tag, opened, ignored);
    }
    const uint8_t ns = current().ns;
    if (!push(tag.id, tag.name, ns, &tag)) {
        return false;
    }
    opened = true;
    // The slash counts in foreign content: a self-closing path ends at once. The HTML rules go by
    // kVoidElements instead, so a div written that way stays open.
    return !tag.selfClosing || pop(false);
}

bool StreamNesting::htmlStartTag(const TagToken &tag, bool &opened, TokenizerState &state) {
    // An image tag opens an img. The id and the name have to change together, as push takes both;
    // the listener still receives the tag as it was written.
    TagId id = tag.id == TagId::kImage ? TagId::kImg : tag.id;
    std::string_view name = tag.id == TagId::kImage ? std::string_view("img") : tag.name;
    if (id == TagId::kHtml) {
        if (phase_ != Phase::beforeHtml) {
            return true; // its attributes go to the html element a tree has already
        }
        phase_ = Phase::beforeHead;
        opened = true;
        return push(id, name, kHtml, &tag);
    }
    // Relies on the order of Phase, in which beforeHtml and beforeHead come first. This way a head
    // with attributes of its own is opened from its tag and not implied by ensureBody.
    if (id == TagId::kHead && phase_ <= Phase::beforeHead) {
        if (phase_ == Phase::beforeHtml && !pushImplied(TagId::kHtml, "html")) {
            return false;
        }
        phase_ = Phase::inHead;
        opened = true;
        return push(id, name, kHtml, &tag);
    }
    if (!ensureBody(id)) {
        return false;
    }
    // A head that comes this late, or a repeated body or frameset, opens nothing, and opened stays
    // false.
    if (id == TagId::kHead || (id == TagId::kBody && phase_ == Phase::inBody) ||
        (id == TagId::kFrameset && phase_ == Phase::inBody)) {
        return true;
    }
    if (id == TagId::kBody || id == TagId::kFrameset) {
        phase_ = Phase::inBody;
        opened = true;
        return push(id, name, kHtml, &tag);
    }
    if (phase_ != Phase::inBody) {
        // Head content: in the head, or after it (a tree would put it back into the head).
        opened = true;
        state = rawTextState(id, scripting_);
        return push(id, name, kHtml, &tag) && (!kVoidElements.has(id) || pop(false));
    }
    return bodyStartTag(tag, opened, state);
}

// Closes first and opens last. Open items go before closeParagraph runs, and take any p inside
// them along. The switch may then name in index one more element to close through, with -1 for
// none.
bool StreamNesting::bodyStartTag(const TagToken &tag, bool &opened, TokenizerState &state) {
    const TagId id = tag.id == TagId::kImage ? TagId::kImg : tag.id;
    const std::string_view name = tag.id == TagId::kImage ? std::string_view("img") : tag.name;
    if (kTableParts.has(id)) {
        bool handled = false;
        return tableStartTag(tag, opened, handled);
    }
    if (id == TagId::kTable) {
        // A table directly in a table (not in a cell or caption) closes the first.
        for (size_t i = stack_.size(); i-- > 0;) {
            const OpenElement &element = stack_[i];
            if (element.ns != kHtml) {
                continue;
            }
            if (element.id == TagId::kTd || element.id == TagId::kTh ||
                element.id == TagId::kCaption || element.id == TagId::kHtml ||
                element.id == TagId::kTemplate) {
                break;
            }
            // With table > tbody > tr open, the search passes the tr and the tbody and closes all
            // three. From a td it stops at the cell, and the new table is nested there.
            if (element.id == TagId::kTable) {
                if (!popUntil(i, false)) {
                    return false;
                }
                break;
            }
            if (!kTableParts.has(element.id)) {
                break;
            }
        }
    }
    // An li ends an open li, while dd and dt end each other. In ul > li > b a new li passes the b
    // and closes both it and the li; in ul > li > ul the inner ul stops the search, and the outer
    // item stays open.
    if (id == TagId::kLi || id == TagId::kDd || id == TagId::kDt) {
        for (size_t i = stack_.size(); i-- > 0;) {
            const OpenElement &element = stack_[i];
            const bool sameKind =
                element.ns == kHtml &&
                (id == TagId::kLi ? element.id == TagId::kLi
                                  : element.id == TagId::kDd || element.id == TagId::kDt);
            if (sameKind) {
                if (!generateImpliedEndTags(element.id) || !popUntil(i, false)) {
                    return false;
                }
                break;
            }
            if (isSpecial(element) &&
                !(element.ns == kHtml && (element.id == TagId::kAddress ||
                                          element.id == TagId::kDiv || element.id == TagId::kP))) {
                break;
            }
        }
    }
    if (kClosesParagraph.has(id) && !closeParagraph()) {
        return false;
    }
    // A heading directly inside another ends it, so an h2 after an unclosed h1 becomes its
    // sibling. A heading further up the stack stays open.
    if (kHeadings.has(id) && current().ns == kHtml && kHeadings.has(current().id) && !pop(false)) {
        return false;
    }
    long index = -1;
    switch (id) {
        case TagId::kForm:
            if (formOpen_ && inScope(TagId::kTemplate, false, false) < 0) {
                return true;
            }
            formOpen_ = true;
            break;
        case TagId::kButton:
        case TagId::kNobr:
            index = inScope(id, false, false);
            break;
        case TagId::kA:
            // An open a, if any, ends first: the adoption agency's result when nothing is
            // misnested around it.
            for (size_t i = current().anchorInScope ? stack_.size() : 0; i-- > 0;) {
                const OpenElement &element = stack_[i];
                if (isHtml(element, TagId::kA)) {
                    index = static_cast<long>(i);
                    break;
                }
                if (element.ns == kHtml && kScopeBoundaries.has(element.id)) {
                    break;
                }
            }
            break;
        case TagId::kSelect:
            index = inScope(TagId::kSelect, false, false);
            if (index >= 0) {
                // A select tag inside a select acts as its end tag: the open one closes and
                // nothing opens.
                return popUntil(static_cast<size_t>(index), false);
            }
            break;
        case TagId::kInput:
        case TagId::kKeygen:
        case TagId::kTextarea:
            // These cannot stand in a select, so an open one is closed first and the new element
            // follows it.
            index = inScope(TagId::kSelect, false, false);
            break;
        case TagId::kOption:
        case TagId::kOptgroup:
            // With optgroup > option open, a new option closes the option, and a new optgroup
            // closes the option and then the optgroup. The order matters because only the current
            // element is tested.
            if (isHtml(current(), TagId::kOption) && !pop(false)) {
                return false;
            }
            if (id == TagId::kOptgroup && isHtml(current(), TagId::kOptgroup) && !pop(false)) {
                return false;
            }
            break;
        case TagId::kRb:
        case TagId::kRtc:
        case TagId::kRp:
        case TagId::kRt:
            // Within a ruby, rb and rtc close whatever may end by implication, while rp and rt
            // spare an open rtc, which may contain them.
            if (inScope(TagId::kRuby, false, false) >= 0 &&
                !generateImpliedEndTags(id == TagId::kRp || id == TagId::kRt ? TagId::kRtc
                                                                             : TagId::kUnknown)) {
                return false;
            }
            break;
        case TagId::kSvg:
        case TagId::kMath:
            opened = true;
            return push(id, name, id == TagId::kSvg ? kSvg : kMathMl, &tag) &&
                   (!tag.selfClosing || pop(false));
        default:
            break;
    }
    if (index >= 0) {
        if (id == TagId::kButton && !generateImpliedEndTags(TagId::kUnknown)) {
            return false;
        }
        if (!popUntil(static_cast<size_t>(index), false)) {
            return false;
        }
    }
    opened = true;
    // Set only here, after each return that opens nothing: a tag that is ignored must not switch
    // the tokenizer, or the markup after it would be read as text.
    state = rawTextState(id, scripting_);
    return push(id, name, kHtml, &tag) && (!kVoidElements.has(id) || pop(false));
}

// Caption, col, colgroup, tbody, td, tfoot, th, thead and tr, by where they stand: each closes
// the table parts it cannot be inside, and rows and cells get the sections and rows a tree
// implies around them. Outside a table they are ignored.
bool StreamNesting::tableStartTag(const TagToken &tag, bool &opened, bool &handled) {
    const TagId id = tag.id;
    // Each turn finds the innermost table part, table or template and either opens the tag there
    // or closes that holder and looks again, so the stack shrinks until a place is found. With
    // table > tbody > tr > td open, a tr closes the td, then the old tr, and opens in the tbody.
    for (;;) {
        long found = -1;
        for (size_t i = stack_.size(); i-- > 0;) {
            const OpenElement &element = stack_[i];
            if (element.ns == kHtml &&
                (kTableParts.has(element.id) || element.id == TagId::kTable ||
                 element.id == TagId::kTemplate || element.id == TagId::kHtml)) {
                found = static_cast<long>(i);
                break;
            }
        }
        if (found < 0 || stack_[static_cast<size_t>(found)].id == TagId::kHtml) {
            return true;
        }
        const size_t at = static_cast<size_t>(found);
        const TagId holder = stack_[at].id;
        handled = true;
        bool pushHere = false;
        bool impliedSection = false;
        bool impliedRow = false;
        bool impliedColgroup = false;
        switch (holder) {
            // A template takes a part as it is, with no section or row implied around it.
            case TagId::kTemplate:
                pushHere = true;
                break;
            case TagId::kTd:
            case TagId::kTh:
            case TagId::kCaption:
                break;
            case TagId::kColgroup:
                pushHere = id == TagId::kCol;
                break;
            case TagId::kTr:
                pushHere = id == TagId::kTd || id == TagId::kTh;
                break;
            case TagId::kTbody:
            case TagId::kThead:
            case TagId::kTfoot:
                pushHere = id == TagId::kTr || id == TagId::kTd || id == TagId::kTh;
                // Only read when pushHere holds. It is true for a tbody in a tbody as well, but
                // there the open section closes first and the table decides in the next turn.
                impliedRow = id != TagId::kTr;
                break;
            case TagId::kTable:
                pushHere = true;
                // For a td directly in a table both flags are set, which gives tbody, tr and td; a
                // tr needs the tbody alone.
                impliedSection = id == TagId::kTr || id == TagId::kTd || id == TagId::kTh;
                impliedRow = id == TagId::kTd || id == TagId::kTh;
                impliedColgroup = id == TagId::kCol;
                break;
            default: // col: never open
                break;
        }
        if (!pushHere) {
            if (!generateImpliedEndTags(TagId::kUnknown) || !popUntil(at, false)) {
                return false;
            }
            continue;
        }
        // Closes what was left open between the holder and the new part, such as a b standing
        // directly in a tr, and keeps the holder itself.
        if (!popUntil(at + 1, false)) {
            return false;
        }
        if (impliedColgroup && !pushImplied(TagId::kColgroup, "colgroup")) {
            return false;
        }
        if (impliedSection && !pushImplied(TagId::kTbody, "tbody")) {
            return false;
        }
        if (impliedRow && !pushImplied(TagId::kTr, "tr")) {
            return false;
        }
        opened = true;
        return push(id, tag.name, kHtml, &tag) && (id != TagId::kCol || pop(false));
    }
}

// closed tells whether the tag ended an element; an end tag that matches nothing is ignored and
// still returns true. Form and head are kept off the short path because they must also update
// formOpen_ and phase_.
bool StreamNesting::endTag(const TagToken &tag, bool &closed) {
    closed = false;
    if (failed_) {
        return false;
    }
    if (stack_.empty()) {
        return true;
    }
    // Most end tags close the current element and nothing else.
    if (current().ns == kHtml && current().id == tag.id && tag.id != TagId::kUnknown &&
        !kEndTagsOfTheirOwn.has(tag.id)) {
        closed = true;
        return pop(true);
    }
    if (current().ns != kHtml) {
        // These two end tags leave foreign content as breakout start tags do, up to an HTML
        // element or an integration point, before the HTML rules see them.
        if (tag.id == TagId::kBr || tag.id == TagId::kP) {
            while (!stack_.empty() && current().ns != kHtml && !current().htmlIntegration &&
                   !(current().ns == kMathMl && kMathMlTextIntegration.has(current().id))) {
                if (!pop(false)) {
                    return false;
                }
            }
            return htmlEndTag(tag, closed);
        }
        // Compares names from the current element down to the last foreign one above an HTML
        // element: in svg > g > path, the end tag of g closes the path and the g. Without a match
        // the HTML rules decide.
        for (size_t i = stack_.size(); i-- > 0;) {
            if (nameOf(stack_[i]) == tag.name) {
                closed = true;
                return popUntil(i, true);
            }
            // Testing i for 0 first keeps the look at the entry below within the stack.
            if (i == 0 || stack_[i - 1].ns == kHtml) {
                break;
            }
        }
    }
    return htmlEndTag(tag, closed);
}

bool StreamNesting::htmlEndTag(const TagToken &tag, bool &closed) {
    const TagId id = tag.id;
    switch (id) {
        // Body and html stay open until endOfFile, so content after their end tags still lands
        // inside them.
        case TagId::kBody:
        case TagId::kHtml:
        case TagId::kBr:
            return true;
        case TagId::kHead:
            if (phase_ == Phase::inHead && isHtml(current(), TagId::kHead)) {
                phase_ = Phase::afterHead;
                closed = true;
                return pop(true);
            }
            return true;
        case TagId::kP:
            return closeThrough(inScope(TagId::kP, true, false), closed);
        case TagId::kLi:
            return closeThrough(inScope(TagId::kLi, false, true), closed);
        case TagId::kDd:
        case TagId::kDt:
            // An end tag needs its own name here, unlike the start tags, where dd and dt close
            // each other.
            return closeThrough(inScope(id, false, false), closed);
        case TagId::kTable:
        case TagId::kTbody:
        case TagId::kThead:
        case TagId::kTfoot:
        case TagId::kTr:
        case TagId::kTd:
        case TagId::kTh:
        case TagId::kCaption:
        case TagId::kColgroup:
            return closeThrough(inTableScope(id), closed);
        default:
            break;
    }
    // The end tag of any heading closes the nearest open heading whatever its level: an h2 end tag
    // closes an open h1.
    if (kHeadings.has(id)) {
        for (size_t i = stack_.size(); i-- > 0;) {
            const OpenElement &element = stack_[i];
            if (element.ns == kHtml && kHeadings.has(element.id)) {
                return closeThrough(static_cast<long>(i), closed);
            }
            if (isScopeBoundary(element, false, false)) {
                return true;
            }
        }
        return true;
    }
    if (kBlockEndTags.has(id)) {
        if (id == TagId::kForm) {
            // Cleared even when no form is in scope, so that the next form start tag can open one.
            formOpen_ = false;
        }
        return closeThrough(inScope(id, false, false), closed);
    }
    // Any other end tag, formatting elements included: the nearest element of that name,
    // unless a special element stands before it (for a formatting element the adoption agency
    // would then move nodes, which a stream leaves as they are).
    for (size_t i = stack_.size(); i-- > 0;) {
        const OpenElement &element = stack_[i];
        // Unknown elements share one id, so their names have to be compared too.
        const bool sameName = id != TagId::kUnknown
                                  ? element.id == id
                                  : element.id == TagId::kUnknown && nameOf(element) == tag.name;
        if (element.ns == kHtml && sameName) {
            return closeThrough(static_cast<long>(i), closed);
        }
        // Tested after the name, so that a special element can still be closed by its own end tag.
        if (isSpecial(element)) {
            return true;
        }
    }
    return true;
}

// Tells beforehand, without changing anything, whether characters would go on to ensureBody for
// this text. The conditions mirror those below and have to change along with them.
bool StreamNesting::opensBody(std::string_view text) const {
    return phase_ != Phase::inBody && !isBlankText(text) &&
           (stack_.empty() || isHtml(current(), TagId::kHtml) || isHtml(current(), TagId::kHead));
}

bool StreamNesting::characters(std::string_view text) {
    if (phase_ == Phase::inBody || isBlankText(text)) {
        return true;
    }
    if (!stack_.empty() && !isHtml(current(), TagId::kHtml) && !isHtml(current(), TagId::kHead)) {
        return true; // the text of a title, a script, ... in the head
    }
    // Text has no tag id; kUnknown passes for body content, so html, head and body are opened as
    // far as they are still lacking.
    return ensureBody(TagId::kUnknown);
}

bool StreamNesting::endOfFile() {
    // Closes what is still open from the innermost element outward, none of it by an end tag, so
    // that the listener can finish each element.
    return popUntil(0, false);
}

} // namespace torv::rewriter
