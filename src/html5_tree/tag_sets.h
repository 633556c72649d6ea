// The element categories of the HTML standard's tree construction ("The stack of open elements"
// and "The list of active formatting elements"), as bit sets indexed by TagId so that a test is
// one table lookup. The sets hold HTML elements only; the few SVG and MathML elements that count
// as special or as scope boundaries are tested by namespace and id in open_elements.h.
#pragma once

#include "../html5_tokenizer/tag_names.h"

#include <cstdint>
#include <initializer_list>

namespace torv::html5 {

enum TagSet : uint16_t {
    kSpecial = 1u << 0,
    kFormatting = 1u << 1,
    kImpliedEnd = 1u << 2,           // "generate implied end tags"
    kImpliedEndThoroughly = 1u << 3, // "... thoroughly"
    kScopeBoundary = 1u << 4,        // "has an element in scope"
    kVoid = 1u << 5,                 // never has children
    kHeading = 1u << 6,
    kTableSection = 1u << 7,       // tbody, tfoot, thead
    kCellOrRowOrSection = 1u << 8, // ends a table body, row or cell from inside it
    kClosesParagraph = 1u << 9,    // the "address, article, ..." start tags of "in body"
    kBlockEndTag = 1u << 10,       // the "address, article, ..." end tags of "in body"
};

namespace detail {

struct TagSetTable {
    uint16_t bits[kTagIdCount];

    constexpr void add(std::initializer_list<TagId> ids, uint16_t set) {
        for (TagId id : ids) {
            bits[static_cast<size_t>(id)] |= set;
        }
    }
};

constexpr TagSetTable makeTagSets() {
    TagSetTable table{};
    using T = TagId;
    table.add(
        {T::kAddress,    T::kApplet,   T::kArea,       T::kArticle,  T::kAside,   T::kBase,
         T::kBasefont,   T::kBgsound,  T::kBlockquote, T::kBody,     T::kBr,      T::kButton,
         T::kCaption,    T::kCenter,   T::kCol,        T::kColgroup, T::kDd,      T::kDetails,
         T::kDir,        T::kDiv,      T::kDl,         T::kDt,       T::kEmbed,   T::kFieldset,
         T::kFigcaption, T::kFigure,   T::kFooter,     T::kForm,     T::kFrame,   T::kFrameset,
         T::kH1,         T::kH2,       T::kH3,         T::kH4,       T::kH5,      T::kH6,
         T::kHead,       T::kHeader,   T::kHgroup,     T::kHr,       T::kHtml,    T::kIframe,
         T::kImg,        T::kInput,    T::kKeygen,     T::kLi,       T::kLink,    T::kListing,
         T::kMain,       T::kMarquee,  T::kMenu,       T::kMeta,     T::kNav,     T::kNoembed,
         T::kNoframes,   T::kNoscript, T::kObject,     T::kOl,       T::kP,       T::kParam,
         T::kPlaintext,  T::kPre,      T::kScript,     T::kSearch,   T::kSection, T::kSelect,
         T::kSource,     T::kStyle,    T::kSummary,    T::kTable,    T::kTbody,   T::kTd,
         T::kTemplate,   T::kTextarea, T::kTfoot,      T::kTh,       T::kThead,   T::kTitle,
         T::kTr,         T::kTrack,    T::kUl,         T::kWbr,      T::kXmp},
        kSpecial);
    table.add({T::kA, T::kB, T::kBig, T::kCode, T::kEm, T::kFont, T::kI, T::kNobr, T::kS, T::kSmall,
               T::kStrike, T::kStrong, T::kTt, T::kU},
              kFormatting);
    table.add(
        {T::kDd, T::kDt, T::kLi, T::kOptgroup, T::kOption, T::kP, T::kRb, T::kRp, T::kRt, T::kRtc},
        kImpliedEnd | kImpliedEndThoroughly);
    table.add({T::kCaption, T::kColgroup, T::kTbody, T::kTd, T::kTfoot, T::kTh, T::kThead, T::kTr},
              kImpliedEndThoroughly);
    table.add({T::kApplet, T::kCaption, T::kHtml, T::kTable, T::kTd, T::kTh, T::kMarquee,
               T::kObject, T::kTemplate},
              kScopeBoundary);
    table.add({T::kArea, T::kBase, T::kBasefont, T::kBgsound, T::kBr, T::kCol, T::kEmbed, T::kFrame,
               T::kHr, T::kImg, T::kInput, T::kKeygen, T::kLink, T::kMeta, T::kParam, T::kSource,
               T::kTrack, T::kWbr},
              kVoid);
    table.add({T::kH1, T::kH2, T::kH3, T::kH4, T::kH5, T::kH6}, kHeading);
    table.add({T::kTbody, T::kTfoot, T::kThead}, kTableSection);
    table.add({T::kCaption, T::kCol, T::kColgroup, T::kTbody, T::kTd, T::kTfoot, T::kTh, T::kThead,
               T::kTr},
              kCellOrRowOrSection);
    table.add({T::kAddress,  T::kArticle,    T::kAside,   T::kBlockquote, T::kCenter,
               T::kDetails,  T::kDialog,     T::kDir,     T::kDiv,        T::kDl,
               T::kFieldset, T::kFigcaption, T::kFigure,  T::kFooter,     T::kHeader,
               T::kHgroup,   T::kMain,       T::kMenu,    T::kNav,        T::kOl,
               T::kP,        T::kSearch,     T::kSection, T::kSummary,    T::kUl},
              kClosesParagraph);
    table.add({T::kAddress,    T::kArticle, T::kAside,  T::kBlockquote, T::kButton, T::kCenter,
               T::kDetails,    T::kDialog,  T::kDir,    T::kDiv,        T::kDl,     T::kFieldset,
               T::kFigcaption, T::kFigure,  T::kFooter, T::kHeader,     T::kHgroup, T::kListing,
               T::kMain,       T::kMenu,    T::kNav,    T::kOl,         T::kPre,    T::kSearch,
               T::kSection,    T::kSummary, T::kUl},
              kBlockEndTag);
    return table;
}

inline constexpr TagSetTable kTagSets = makeTagSets();

} // namespace detail

constexpr bool inSet(TagId id, uint16_t set) {
    return (detail::kTagSets.bits[static_cast<size_t>(id)] & set) != 0;
}

} // namespace torv::html5
