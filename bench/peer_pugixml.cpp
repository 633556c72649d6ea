// pugixml: the fastest common XML tree, and its writer.
#include "contender.h"

#include <pugixml.hpp>
#include <string>

namespace torvbench {

namespace {

// Blank text and comments are kept, as torv's tree keeps them.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments;
// What a user gets without asking: no blank text and no comments, so fewer nodes.
constexpr unsigned kDefaultOptions = pugi::parse_default;
// Written as torv writes: no indentation, no declaration.
constexpr unsigned kWriteOptions = pugi::format_raw | pugi::format_no_declaration;

class StringWriter : public pugi::xml_writer {
  public:
    void write(const void *data, size_t size) override {
        text.append(static_cast<const char *>(data), size);
    }
    std::string text;
};

void *treeWith(const Input &input, unsigned options) {
    auto *document = new pugi::xml_document;
    pugi::xml_parse_result result =
        document->load_buffer(input.bytes.data(), input.bytes.size(), options, pugi::encoding_utf8);
    if (!result) {
        delete document;
        return nullptr;
    }
    return document;
}

void *tree(const Input &input) {
    return treeWith(input, kParseOptions);
}

void *defaultTree(const Input &input) {
    return treeWith(input, kDefaultOptions);
}

void destroy(void *document) {
    delete static_cast<pugi::xml_document *>(document);
}

size_t write(void *document) {
    StringWriter writer;
    static_cast<pugi::xml_document *>(document)->save(writer, "", kWriteOptions,
                                                      pugi::encoding_utf8);
    return writer.text.size();
}

} // namespace

void addPugixmlContenders(Contenders &contenders) {
    addTreeContenders(contenders, "pugixml", InputKind::Xml, tree, destroy, write);
    addTreeContenders(contenders, "pugixml default", InputKind::Xml, defaultTree, destroy);
}

} // namespace torvbench
