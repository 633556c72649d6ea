/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * Text and character references: decoding, escaping, Node::text and Node::visibleText.
 */
#ifndef TORV_CPP_TEXT_HPP
#define TORV_CPP_TEXT_HPP

#include <torv/cpp/node.hpp>

namespace torv {

/* How character references are read (see torv/text.h): HTML text, HTML attribute values (where
 * "&copy=" and "&copyx" stay as they are), or XML's five names and numeric references. */
enum class ReferenceRules : int32_t {
    html = TORV_TEXT_HTML,
    htmlAttribute = TORV_TEXT_HTML_ATTRIBUTE,
    xml = TORV_TEXT_XML,
};

namespace detail {

/* A string from the text functions, freed once copied; null means memory ran short. */
inline std::string takeText(char *text, size_t length) {
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    std::string copy;
    try {
        copy.assign(text, length);
    } catch (...) {
        std::free(text);
        throw;
    }
    std::free(text);
    return copy;
}

inline std::string textContent(DomNodeRecord *node, int32_t mode) {
    size_t length = 0;
    char *text = torvTextContent(node, mode, &length);
    return takeText(text, length);
}

} // namespace detail

/* The text with its character references decoded into UTF-8; anything that is no reference
 * stays as it is. Throws std::bad_alloc when memory runs short. */
inline std::string decodeReferences(std::string_view text,
                                    ReferenceRules rules = ReferenceRules::html) {
    size_t length = 0;
    char *decoded = torvTextDecode(text.data(), text.size(), static_cast<int32_t>(rules), &length);
    return detail::takeText(decoded, length);
}

/* Text of your own made safe for a text node ("&", "<" and ">" as references) or for an
 * attribute value (also '"'). The serializer writes values as they are, so store the escaped
 * form, and decodeReferences (with the matching rules) reads a parsed copy back as the original:
 *
 *   node.append(torv::createText(torv::escapeText("fish & chips")));
 *   element.setAttribute("title", torv::escapeAttribute("say \"hi\""));
 *
 * Throws std::bad_alloc when memory runs short. */
inline std::string escapeText(std::string_view text) {
    size_t length = 0;
    char *escaped = torvTextEscape(text.data(), text.size(), &length);
    return detail::takeText(escaped, length);
}
inline std::string escapeAttribute(std::string_view value) {
    size_t length = 0;
    char *escaped = torvTextEscapeAttribute(value.data(), value.size(), &length);
    return detail::takeText(escaped, length);
}

inline std::string Node::text() const {
    return detail::textContent(record_, TORV_TEXT_HTML);
}
inline std::string Node::text(ReferenceRules rules) const {
    return detail::textContent(record_, static_cast<int32_t>(rules));
}
inline std::string Node::rawText() const {
    return detail::textContent(record_, TORV_TEXT_RAW);
}
inline std::optional<std::string> Node::attributeText(CString name) const {
    return attributeText(name, ReferenceRules::htmlAttribute);
}
inline std::optional<std::string> Node::attributeText(CString name, ReferenceRules rules) const {
    const char *value = domElementGetAttribute(record_, name.get());
    if (value == nullptr) {
        return std::nullopt;
    }
    // The value found is the attribute node's own string, which tells its node apart.
    for (const DomNodeRecord *node = record_->attributes; node != nullptr;
         node = node->nextSibling) {
        if (node->nodeValue == value && (node->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0) {
            return std::string(value);
        }
    }
    return decodeReferences(value, rules);
}
inline std::string Node::visibleText() const {
    return visibleText(ReferenceRules::html);
}
inline std::string Node::visibleText(ReferenceRules rules) const {
    size_t length = 0;
    char *text = torvTextVisible(record_, static_cast<int32_t>(rules), &length);
    return detail::takeText(text, length);
}

} // namespace torv

#endif /* TORV_CPP_TEXT_HPP */
