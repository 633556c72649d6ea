// How a browser without style sheets shows an element, as far as the reader's text needs it:
// hidden, on lines of its own, with blanks kept, a line break or a table cell. These are the
// HTML standard's default rendering ("Rendering": display: none, block and table-cell, and
// white-space: pre), for the elements it names.
#pragma once

#include "../dom/html_tag.h"
#include "../dom/names.h"

#include <cstdint>
#include <cstring>
#include <torv/dom.h>

namespace torv::text {

// Rendering bits.
constexpr uint8_t kHidden = 1;        // nothing of it shows
constexpr uint8_t kBlock = 2;         // on lines of its own
constexpr uint8_t kParagraph = 4;     // with an empty line before and after
constexpr uint8_t kLineBreak = 8;     // br
constexpr uint8_t kCell = 16;         // td, th: a tab between the cells of a row
constexpr uint8_t kRow = 32;          // tr, which ends the cells of a row
constexpr uint8_t kPreformatted = 64; // its texts keep their blanks and line breaks

// What an element's name alone says; 0 for an element that flows with the text around it.
inline uint8_t renderingByName(const DomNodeRecord *element) {
    using html5::TagId;
    if (torv::dom::isForeignElement(element)) {
        // Not drawn: SVG's scripts, styles and descriptions, MathML's annotations.
        static const char *const kNotDrawn[] = {"script", "style",      "title",
                                                "desc",   "annotation", "annotation-xml"};
        for (const char *name : kNotDrawn) {
            if (element->nodeName != nullptr && std::strcmp(element->nodeName, name) == 0) {
                return kHidden;
            }
        }
        return 0;
    }
    switch (torv::dom::htmlTagOf(element)) {
        case TagId::kArea:
        case TagId::kAudio:
        case TagId::kBase:
        case TagId::kDatalist:
        case TagId::kEmbed:
        case TagId::kHead:
        case TagId::kIframe:
        case TagId::kLink:
        case TagId::kMeta:
        case TagId::kNoembed:
        case TagId::kNoframes:
        case TagId::kParam:
        case TagId::kRp:
        case TagId::kScript:
        case TagId::kSource:
        case TagId::kStyle:
        case TagId::kTemplate:
        case TagId::kTitle:
        case TagId::kTrack:
        case TagId::kVideo:
            return kHidden;
        case TagId::kAddress:
        case TagId::kArticle:
        case TagId::kAside:
        case TagId::kBlockquote:
        case TagId::kBody:
        case TagId::kCaption:
        case TagId::kCenter:
        case TagId::kDd:
        case TagId::kDetails:
        case TagId::kDialog:
        case TagId::kDir:
        case TagId::kDiv:
        case TagId::kDl:
        case TagId::kDt:
        case TagId::kFieldset:
        case TagId::kFigcaption:
        case TagId::kFigure:
        case TagId::kFooter:
        case TagId::kForm:
        case TagId::kFrameset:
        case TagId::kH1:
        case TagId::kH2:
        case TagId::kH3:
        case TagId::kH4:
        case TagId::kH5:
        case TagId::kH6:
        case TagId::kHeader:
        case TagId::kHgroup:
        case TagId::kHr:
        case TagId::kHtml:
        case TagId::kLegend:
        case TagId::kLi:
        case TagId::kMain:
        case TagId::kMenu:
        case TagId::kNav:
        case TagId::kOl:
        case TagId::kOptgroup:
        case TagId::kOption:
        case TagId::kSearch:
        case TagId::kSection:
        case TagId::kSummary:
        case TagId::kTable:
        case TagId::kTbody:
        case TagId::kTfoot:
        case TagId::kThead:
        case TagId::kUl:
            return kBlock;
        case TagId::kTr:
            return kBlock | kRow;
        case TagId::kP:
            return kBlock | kParagraph;
        case TagId::kListing:
        case TagId::kPlaintext:
        case TagId::kPre:
        case TagId::kXmp:
            return kBlock | kPreformatted;
        case TagId::kTextarea:
            return kPreformatted;
        case TagId::kBr:
            return kLineBreak;
        case TagId::kTd:
        case TagId::kTh:
            return kCell;
        default:
            return 0;
    }
}

inline bool hasAttributeNamed(const DomNodeRecord *element, const char *name) {
    for (const DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (torv::dom::nodeHasName(attribute, name)) {
            return true;
        }
    }
    return false;
}

// A details element without open shows its first summary alone.
inline bool isClosedDetails(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT &&
           torv::dom::htmlTagOf(node) == html5::TagId::kDetails && !hasAttributeNamed(node, "open");
}

// What shows of an element: renderingByName, and hidden also for an HTML element with a hidden
// attribute, a dialog without open, and noscript in a document parsed with scripting on.
inline uint8_t renderingOf(const DomNodeRecord *element, bool scripting) {
    const uint8_t byName = renderingByName(element);
    if (torv::dom::isForeignElement(element) || (byName & kHidden) != 0) {
        return byName;
    }
    if (hasAttributeNamed(element, "hidden")) {
        return kHidden;
    }
    switch (torv::dom::htmlTagOf(element)) {
        case html5::TagId::kDialog:
            return hasAttributeNamed(element, "open") ? byName : kHidden;
        case html5::TagId::kNoscript:
            return scripting ? kHidden : byName;
        default:
            return byName;
    }
}

} // namespace torv::text
