// Tokens the insertion modes make themselves, and the questions they ask of a token.
#pragma once

#include "ascii_case.h"
#include "tree_builder.h"

#include <initializer_list>
#include <string_view>

namespace torv::html5 {

// A start or end tag without attributes that no input holds: the html, head, body, tbody or p
// a mode inserts or closes as if it had been there.
inline TagToken syntheticTag(TagId id) {
    return TagToken{id, kTagNames[static_cast<size_t>(id)], false, nullptr, 0, SourceSpan{0, 0}};
}

inline bool isOneOf(TagId id, std::initializer_list<TagId> ids) {
    for (TagId candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

inline bool startIsOneOf(const Token &token, std::initializer_list<TagId> ids) {
    return token.kind == TokenKind::kStartTag && isOneOf(token.tag->id, ids);
}

inline bool endIsOneOf(const Token &token, std::initializer_list<TagId> ids) {
    return token.kind == TokenKind::kEndTag && isOneOf(token.tag->id, ids);
}

// Whether the tag's type attribute is "hidden" in any case, as for an input that in body keeps
// the frameset-ok flag and in table stays in the table.
inline bool isHiddenInput(const TagToken &tag) {
    for (size_t index = 0; index < tag.attributeCount; ++index) {
        if (tag.attributes[index].name == "type") {
            return equalsLowercased(tag.attributes[index].value, "hidden");
        }
    }
    return false;
}

} // namespace torv::html5
