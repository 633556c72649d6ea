/*
 * Turns the notation into a DOM tree by recursive descent. Reader moves one offset through the
 * text: node picks the kind of node from what stands there, and list and node call each other for
 * nested children. A syntax error is reported as a test failure where it is found, and false then
 * travels up through the callers. A node joins its parent as soon as its reading ends, even if it
 * ended badly, so destroying the root frees everything read so far.
 */
#include "standard_tree.h"

#include <gtest/gtest.h>
#include <string>

namespace torv_test {
namespace {

// The zero byte is a delimiter because peek gives it at the end of the text, which is what stops
// name there. A colon is a name byte, so svg:rect or xlink:href is read as one name.
bool isNameByte(char c) {
    switch (c) {
        case '(':
        case ')':
        case '[':
        case ']':
        case ',':
        case '=':
        case '\'':
        case ' ':
        case '>':
        case '\0':
            return false;
        default:
            return true;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// rfind with position 0 matches only at the start of the name. The colon is part of the test:
// xml:lang gets the XML namespace, xmlfoo gets none.
uint8_t attributeNamespace(const std::string &name) {
    if (name == "xmlns" || name.rfind("xmlns:", 0) == 0) {
        return DOM_NAMESPACE_XMLNS;
    }
    if (name.rfind("xlink:", 0) == 0) {
        return DOM_NAMESPACE_XLINK;
    }
    if (name.rfind("xml:", 0) == 0) {
        return DOM_NAMESPACE_XML;
    }
    return DOM_NAMESPACE_NONE;
}

// Null passes through, so a constructor's result can be wrapped directly and checked afterwards.
// The flag is added to those already set, while the namespace is overwritten.
DomNodeRecord *flagged(DomNodeRecord *node, uint8_t nodeNamespace = DOM_NAMESPACE_NONE) {
    if (node != nullptr) {
        node->nodeFlags |= DOM_NODE_FLAG_STANDARD_TREE;
        node->nodeNamespace = nodeNamespace;
    }
    return node;
}

// Sets an attribute and marks its node, the last of the element's chain (or the one it
// replaced).
void setAttribute(DomNodeRecord *element, const std::string &name, const std::string &value) {
    domElementSetAttribute(element, name.c_str(), value.c_str());
    // The node is looked up by name, since a replaced attribute may stand anywhere in the chain.
    for (DomNodeRecord *attribute = element->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (attribute->nodeName != nullptr && name == attribute->nodeName) {
            flagged(attribute, attributeNamespace(name));
        }
    }
}

// Reads from a view it does not own, so the text must outlive the reader. A failed method can
// leave the offset in the middle of a node; the callers stop there and do not resume.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // A list in square brackets, each node appended to parent.
    bool list(DomNodeRecord *parent) {
        if (!take('[')) {
            return fail("'['");
        }
        skipBlanks();
        if (take(']')) {
            return true;
        }
        for (;;) {
            DomNodeRecord *node = nullptr;
            const bool read = this->node(node);
            // A failed read can still hand back a node: in [p(=)] the element p exists before its
            // attributes turn out to be wrong. It is therefore attached before the result is
            // checked.
            if (node != nullptr) {
                domNodeAppendChild(parent, node); // so that the tree owns what was read
            }
            if (!read) {
                return false;
            }
            skipBlanks();
            if (take(']')) {
                return true;
            }
            if (!take(',')) {
                return fail("',' or ']'");
            }
            // After a comma another node is required: in [a,] the next round finds the bracket
            // where a name should start, and fails.
            skipBlanks();
        }
    }

    // On false, made is either null or a partly built node that the caller has to own. The fixed
    // words are tried before element, because their characters are name bytes too and <!DOCTYPE
    // would otherwise be read as a tag name.
    bool node(DomNodeRecord *&made) {
        skipBlanks();
        if (peek() == '\'') {
            std::string text;
            return quoted(text) && (made = flagged(domTextNew(text.c_str()))) != nullptr;
        }
        if (takeWord("<!DOCTYPE")) {
            return doctype(made);
        }
        if (takeWord("comment(")) {
            // There are no escapes here: comment(a(b)c) ends after a(b and leaves c) unread.
            const size_t end = text_.find(')', at_);
            if (end == std::string_view::npos) {
                return fail("')' after the comment");
            }
            made = flagged(domCommentNew(std::string(text_.substr(at_, end - at_)).c_str()));
            at_ = end + 1;
            return made != nullptr;
        }
        const bool content = takeWord("#content");
        if (content || takeWord("#fragment")) {
            made =
                flagged(domNodeNew(DOM_NODE_TYPE_DOCUMENT_FRAGMENT, "#document-fragment", nullptr));
            if (content) {
                made->nodeFlags |= DOM_NODE_FLAG_TEMPLATE_CONTENT;
            }
            return list(made);
        }
        return element(made);
    }

    bool atEnd() {
        skipBlanks();
        return at_ == text_.size();
    }

    bool fail(const char *expected) {
        ADD_FAILURE() << "standard tree notation: expected " << expected << " at offset " << at_
                      << " of: " << text_;
        return false;
    }

  private:
    // Gives a zero byte at the end, so that loops and comparisons stop there. A zero byte inside
    // the text therefore reads as the end as well.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c) {
        if (peek() != c) {
            return false;
        }
        ++at_;
        return true;
    }
    // Near the end substr gives a shorter piece, which cannot match. Without a match the offset
    // stays put, so the next word can be tried at the same place.
    bool takeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }
    void skipBlanks() {
        while (peek() == ' ' || peek() == '\n') {
            ++at_;
        }
    }

    std::string name() {
        const size_t start = at_;
        while (isNameByte(peek())) {
            ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    bool quoted(std::string &text) {
        if (!take('\'')) {
            return fail("a quoted text");
        }
        for (;;) {
            const char c = peek();
            if (c == '\0') {
                return fail("the closing quote");
            }
            ++at_;
            if (c == '\'') {
                return true;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            const char escaped = peek();
            ++at_;
            switch (escaped) {
                case 'n':
                    text += '\n';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 'x': {
                    // The offset is on the first digit here. For \xC3 high is 12 and low is 3,
                    // which gives 12 * 16 + 3 = 195.
                    const int high = hexValue(peek());
                    const int low = high >= 0 ? hexValue(text_[at_ + 1]) : -1;
                    if (low < 0) {
                        return fail("two hexadecimal digits after \\x");
                    }
                    text += static_cast<char>(high * 16 + low);
                    at_ += 2;
                    break;
                }
                // Covers the escaped quote and backslash; a backslash before another byte yields
                // that byte.
                default:
                    text += escaped;
                    break;
            }
        }
    }

    bool doctype(DomNodeRecord *&made) {
        skipBlanks();
        const std::string doctypeName = name();
        std::string publicId;
        std::string systemId;
        skipBlanks();
        // The two identifiers come together or not at all: once a first quoted text is there, a
        // second is required. Without them both stay empty, and the attributes are set all the
        // same.
        if (peek() == '\'' && (!quoted(publicId) || (skipBlanks(), !quoted(systemId)))) {
            return false;
        }
        skipBlanks();
        if (!take('>')) {
            return fail("'>' after the DOCTYPE");
        }
        made = flagged(domNodeNew(DOM_NODE_TYPE_DOCUMENT_TYPE, doctypeName.c_str(), nullptr));
        setAttribute(made, "publicId", publicId);
        setAttribute(made, "systemId", systemId);
        return true;
    }

    bool element(DomNodeRecord *&made) {
        std::string tag = name();
        if (tag.empty()) {
            return fail("a node");
        }
        uint8_t elementNamespace = DOM_NAMESPACE_HTML;
        // svg:rect becomes rect in the SVG namespace. The size test keeps a bare svg: as the name
        // of an HTML element, since cutting the prefix would leave no name.
        if (tag.rfind("svg:", 0) == 0 && tag.size() > 4) {
            elementNamespace = DOM_NAMESPACE_SVG;
            tag.erase(0, 4);
        } else if (tag.rfind("math:", 0) == 0 && tag.size() > 5) {
            elementNamespace = DOM_NAMESPACE_MATHML;
            tag.erase(0, 5);
        }
        made = flagged(domElementNew(tag.c_str()), elementNamespace);
        if (take('(') && !attributes(made)) {
            return false;
        }
        // Children are optional, so p alone is complete. The bracket has to follow directly, as no
        // blanks are skipped before it.
        return peek() != '[' || list(made);
    }

    // Starts just after the opening parenthesis. NAME and NAME= both give an empty value. A bare
    // value ends at the first delimiter, so one with a blank, a comma or a bracket in it needs
    // quotes.
    bool attributes(DomNodeRecord *element) {
        for (;;) {
            skipBlanks();
            if (take(')')) {
                return true;
            }
            const std::string attributeName = name();
            if (attributeName.empty()) {
                return fail("an attribute or ')'");
            }
            std::string value;
            if (take('=')) {
                if (peek() == '\'') {
                    if (!quoted(value)) {
                        return false;
                    }
                } else {
                    value = name();
                }
            }
            setAttribute(element, attributeName, value);
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

StandardTree standardDocument(std::string_view children, uint8_t documentFlags) {
    // Owned from the start, so the early returns below destroy the document with whatever was read
    // into it.
    StandardTree document(flagged(domDocumentNew()));
    document->nodeFlags |= documentFlags;
    Reader reader(children);
    if (!reader.list(document.get())) {
        return nullptr;
    }
    // list stops after its closing bracket, so leftover text, as in [a]b, is caught here.
    if (!reader.atEnd()) {
        reader.fail("the end");
        return nullptr;
    }
    return document;
}

StandardTree standardNode(std::string_view node) {
    Reader reader(node);
    DomNodeRecord *made = nullptr;
    const bool read = reader.node(made);
    // Takes ownership before read is checked, since a failed read can leave a partly built node.
    StandardTree tree(made);
    if (!read) {
        return nullptr;
    }
    if (!reader.atEnd()) {
        reader.fail("the end");
        return nullptr;
    }
    return tree;
}

} // namespace torv_test
