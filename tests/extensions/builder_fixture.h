// A parser with a tree builder, set up and torn down around each case.
#pragma once

#include "tree_notation.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <torv/parser.h>

namespace torv_test {

class BuilderParser {
  public:
    explicit BuilderParser(int32_t type) : type_(type) {
        torvParserInitialize(&parser_, type, nullptr, nullptr);
    }
    ~BuilderParser() { torvParserDestroy(&parser_, 0); }
    BuilderParser(const BuilderParser &) = delete;
    BuilderParser &operator=(const BuilderParser &) = delete;

    void setOptions(uint32_t options) {
        torvParserExtensionSetParam(&parser_, TORV_HTML_PARAM_OPTIONS, options);
    }
    void setAllowList(const char *const *names) {
        torvParserExtensionSetParam(&parser_, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                    reinterpret_cast<intptr_t>(names));
    }

    DomNodeRecord *parse(std::string_view input) {
        torvParserParseString(&parser_, input.data(), static_cast<uint32_t>(input.size()));
        return document();
    }
    std::string tree(std::string_view input) { return treeNotation(parse(input)); }

    DomNodeRecord *document() {
        return type_ == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(&parser_)
                                           : torvExtensionHtmlGetDocument(&parser_);
    }
    TorvParserRecord *record() { return &parser_; }

  private:
    int32_t type_;
    TorvParserRecord parser_{};
};

// The string form of the serializer, as a std::string.
inline std::string serialized(DomNodeRecord *node) {
    char *text = nullptr;
    domNodeSerializeToString(node, &text);
    std::string out = text != nullptr ? text : "";
    free(text);
    return out;
}

} // namespace torv_test
