// The rules for parsing tokens in foreign content (SVG and MathML), and the HTML start tags that
// break out of it.
#include "ascii_case.h"
#include "tree_builder.h"

#include <cstring>

namespace torv::html5 {
namespace {

// Handles one token while the parser is inside SVG or MathML. Text, comments and ordinary start
// tags are inserted here, and the result false says that the token is finished with. The result
// true leaves the token to the caller: this happens at the end of the input, for tags that break
// out of foreign content, and for end tags whose search down the stack reaches an HTML element. In
// the break-out case the foreign elements are popped first, so the caller sees a stack that is
// already back at HTML content or an integration point.
bool breaksOut(const TagToken &tag) {
    switch (tag.id) {
        case TagId::kB:
        case TagId::kBig:
        case TagId::kBlockquote:
        case TagId::kBody:
        case TagId::kBr:
        case TagId::kCenter:
        case TagId::kCode:
        case TagId::kDd:
        case TagId::kDiv:
        case TagId::kDl:
        case TagId::kDt:
        case TagId::kEm:
        case TagId::kEmbed:
        case TagId::kH1:
        case TagId::kH2:
        case TagId::kH3:
        case TagId::kH4:
        case TagId::kH5:
        case TagId::kH6:
        case TagId::kHead:
        case TagId::kHr:
        case TagId::kI:
        case TagId::kImg:
        case TagId::kLi:
        case TagId::kListing:
        case TagId::kMenu:
        case TagId::kMeta:
        case TagId::kNobr:
        case TagId::kOl:
        case TagId::kP:
        case TagId::kPre:
        case TagId::kRuby:
        case TagId::kS:
        case TagId::kSmall:
        case TagId::kSpan:
        case TagId::kStrong:
        case TagId::kStrike:
        case TagId::kSub:
        case TagId::kSup:
        case TagId::kTable:
        case TagId::kTt:
        case TagId::kU:
        case TagId::kUl:
        case TagId::kVar:
            return true;
        case TagId::kFont:
            // A font tag is ambiguous, as SVG has one too. It breaks out only with one of the HTML
            // presentation attributes: <font color="red"> does, <font id="a"> doesn't.
            for (size_t index = 0; index < tag.attributeCount; ++index) {
                const std::string_view name = tag.attributes[index].name;
                if (name == "color" || name == "face" || name == "size") {
                    return true;
                }
            }
            return false;
        default:
            return false;
    }
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

bool TreeBuilder::foreignContent(Token &token) {
    switch (token.kind) {
        case TokenKind::kCharacters:
            // Reads the first character without a length check, so the text must not be empty. The
            // whole token becomes one replacement character, which counts on a NUL arriving in a
            // token of its own. framesetOk_ is left as it was.
            if (token.text[0] == '\0') {
                insertCharacters(kReplacement);
                return false;
            }
            insertCharacters(token.text);
            // Any character beyond leading whitespace counts as real content, after which a
            // frameset may no longer replace the body.
            if (leadingWhitespace(token.text) != token.text.size()) {
                framesetOk_ = false;
            }
            return false;
        case TokenKind::kComment:
            insertComment(token.text);
            return false;
        case TokenKind::kDoctype:
            return false;
        case TokenKind::kStartTag: {
            TagToken &tag = *token.tag;
            if (breaksOut(tag)) {
                // Stops at the first element where HTML content is allowed, which itself stays
                // open. The empty test has to come first, as the others read the current element.
                while (!open_.empty() && !isMathmlTextIntegrationPoint(current()) &&
                       !isHtmlIntegrationPoint(current()) && !current().isHtml()) {
                    popCurrent();
                }
                return true;
            }
            // Read before the insertion, which changes the current node. The new element takes the
            // namespace of the node it goes into.
            const uint8_t ns = adjustedCurrentNode().ns;
            // In foreign content "/>" really closes the element, so it must not stay open and
            // collect what follows. A null result means there is no new element to pop.
            if (insertForeignElement(tag, ns) != nullptr && tag.selfClosing) {
                popCurrent();
            }
            return false;
        }
        case TokenKind::kEndTag: {
            const TagToken &tag = *token.tag;
            if (tag.id == TagId::kBr || tag.id == TagId::kP) {
                while (!open_.empty() && !isMathmlTextIntegrationPoint(current()) &&
                       !isHtmlIntegrationPoint(current()) && !current().isHtml()) {
                    popCurrent();
                }
                return true;
            }
            // Searches from the innermost element outwards. With html, body, svg, g open, </svg>
            // passes g, matches at index 2 and pops g and svg. </div> matches neither, finds body
            // below svg and returns true.
            for (size_t index = open_.size(); index-- > 0;) {
                const OpenElement &node = open_[index];
                // The bottom element is never compared or popped, so an end tag that gets this far
                // is ignored. It also keeps index - 1 below from wrapping around.
                if (index == 0) {
                    return false;
                }
                // Element names may hold restored capitals, as in "foreignObject", while the tag's
                // name is lowercase, so a plain comparison would miss them.
                if (node.node != nullptr && equalsLowercased(node.node->nodeName, tag.name)) {
                    while (open_.size() > index) {
                        popCurrent();
                    }
                    return false;
                }
                if (open_[index - 1].isHtml()) {
                    return true;
                }
            }
            // Reached only when the stack is empty, since the loop otherwise returns by index 0.
            return false;
        }
        case TokenKind::kEndOfFile:
            return true;
    }
    return false;
}

} // namespace torv::html5
