// Sets of HTML element names, by TagId, that the nesting of the HTML standard's tree
// construction ("Parsing HTML documents") turns on: which elements are special, which close a p,
// which are void, where the scopes end. One bit test each.
#pragma once

#include "../html5_tokenizer/tag_names.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace torv::rewriter {

using html5::TagId;

class TagSet {
  public:
    constexpr TagSet(std::initializer_list<TagId> ids) {
        for (const TagId id : ids) {
            bits_[static_cast<unsigned>(id) >> 6] |= uint64_t{1}
                                                     << (static_cast<unsigned>(id) & 63);
        }
    }
    // Every known id but these.
    constexpr TagSet complement() const {
        TagSet other{};
        for (size_t i = 0; i < 4; ++i) {
            other.bits_[i] = ~bits_[i];
        }
        return other;
    }
    constexpr bool covers(const TagSet &other) const {
        for (size_t i = 0; i < 4; ++i) {
            if ((other.bits_[i] & ~bits_[i]) != 0) {
                return false;
            }
        }
        return true;
    }
    constexpr bool has(TagId id) const {
        return id != TagId::kUnknown &&
               ((bits_[static_cast<unsigned>(id) >> 6] >> (static_cast<unsigned>(id) & 63)) & 1) !=
                   0;
    }

  private:
    uint64_t bits_[4] = {};
};

// "Void elements": no content and no end tag.
inline constexpr TagSet kVoidElements = {
    TagId::kArea,  TagId::kBase,   TagId::kBasefont, TagId::kBgsound, TagId::kBr,
    TagId::kCol,   TagId::kEmbed,  TagId::kFrame,    TagId::kHr,      TagId::kImage,
    TagId::kImg,   TagId::kInput,  TagId::kKeygen,   TagId::kLink,    TagId::kMeta,
    TagId::kParam, TagId::kSource, TagId::kTrack,    TagId::kWbr};

// The HTML elements of the "special" category.
inline constexpr TagSet kSpecialElements = {
    TagId::kAddress,   TagId::kApplet,   TagId::kArea,     TagId::kArticle,    TagId::kAside,
    TagId::kBase,      TagId::kBasefont, TagId::kBgsound,  TagId::kBlockquote, TagId::kBody,
    TagId::kBr,        TagId::kButton,   TagId::kCaption,  TagId::kCenter,     TagId::kCol,
    TagId::kColgroup,  TagId::kDd,       TagId::kDetails,  TagId::kDir,        TagId::kDiv,
    TagId::kDl,        TagId::kDt,       TagId::kEmbed,    TagId::kFieldset,   TagId::kFigcaption,
    TagId::kFigure,    TagId::kFooter,   TagId::kForm,     TagId::kFrame,      TagId::kFrameset,
    TagId::kH1,        TagId::kH2,       TagId::kH3,       TagId::kH4,         TagId::kH5,
    TagId::kH6,        TagId::kHead,     TagId::kHeader,   TagId::kHgroup,     TagId::kHr,
    TagId::kHtml,      TagId::kIframe,   TagId::kImg,      TagId::kInput,      TagId::kKeygen,
    TagId::kLi,        TagId::kLink,     TagId::kListing,  TagId::kMain,       TagId::kMarquee,
    TagId::kMenu,      TagId::kMeta,     TagId::kNav,      TagId::kNoembed,    TagId::kNoframes,
    TagId::kNoscript,  TagId::kObject,   TagId::kOl,       TagId::kP,          TagId::kParam,
    TagId::kPlaintext, TagId::kPre,      TagId::kScript,   TagId::kSearch,     TagId::kSection,
    TagId::kSelect,    TagId::kSource,   TagId::kStyle,    TagId::kSummary,    TagId::kTable,
    TagId::kTbody,     TagId::kTd,       TagId::kTemplate, TagId::kTextarea,   TagId::kTfoot,
    TagId::kTh,        TagId::kThead,    TagId::kTitle,    TagId::kTr,         TagId::kTrack,
    TagId::kUl,        TagId::kWbr,      TagId::kXmp};

// Start tags that close a p element in button scope first.
inline constexpr TagSet kClosesParagraph = {
    TagId::kAddress,  TagId::kArticle,    TagId::kAside,   TagId::kBlockquote, TagId::kCenter,
    TagId::kDetails,  TagId::kDialog,     TagId::kDir,     TagId::kDiv,        TagId::kDl,
    TagId::kFieldset, TagId::kFigcaption, TagId::kFigure,  TagId::kFooter,     TagId::kHeader,
    TagId::kHgroup,   TagId::kMain,       TagId::kMenu,    TagId::kNav,        TagId::kOl,
    TagId::kP,        TagId::kSearch,     TagId::kSection, TagId::kSummary,    TagId::kUl,
    TagId::kH1,       TagId::kH2,         TagId::kH3,      TagId::kH4,         TagId::kH5,
    TagId::kH6,       TagId::kPre,        TagId::kListing, TagId::kForm,       TagId::kPlaintext,
    TagId::kTable,    TagId::kHr,         TagId::kXmp,     TagId::kDd,         TagId::kDt,
    TagId::kLi};

// End tags that close the element of their name when it is in scope, with what is inside it.
inline constexpr TagSet kBlockEndTags = {
    TagId::kAddress, TagId::kArticle,  TagId::kAside,      TagId::kBlockquote, TagId::kButton,
    TagId::kCenter,  TagId::kDetails,  TagId::kDialog,     TagId::kDir,        TagId::kDiv,
    TagId::kDl,      TagId::kFieldset, TagId::kFigcaption, TagId::kFigure,     TagId::kFooter,
    TagId::kHeader,  TagId::kHgroup,   TagId::kListing,    TagId::kMain,       TagId::kMenu,
    TagId::kNav,     TagId::kOl,       TagId::kPre,        TagId::kSearch,     TagId::kSection,
    TagId::kSelect,  TagId::kSummary,  TagId::kUl,         TagId::kApplet,     TagId::kMarquee,
    TagId::kObject,  TagId::kForm,     TagId::kTemplate};

// "Generate implied end tags" pops these.
inline constexpr TagSet kImpliedEnd = {TagId::kDd,     TagId::kDt, TagId::kLi, TagId::kOptgroup,
                                       TagId::kOption, TagId::kP,  TagId::kRb, TagId::kRp,
                                       TagId::kRt,     TagId::kRtc};

// The HTML elements that end "has an element in scope".
inline constexpr TagSet kScopeBoundaries = {TagId::kApplet,  TagId::kCaption, TagId::kHtml,
                                            TagId::kTable,   TagId::kTd,      TagId::kTh,
                                            TagId::kMarquee, TagId::kObject,  TagId::kTemplate};

inline constexpr TagSet kHeadings = {TagId::kH1, TagId::kH2, TagId::kH3,
                                     TagId::kH4, TagId::kH5, TagId::kH6};

// The formatting elements, whose misnesting the adoption agency repairs in a tree.
inline constexpr TagSet kFormatting = {TagId::kA,  TagId::kB,     TagId::kBig,    TagId::kCode,
                                       TagId::kEm, TagId::kFont,  TagId::kI,      TagId::kNobr,
                                       TagId::kS,  TagId::kSmall, TagId::kStrike, TagId::kStrong,
                                       TagId::kTt, TagId::kU};

inline constexpr TagSet kTableSections = {TagId::kTbody, TagId::kThead, TagId::kTfoot};

// Elements that belong in the head: before the body starts they go there.
inline constexpr TagSet kHeadContent = {TagId::kBase,   TagId::kBasefont, TagId::kBgsound,
                                        TagId::kLink,   TagId::kMeta,     TagId::kNoframes,
                                        TagId::kScript, TagId::kStyle,    TagId::kTemplate,
                                        TagId::kTitle,  TagId::kNoscript};

// HTML start tags that leave SVG or MathML content ("in foreign content"; font only with color,
// face or size).
inline constexpr TagSet kForeignBreakouts = {
    TagId::kB,       TagId::kBig,  TagId::kBlockquote, TagId::kBody,  TagId::kBr,   TagId::kCenter,
    TagId::kCode,    TagId::kDd,   TagId::kDiv,        TagId::kDl,    TagId::kDt,   TagId::kEm,
    TagId::kEmbed,   TagId::kH1,   TagId::kH2,         TagId::kH3,    TagId::kH4,   TagId::kH5,
    TagId::kH6,      TagId::kHead, TagId::kHr,         TagId::kI,     TagId::kImg,  TagId::kLi,
    TagId::kListing, TagId::kMenu, TagId::kMeta,       TagId::kNobr,  TagId::kOl,   TagId::kP,
    TagId::kPre,     TagId::kRuby, TagId::kS,          TagId::kSmall, TagId::kSpan, TagId::kStrong,
    TagId::kStrike,  TagId::kSub,  TagId::kSup,        TagId::kTable, TagId::kTt,   TagId::kU,
    TagId::kUl,      TagId::kVar};

} // namespace torv::rewriter
