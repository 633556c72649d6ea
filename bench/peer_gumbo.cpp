// gumbo: an HTML5 parser that builds a tree (it has no writer).
#include "contender.h"

#include <gumbo.h>

namespace torvbench {

namespace {

void *tree(const Input &input) {
    return gumbo_parse_with_options(&kGumboDefaultOptions, input.bytes.data(), input.bytes.size());
}

void destroy(void *output) {
    gumbo_destroy_output(&kGumboDefaultOptions, static_cast<GumboOutput *>(output));
}

} // namespace

void addGumboContenders(Contenders &contenders) {
    addTreeContenders(contenders, "gumbo", InputKind::Html, tree, destroy);
}

} // namespace torvbench
