// A parser with a tree builder, set up and torn down around each case.
#pragma once

#include "tree_notation.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <torv/parser.h>
#include <vector>

namespace torv_test {

// Elements with attributes, texts, a comment and empty elements, for the tests that move nodes
// between trees and release them.
inline constexpr char kSampleMarkup[] =
    "<div id=top><p class=x>one<b>two</b><!--c--></p><ul><li>a</li><li>b</li>"
    "</ul><img src=\"a.png\" alt=\"pic\"/>tail</div><q/>";

// Enough copies of it that the tree spans several of the blocks its records are carved from.
inline std::string longSampleMarkup() {
    std::string input;
    for (int i = 0; i < 500; ++i) {
        input += kSampleMarkup;
    }
    return input;
}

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
    void setXmlOptions(uint32_t options) {
        torvParserExtensionSetParam(&parser_, TORV_XML_PARAM_OPTIONS, options);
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

    DomNodeRecord *parseFile(const std::string &path) {
        torvParserParseFile(&parser_, path.c_str());
        return document();
    }

    // A parse framed by the caller, as one that reads its input in pieces: the input is scanned
    // in the chunks that the ascending cut positions make and ended with torvParserFinish.
    DomNodeRecord *parseInChunks(std::string_view input, const std::vector<size_t> &cuts) {
        if (parser_.handlers.initialize != nullptr) {
            parser_.handlers.initialize(&parser_, parser_.userContext);
        }
        size_t start = 0;
        for (size_t end : cuts) {
            _torvParseChunk(&parser_, input.data() + start, static_cast<uint32_t>(end - start));
            start = end;
        }
        _torvParseChunk(&parser_, input.data() + start,
                        static_cast<uint32_t>(input.size() - start));
        torvParserFinish(&parser_);
        if (parser_.handlers.deinitialize != nullptr) {
            parser_.handlers.deinitialize(&parser_, parser_.userContext);
        }
        return document();
    }

    // Any state-change hook but the default one makes the parser scan with the rule interpreter
    // instead of the code written for the shipped tables.
    void useRuleInterpreter() {
        parser_.onStateChange = [](TorvParserRecord *, uint32_t, uint32_t) {};
    }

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
