// parse_html, parse_html_fragment, parse_xml and the file forms. Each parse has a parser of its
// own, so documents share nothing and the scan runs with the GIL released.
#include "document.h"
#include "input.h"
#include "os_error.h"
#include "strings.h"

#include <string>
#include <system_error>
#include <vector>

namespace torv::python {

namespace {

// Gives Python its parse functions. bindParsing registers a lambda for each, which gathers the
// arguments in an HtmlRequest and hands it to parseBytes or parseFile; for the two whole-document
// HTML forms, htmlRequest checks them first. Both have newTree make a Tree whose parser is set up
// from the request, run that parser with the GIL released, and let documentOf wrap the resulting
// node. Arguments are read and options set before the GIL is let go, because both touch Python
// objects.
struct IgnoreName {
    const char *name;
    HtmlOptions option;
};

// Adding a row makes a name acceptable, but the error text in ignoreOption and parseHtmlDoc list
// the names by hand and have to follow.
constexpr IgnoreName ignoreNames[] = {
    {"elements", HtmlOptions::ignoreElements},
    {"text", HtmlOptions::ignoreText},
    {"comments", HtmlOptions::ignoreComments},
    {"blank_text", HtmlOptions::ignoreBlankText},
};

// Maps one name to its option by exact comparison, so 'Text' is an unknown name: ValueError for a
// wrong str, TypeError for anything that is not a str.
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
    // This test has to come before the one for iterables, because a str is iterable too: 'text'
    // would otherwise become 't', 'e', 'x', 't', and each letter would be looked up as a name.
    if (py::isinstance<py::str>(names)) {
        items.push_back(names);
        return items;
    }
    // None is not iterable and ends here. A bytes object gets through and yields ints, which the
    // callers then refuse by their type.
    if (!py::isinstance<py::iterable>(names)) {
        throw py::type_error(std::string(parameter) + " takes a str or a collection of str, not " +
                             Py_TYPE(names.ptr())->tp_name);
    }
    for (py::handle item : names) {
        items.push_back(item);
    }
    return items;
}

// Joins the options as flags, so order and duplicates make no difference: ('text', 'comments')
// gives ignoreText | ignoreComments, and an empty collection gives none.
HtmlOptions ignoreOptions(py::handle ignore) {
    HtmlOptions options = HtmlOptions::none;
    for (py::handle name : namesOf(ignore, "ignore")) {
        options = options | ignoreOption(name);
    }
    return options;
}

// Callers test for None first, since namesOf would refuse it. An empty collection is not the same
// as None: it yields an empty list, which newTree still hands to the parser.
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

// How parse_html and parse_html_file were asked to build: which tree and with what.
struct HtmlRequest {
    // parse_html_fragment relies on this default; the XML forms overwrite it.
    Mode mode = Mode::html5;
    // Borrowed, like allow: the py::object parameters of the lambdas in bindParsing own the
    // references and outlive the parse. Fragment and XML requests leave both null, so they may be
    // read only in Mode::html.
    py::handle ignore;
    py::handle allow;
    bool scripting = false;
    std::string fragment; // the context element, for parse_html_fragment
};

// tree='standard' (the default) or 'forgiving'; ignore= and allow= belong to the forgiving
// builder and scripting= to the standard one, and are refused with TypeError elsewhere rather
// than left without effect.
HtmlRequest htmlRequest(const char *function, py::handle tree, py::handle ignore, py::handle allow,
                        bool scripting) {
    HtmlRequest request;
    const std::string name = utf8Argument(tree, "tree");
    if (name == "forgiving") {
        request.mode = Mode::html;
    } else if (name != "standard") {
        throw py::value_error(std::string(function) + ": tree is 'standard' or 'forgiving', not '" +
                              name + "'");
    }
    // An allow that is not None settles this without looking at ignore; a bad ignore is then found
    // in newTree. Without allow, ignore is converted here, so ignore='bogus' with the standard
    // tree raises ValueError for the name before the TypeError below is reached. An empty ignore
    // counts as not given.
    const bool filters = !allow.is_none() || ignoreOptions(ignore) != HtmlOptions::none;
    if (request.mode == Mode::html5 && filters) {
        throw py::type_error(std::string(function) +
                             ": ignore= and allow= need tree='forgiving'; the standard tree "
                             "keeps every node");
    }
    if (request.mode == Mode::html && scripting) {
        throw py::type_error(std::string(function) + ": scripting= needs tree='standard'");
    }
    request.ignore = ignore;
    request.allow = allow;
    request.scripting = scripting;
    return request;
}

// Makes the Tree and sets only the options its mode has; Mode::xml takes none. It reads ignore and
// allow, so it needs the GIL.
std::shared_ptr<Tree> newTree(const HtmlRequest &request) {
    auto tree = std::make_shared<Tree>(request.mode);
    if (request.mode == Mode::html5) {
        tree->parser->setScripting(request.scripting);
        tree->parser->setFragmentContext(request.fragment);
    } else if (request.mode == Mode::html) {
        tree->parser->setOptions(ignoreOptions(request.ignore));
        if (!request.allow.is_none()) {
            tree->parser->setAllowedElements(allowedNames(request.allow));
        }
    }
    return tree;
}

// An empty node is the sign that the parse failed for lack of memory; pybind11 turns bad_alloc
// into MemoryError.
py::object documentOf(const std::shared_ptr<Tree> &tree, torv::Node document) {
    if (!document) {
        throw std::bad_alloc(); // the builder found no memory for the document node
    }
    return wrap(tree, document.raw());
}

py::object parseBytes(const HtmlRequest &request, py::handle data, const char *function) {
    // Built before the data is looked at, so a mistake in the options is reported ahead of one in
    // data.
    auto tree = newTree(request);
    // Constructed with the GIL held and kept in the outer scope, so that it outlives the block in
    // which the parser reads its bytes.
    Input input(data, function);
    torv::Node document;
    {
        py::gil_scoped_release released;
        document = tree->parser->parse(input.bytes());
    }
    return documentOf(tree, document);
}

py::object parseFile(const HtmlRequest &request, py::handle path) {
    auto tree = newTree(request);
    // os.fsencode takes str, bytes and path-like objects, and raises TypeError for the rest.
    py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    // The path goes to the parser as a string of its own, so no Python object is touched while the
    // GIL is released.
    const std::string name = cString(encoded.cast<std::string>(), "a path");
    torv::Node document;
    // The release sits inside the try on purpose: unwinding destroys it, and so takes the GIL
    // back, before the catch body runs. raiseOSError sets a Python exception and could not do so
    // without the GIL.
    try {
        py::gil_scoped_release released;
        document = tree->parser->parseFile(name);
    } catch (const std::system_error &error) {
        // Passes the path as the caller gave it, not the encoded one, so the exception's filename
        // is that same object. The call does not return, so the line after the try is reached only
        // when parseFile threw nothing.
        raiseOSError(error, path);
    }
    return documentOf(tree, document);
}

// The signature on the first line is written by hand, here and in the strings below; names, order
// and defaults have to match the py::arg lists in bindParsing.
constexpr const char *parseHtmlDoc =
    R"(parse_html(data, *, tree='standard', scripting=False, ignore=(), allow=None)
--

Parses HTML and returns its document tree. data is str (read as UTF-8) or a bytes-like object,
read as UTF-8 whatever the page declares (bytes that are not UTF-8 become U+FFFD, a UTF-8 byte
order mark is dropped; Document.declared_encoding says what the page declares).

tree='standard' (the default) builds the tree a browser builds, by the HTML standard's parsing
algorithm: html, head and body are added, tables, lists and misnested formatting are repaired
as a browser repairs them, script and style hold their text, and texts and attribute values
hold characters (references were decoded once). Elements carry their namespace (SVG and
MathML keep the case of their names: foreignObject, viewBox), the DOCTYPE is
Document.doctype, and html writes the tree as a browser serializes it. scripting=True parses
as a browser that runs scripts: noscript then holds text.

tree='forgiving' builds torv's forgiving tree, which keeps the markup as written and repairs
only a few habits (elements such as br, img, li and p need no end tag; an end tag closes outer
elements once the inner ones are closed; an end tag naming no open element is dropped); its
texts and values hold the markup, references as written. Only it takes ignore and allow:
ignore: what not to build, a name or a collection of names: 'elements', 'text',
'blank_text' (texts of spaces, tabs and line breaks only, empty ones included) or 'comments'.
allow: None, or the names of the only elements to keep as markup; the others stay in the tree
but are written out with their tags as text. Attributes are not filtered.

TypeError when ignore or allow is given with tree='standard', or scripting with 'forgiving';
ValueError for another tree. The GIL is released while the bytes are parsed.)";

constexpr const char *parseHtmlFragmentDoc =
    R"(parse_html_fragment(data, context='div', *, scripting=False)
--

Parses HTML as the contents of a context element, as a browser parses what is assigned to that
element's innerHTML (the HTML standard's fragment parsing algorithm), and returns a Node of
type NodeType.DOCUMENT_FRAGMENT that holds what it parsed: parse_html_fragment('<td>x',
'tr') gives a td, which in a div would be plain text. context is an HTML element's name ('div',
'td', 'select', 'textarea', 'title', ... in any case), or 'svg NAME' or 'math NAME' for an SVG
or MathML element ('svg path', 'math mi'); ValueError for anything else. data and scripting as
for parse_html. The GIL is released while the bytes are parsed.)";

constexpr const char *parseXmlDoc = R"(parse_xml(data)
--

Parses XML and returns its document tree. Nothing is repaired: elements nest as the tags
arrive and every end tag closes the innermost open element. <?...?> makes no element; there
are no namespaces, DTDs or CDATA sections. data is str (read as UTF-8) or a bytes-like
object. The GIL is released while the bytes are scanned.)";

constexpr const char *parseHtmlFileDoc =
    R"(parse_html_file(path, *, tree='standard', scripting=False, ignore=(), allow=None)
--

parse_html of the bytes of a file, read in pieces. path is str, bytes or a path-like object;
OSError (FileNotFoundError, PermissionError, IsADirectoryError, ...) when it cannot be read.)";

constexpr const char *parseXmlFileDoc = R"(parse_xml_file(path)
--

parse_xml of the bytes of a file, read in pieces; OSError when it cannot be read.)";

// The fragment's context as the C++ Parser takes it; ValueError for one that names no element.
std::string fragmentContext(py::handle context) {
    std::string text = utf8Argument(context, "context");
    // An empty context is refused here, whatever the parser makes of it: newTree hands the same
    // setter an empty fragment for a whole document, so empty cannot also name an element.
    bool named = !text.empty();
    try {
        // A throwaway parser serves only to test the text. newTree sets the same text again on the
        // parser that does the work.
        Parser(Mode::html5).setFragmentContext(text);
    } catch (const std::invalid_argument &) {
        named = false;
    }
    if (!named) {
        throw py::value_error("parse_html_fragment: context is an element name, or 'svg' or "
                              "'math' and a name, not '" +
                              text + "'");
    }
    return text;
}

} // namespace

void bindParsing(py::module_ &module) {
    // One empty tuple is the default of ignore in both HTML functions; a tuple cannot change, so
    // sharing it between calls is harmless.
    py::tuple nothing;
    module.def(
        "parse_html",
        [](py::object data, py::object tree, bool scripting, py::object ignore, py::object allow) {
            return parseBytes(htmlRequest("parse_html", tree, ignore, allow, scripting), data,
                              "parse_html");
        },
        py::arg("data"), py::kw_only(), py::arg("tree") = "standard", py::arg("scripting") = false,
        py::arg("ignore") = nothing, py::arg("allow") = py::none(), parseHtmlDoc);
    module.def(
        "parse_html_fragment",
        [](py::object data, py::object context, bool scripting) {
            // Skips htmlRequest, since there is no tree, ignore or allow to check; the mode stays
            // html5, the one in which newTree passes the context on.
            HtmlRequest request;
            request.scripting = scripting;
            request.fragment = fragmentContext(context);
            return parseBytes(request, data, "parse_html_fragment");
        },
        py::arg("data"), py::arg("context") = "div", py::kw_only(), py::arg("scripting") = false,
        parseHtmlFragmentDoc);
    module.def(
        "parse_xml",
        [](py::object data) {
            HtmlRequest request;
            // With Mode::xml newTree sets no options, so the other fields of the request are never
            // read.
            request.mode = Mode::xml;
            return parseBytes(request, data, "parse_xml");
        },
        py::arg("data"), parseXmlDoc);
    module.def(
        "parse_html_file",
        [](py::object path, py::object tree, bool scripting, py::object ignore, py::object allow) {
            return parseFile(htmlRequest("parse_html_file", tree, ignore, allow, scripting), path);
        },
        py::arg("path"), py::kw_only(), py::arg("tree") = "standard", py::arg("scripting") = false,
        py::arg("ignore") = nothing, py::arg("allow") = py::none(), parseHtmlFileDoc);
    module.def(
        "parse_xml_file",
        [](py::object path) {
            HtmlRequest request;
            request.mode = Mode::xml;
            return parseFile(request, path);
        },
        py::arg("path"), parseXmlFileDoc);
}

} // namespace torv::python
