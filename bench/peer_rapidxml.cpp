// RapidXML: a header-only XML tree that parses in place. It writes NULs into the text it parses,
// so each tree parses a copy of the input that it owns, as pugixml's load_buffer copies it too.
#include "contender.h"

#include <cstring>
#include <memory>
#include <rapidxml/rapidxml.hpp>

namespace torvbench {

namespace {

// Comments are kept, as torv's tree keeps them.
constexpr int kParseFlags = rapidxml::parse_comment_nodes;

struct Tree {
    std::unique_ptr<char[]> text; // the parsed copy, which the nodes point into
    rapidxml::xml_document<> document;
};

void *tree(const Input &input) {
    auto *owned = new Tree;
    owned->text.reset(new char[input.bytes.size() + 1]);
    std::memcpy(owned->text.get(), input.bytes.data(), input.bytes.size() + 1);
    try {
        owned->document.parse<kParseFlags>(owned->text.get());
    } catch (const rapidxml::parse_error &) {
        delete owned;
        return nullptr;
    }
    return owned;
}

void destroy(void *owned) {
    delete static_cast<Tree *>(owned);
}

} // namespace

void addRapidxmlContenders(Contenders &contenders) {
    addTreeContenders(contenders, "RapidXML", InputKind::Xml, tree, destroy);
}

} // namespace torvbench
