// parse_html, parse_xml and their file forms. Each parse has a parser of its own, so documents
// share nothing and the scan runs with the GIL released.
#include "document.h"
#include "input.h"
#include "os_error.h"
#include "strings.h"

#include <string>
#include <system_error>
#include <vector>

namespace torv::python {

namespace {

struct IgnoreName {
    const char *name;
    HtmlOptions option;
};

constexpr IgnoreName ignoreNames[] = {
    {"elements", HtmlOptions::ignoreElements},
    {"text", HtmlOptions::ignoreText},
    {"comments", HtmlOptions::ignoreComments},
    {"blank_text", HtmlOptions::ignoreBlankText},
};

HtmlOptions ignoreOption(py::handle name) {
    if (!py::isinstance<py::str>(name)) {
        throw py::type_error(std::string("ignore takes names (str), not ") +
                             Py_TYPE(name.ptr())->tp_name);
    }
    const std::string text = name.cast<std::string>();
    for (const IgnoreName &known : ignoreNames) {
        if (text == known.name) {
            return known.option;
        }
    }
    throw py::value_error("ignore: unknown name '" + text +
                          "' (use 'elements', 'text', 'blank_text' or 'comments')");
}

// A single str stands for itself, not for its letters.
std::vector<py::handle> namesOf(py::handle names, const char *parameter) {
    std::vector<py::handle> items;
    if (py::isinstance<py::str>(names)) {
        items.push_back(names);
        return items;
    }
    if (!py::isinstance<py::iterable>(names)) {
        throw py::type_error(std::string(parameter) + " takes a str or a collection of str, not " +
                             Py_TYPE(names.ptr())->tp_name);
    }
    for (py::handle item : names) {
        items.push_back(item);
    }
    return items;
}

HtmlOptions ignoreOptions(py::handle ignore) {
    HtmlOptions options = HtmlOptions::none;
    for (py::handle name : namesOf(ignore, "ignore")) {
        options = options | ignoreOption(name);
    }
    return options;
}

std::vector<std::string> allowedNames(py::handle allow) {
    std::vector<std::string> names;
    for (py::handle name : namesOf(allow, "allow")) {
        if (!py::isinstance<py::str>(name)) {
            throw py::type_error(std::string("allow takes element names (str), not ") +
                                 Py_TYPE(name.ptr())->tp_name);
        }
        names.push_back(cString(name.cast<std::string>(), "an element name"));
    }
    return names;
}

std::shared_ptr<Tree> newTree(Mode mode, py::handle ignore, py::handle allow) {
    auto tree = std::make_shared<Tree>(mode);
    if (mode == Mode::html) {
        tree->parser->setOptions(ignoreOptions(ignore));
        if (!allow.is_none()) {
            tree->parser->setAllowedElements(allowedNames(allow));
        }
    }
    return tree;
}

py::object documentOf(const std::shared_ptr<Tree> &tree, torv::Node document) {
    if (!document) {
        throw std::bad_alloc(); // the builder found no memory for the document node
    }
    return wrap(tree, document.raw());
}

py::object parseBytes(Mode mode, py::handle data, py::handle ignore, py::handle allow,
                      const char *function) {
    auto tree = newTree(mode, ignore, allow);
    Input input(data, function);
    torv::Node document;
    {
        py::gil_scoped_release released;
        document = tree->parser->parse(input.bytes());
    }
    return documentOf(tree, document);
}

py::object parseFile(Mode mode, py::handle path, py::handle ignore, py::handle allow) {
    auto tree = newTree(mode, ignore, allow);
    // os.fsencode takes str, bytes and path-like objects, and raises TypeError for the rest.
    py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    const std::string name = cString(encoded.cast<std::string>(), "a path");
    torv::Node document;
    try {
        py::gil_scoped_release released;
        document = tree->parser->parseFile(name);
    } catch (const std::system_error &error) {
        raiseOSError(error, path);
    }
    return documentOf(tree, document);
}

constexpr const char *parseHtmlDoc = R"(parse_html(data, *, ignore=(), allow=None)
--

Parses HTML and returns its document tree, repaired as torv repairs HTML (elements such as
br, img, li and p need no end tag; an end tag closes outer elements once the inner ones are
closed; an end tag naming no open element is dropped). data is str (read as UTF-8) or a
bytes-like object, which is not decoded: bytes that are not UTF-8 read as U+FFFD.

ignore: what not to build, a name or a collection of names: 'elements', 'text',
'blank_text' (texts of spaces, tabs and line breaks only, empty ones included) or 'comments'.
allow: None, or the names of the only elements to keep as markup; the others stay in the tree
but are written out with their tags as text. Attributes are not filtered.

The GIL is released while the bytes are scanned.)";

constexpr const char *parseXmlDoc = R"(parse_xml(data)
--

Parses XML and returns its document tree. Nothing is repaired: elements nest as the tags
arrive and every end tag closes the innermost open element. <?...?> makes no element; there
are no namespaces, DTDs or CDATA sections. data is str (read as UTF-8) or a bytes-like
object. The GIL is released while the bytes are scanned.)";

constexpr const char *parseHtmlFileDoc = R"(parse_html_file(path, *, ignore=(), allow=None)
--

parse_html of the bytes of a file, read in pieces. path is str, bytes or a path-like object;
OSError (FileNotFoundError, PermissionError, IsADirectoryError, ...) when it cannot be read.)";

constexpr const char *parseXmlFileDoc = R"(parse_xml_file(path)
--

parse_xml of the bytes of a file, read in pieces; OSError when it cannot be read.)";

} // namespace

void bindParsing(py::module_ &module) {
    py::tuple nothing;
    module.def(
        "parse_html",
        [](py::object data, py::object ignore, py::object allow) {
            return parseBytes(Mode::html, data, ignore, allow, "parse_html");
        },
        py::arg("data"), py::kw_only(), py::arg("ignore") = nothing, py::arg("allow") = py::none(),
        parseHtmlDoc);
    module.def(
        "parse_xml",
        [](py::object data) {
            return parseBytes(Mode::xml, data, py::tuple(), py::none(), "parse_xml");
        },
        py::arg("data"), parseXmlDoc);
    module.def(
        "parse_html_file",
        [](py::object path, py::object ignore, py::object allow) {
            return parseFile(Mode::html, path, ignore, allow);
        },
        py::arg("path"), py::kw_only(), py::arg("ignore") = nothing, py::arg("allow") = py::none(),
        parseHtmlFileDoc);
    module.def(
        "parse_xml_file",
        [](py::object path) { return parseFile(Mode::xml, path, py::tuple(), py::none()); },
        py::arg("path"), parseXmlFileDoc);
}

} // namespace torv::python
