// Decoded text: Node.text, torv.decode and torv.escape over the library's text functions.
#include "document.h"
#include "input.h"
#include "strings.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <torv/text.h>

namespace torv::python {

namespace {

// Texts this long are worked on with the GIL released; shorter ones are done before it would pay.
constexpr size_t releaseFrom = size_t{64} * 1024;

// Runs work over the bytes of data and returns its result as a str. Work may be called without the
// GIL, so it must touch no Python object and capture plain values only. It returns a string that
// takeText can release with free, and stores its length through the last argument.
template <class Work>
py::str transformed(py::handle data, const char *function, Work work) {
    // Must outlive both calls to work, since bytes is only a view of what input holds.
    Input input(data, function);
    const std::string_view bytes = input.bytes();
    size_t length = 0;
    char *result = nullptr;
    // The size counts bytes, not characters: 65,536 bytes release the GIL, 65,535 do not.
    if (bytes.size() >= releaseFrom) {
        // The GIL is taken back at the end of this block, before takeText creates a Python object
        // or throws.
        py::gil_scoped_release released;
        result = work(bytes.data(), bytes.size(), &length);
    } else {
        result = work(bytes.data(), bytes.size(), &length);
    }
    return takeText(result, length);
}

// The comparison is exact, so 'HTML' raises ValueError just as an unknown word does.
int32_t decodeMode(const std::string &mode) {
    if (mode == "html") {
        return TORV_TEXT_HTML;
    }
    if (mode == "attribute") {
        return TORV_TEXT_HTML_ATTRIBUTE;
    }
    if (mode == "xml") {
        return TORV_TEXT_XML;
    }
    throw py::value_error("decode: unknown mode '" + mode + "' (use 'html', 'attribute' or 'xml')");
}

constexpr const char *decodeDoc = R"(decode(text, *, mode='html')
--

text with its character references turned into the characters they stand for, as a str.
text is str or a bytes-like object (read as UTF-8). mode is how references are read:

  'html'       text content: every named reference of HTML (case counts: &Amp; is none),
               the old names such as &amp and &copy also without ';', numeric references
  'attribute'  attribute values: the same, except that an old name without ';' before '='
               or a letter or digit stays (so '?a=1&copy=2' keeps its '&copy')
  'xml'        only &lt; &gt; &amp; &apos; &quot; and numeric references, each with ';'

Anything that is no reference stays as it is. node.text and node.get(name) are decoded
already; node.value and node.get(name, raw=True) are as written.)";

constexpr const char *escapeDoc = R"(escape(text, *, attribute=False)
--

text with '&', '<' and '>' written as '&amp;', '&lt;' and '&gt;' (with attribute=True, '"'
as '&quot;' too), as a str: safe to store as a text node's value (or an attribute's) so that
the written markup reads back, through decode, as text again. Node.set, Node.text and the node
constructors escape what they store themselves.)";

} // namespace

py::str textOf(const Node &node) {
    // The test for stored characters comes first, because such text is already decoded. If the
    // markup was &amp;lt; the tree holds &lt; and reading that by the HTML rules would wrongly
    // give a bare < sign.
    const int32_t mode = holdsCharacters(node.record)   ? TORV_TEXT_RAW
                         : node.tree->mode == Mode::xml ? TORV_TEXT_XML
                                                        : TORV_TEXT_HTML;
    size_t length = 0;
    // The GIL stays held whatever the size, unlike in transformed: this call reads the tree
    // itself, which other Python threads could change if it were released.
    char *text = torvTextContent(node.record, mode, &length);
    return takeText(text, length);
}

py::str visibleTextOf(const Node &node) {
    size_t length = 0;
    char *text = torvTextVisible(
        node.record, node.tree->mode == Mode::xml ? TORV_TEXT_XML : TORV_TEXT_HTML, &length);
    return takeText(text, length);
}

void bindText(py::module_ &module) {
    module.def(
        "decode",
        [](py::object text, const std::string &mode) {
            // Resolved before transformed runs, so an unknown mode is reported before the text is
            // looked at, and the worker needs to capture just an integer.
            const int32_t code = decodeMode(mode);
            return transformed(text, "decode",
                               [code](const char *bytes, size_t size, size_t *length) {
                                   return torvTextDecode(bytes, size, code, length);
                               });
        },
        py::arg("text"), py::kw_only(), py::arg("mode") = "html", decodeDoc);
    module.def(
        "escape",
        [](py::object text, bool attribute) {
            return transformed(text, "escape",
                               [attribute](const char *bytes, size_t size, size_t *length) {
                                   // Both functions have the same signature and result, so the
                                   // flag can be tested inside the worker; it is captured by value
                                   // and is safe to read without the GIL.
                                   return attribute ? torvTextEscapeAttribute(bytes, size, length)
                                                    : torvTextEscape(bytes, size, length);
                               });
        },
        py::arg("text"), py::kw_only(), py::arg("attribute") = false, escapeDoc);
}

} // namespace torv::python
