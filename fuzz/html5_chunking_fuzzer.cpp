// Chunked input to the HTML standard's parser: the markup fed in pieces of the sizes the input
// picks gives the tree of one call, node for node (compared in the html5lib tree format).
//
// Input: a parameter byte (bit 0 scripting; bit 1 a td fragment instead of a document), eight
// piece sizes (a byte each, 0 counting as 1, cycled), then markup.
#include "fuzz_support.h"
#include "html5lib_tree_format.h"

#include <torv/html5.h>

namespace {

TorvHtml5Parser *newParser(uint8_t parameters) {
    const uint32_t options = (parameters & 1) != 0 ? TORV_HTML5_SCRIPTING : 0;
    return (parameters & 2) != 0 ? torvHtml5ParserNewFragment("td", DOM_NAMESPACE_HTML, options)
                                 : torvHtml5ParserNew(options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 9) {
        return 0;
    }
    const uint8_t parameters = data[0];
    const uint8_t *pieces = data + 1;
    const char *markup = reinterpret_cast<const char *>(data + 9);
    const size_t length = size - 9;

    TorvHtml5Parser *whole = newParser(parameters);
    FUZZ_CHECK(whole != nullptr);
    FUZZ_CHECK(torvHtml5ParserParseString(whole, markup, length) == 1);
    const std::string expected = torv::tools::html5libTreeFormat(torvHtml5ParserGetDocument(whole));
    const char *expectedEncoding = torvHtml5ParserGetDeclaredEncoding(whole);

    TorvHtml5Parser *chunked = newParser(parameters);
    FUZZ_CHECK(chunked != nullptr);
    size_t at = 0;
    for (size_t piece = 0; at < length; ++piece) {
        size_t wanted = pieces[piece % 8] == 0 ? 1 : pieces[piece % 8];
        wanted = wanted < length - at ? wanted : length - at;
        FUZZ_CHECK(torvHtml5ParserFeed(chunked, markup + at, wanted) == 1);
        at += wanted;
    }
    FUZZ_CHECK(torvHtml5ParserFinish(chunked) == 1);
    torv_fuzz::checkSame(torv::tools::html5libTreeFormat(torvHtml5ParserGetDocument(chunked)),
                         expected, "the tree of a chunked parse");
    FUZZ_CHECK(torvHtml5ParserGetDeclaredEncoding(chunked) == expectedEncoding);
    torvHtml5ParserDestroy(chunked);
    torvHtml5ParserDestroy(whole);
    return 0;
}
