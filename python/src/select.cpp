// CSS selectors: torv.Selector, Node.select, Node.select_first and Node.matches over the
// library's selector functions, and torv.SelectorError for a selector that does not compile.
#include "document.h"
#include "strings.h"

#include <memory>
#include <new>
#include <string>
#include <torv/select.h>

namespace torv::python {

namespace {

// The exception type, made once when the module loads and kept for the life of the process.
PyObject *selectorError = nullptr;

// Lets unique_ptr free a compiled selector through the library's own destroy function; unique_ptr
// skips the call when it holds null.
struct SelectorRelease {
    void operator()(DomSelectorRecord *selector) const noexcept { domSelectorDestroy(selector); }
};

// A compiled selector list; read-only once made, so any thread may match with it.
struct Selector {
    // Sole owner of the compiled form, which makes Selector movable but not copyable: it is
    // returned from compile by value and passed on by const reference.
    std::unique_ptr<DomSelectorRecord, SelectorRelease> record;
    py::str text;
    // Kept only to be reported by the xml property and by repr. Matching never reads it, since the
    // rules were fixed when the record was compiled, so changing it later would have no effect on
    // results.
    bool xml = false;
};

// Turns a failed compile into a Python exception and never returns. A negative offset marks a
// failure that has no place in the text and is raised as MemoryError; zero or more is a byte
// position and becomes a SelectorError.
[[noreturn]] void raiseSelectorError(const DomSelectorErrorRecord &error) {
    if (error.offset < 0) {
        throw std::bad_alloc();
    }
    // The type is called to build an instance first, because the offset attribute needs an object
    // to sit on before the exception is raised.
    py::object exception = py::reinterpret_borrow<py::object>(selectorError)(error.message);
    exception.attr("offset") = error.offset;
    PyErr_SetObject(selectorError, exception.ptr());
    // error_already_set picks up the pending Python error, so it must come after PyErr_SetObject.
    throw py::error_already_set();
}

// Needs the GIL, as it reads a Python str and may raise. A wrong type or a NUL is refused by
// utf8Argument before the library sees the text.
Selector compile(py::handle text, bool xml) {
    const char *css = utf8Argument(text, "a selector");
    DomSelectorErrorRecord error{};
    DomSelectorRecord *record =
        domSelectorNew(css, xml ? DOM_SELECTOR_XML : DOM_SELECTOR_HTML, &error);
    if (record == nullptr) {
        raiseSelectorError(error);
    }
    Selector selector;
    // Ownership is taken before the remaining fields are filled, so the record is freed if a later
    // step throws.
    selector.record.reset(record);
    // The unchecked cast to str is sound only because utf8Argument has already refused anything
    // else.
    selector.text = py::reinterpret_borrow<py::str>(text);
    selector.xml = xml;
    return selector;
}

bool isXml(const Node &node) {
    return node.tree->mode == Mode::xml;
}

// A Selector as given, or one compiled for the call by the rules of the node's document.
template <class Use>
auto withSelector(const Node &node, py::handle selector, Use use) {
    if (py::isinstance<Selector>(selector)) {
        return use(selector.cast<const Selector &>());
    }
    // utf8Argument would refuse other types too, but its message would not mention that a
    // torv.Selector is accepted.
    if (!py::isinstance<py::str>(selector)) {
        throw py::type_error(std::string("a selector is str or torv.Selector, not ") +
                             Py_TYPE(selector.ptr())->tp_name);
    }
    // The temporary Selector lives until use returns, so use must not hand back a reference into
    // it. Nothing is cached: a str passed in a loop is compiled again on each call.
    return use(compile(selector, isXml(node)));
}

// A null list is raised as MemoryError, so a search that matches nothing has to arrive as a list
// without nodes, which gives an empty Python list.
py::list selectAll(const Node &node, const Selector &selector) {
    DomNodeListRecord *list = domNodeSelectAll(node.record, selector.record.get());
    if (list == nullptr) {
        throw std::bad_alloc();
    }
    NodeList owned(list);
    py::list found;
    for (torv::Node match : owned) {
        // Each match is wrapped with the tree of the starting node, the one it was found in.
        found.append(wrap(node.tree, match.raw()));
    }
    return found;
}

// Unlike selectAll, this does not test for null: the result goes straight to wrap, on which the
// None for no match depends.
py::object selectFirst(const Node &node, const Selector &selector) {
    return wrap(node.tree, domNodeSelectFirst(node.record, selector.record.get()));
}

bool matches(const Node &node, const Selector &selector) {
    return domSelectorMatches(selector.record.get(), node.record) != 0;
}

constexpr const char *selectorDoc = R"doc(Selector(css, *, xml=False)
--

A CSS selector list compiled once, to select with many times (and from many threads):

    links = torv.Selector("a[href]:not([href^='#'])")
    for doc in docs:
        hrefs = [a.get("href") for a in links.select(doc)]

Supported: type, universal, #id, .class and attribute selectors ([a], =, ~=, |=, ^=, $=, *=,
with the i and s flags), the combinators ' ', >, + and ~, lists, and the structural and
logical pseudo-classes (:first-child, :nth-child(An+B of S), :not(), :is(), :where(), :has(),
...). Names compare in any case; ids, classes and attribute values exactly, after their
character references are decoded. xml=True reads values by XML rules and compares them all
exactly. Raises SelectorError (a ValueError, with .offset) for an invalid selector.)doc";

constexpr const char *selectorErrorDoc =
    "A CSS selector that does not compile; a ValueError whose offset attribute is the byte "
    "offset in the selector's UTF-8 text where it goes wrong.";

} // namespace

// Must run after Node has been added to the module, because the last part looks it up there and
// adds methods to it.
void bindSelectors(py::module_ &module) {
    // With ValueError as the base, callers that catch ValueError also catch SelectorError. The new
    // reference returned here stays with the static pointer and is not released.
    selectorError = PyErr_NewExceptionWithDoc("torv.SelectorError", selectorErrorDoc,
                                              PyExc_ValueError, nullptr);
    if (selectorError == nullptr) {
        throw py::error_already_set();
    }
    // Borrowing adds a reference for the module, so the static pointer stays valid even if the
    // attribute is deleted from the module.
    module.attr("SelectorError") = py::reinterpret_borrow<py::object>(selectorError);

    py::class_<Selector>(module, "Selector", selectorDoc)
        .def(py::init([](py::handle css, bool xml) { return compile(css, xml); }), py::arg("css"),
             py::kw_only(), py::arg("xml") = false)
        .def_property_readonly(
            "css", [](const Selector &s) { return s.text; }, "The selector's text.")
        .def_property_readonly(
            "xml", [](const Selector &s) { return s.xml; }, "Whether values follow XML rules.")
        .def(
            "select", [](const Selector &s, const Node &n) { return selectAll(n, s); },
            py::arg("node"),
            "select(node)\n--\n\nEvery element below node that matches, in document order.")
        .def(
            "select_first", [](const Selector &s, const Node &n) { return selectFirst(n, s); },
            py::arg("node"),
            "select_first(node)\n--\n\nThe first element below node that matches, or None.")
        .def(
            "matches", [](const Selector &s, const Node &n) { return matches(n, s); },
            py::arg("node"),
            "matches(node)\n--\n\nWhether node is an element that matches, in its tree.")
        .def("__repr__", [](const Selector &s) {
            // Python's repr quotes and escapes the text, so a selector for a with xml set prints
            // as torv.Selector('a', xml=True).
            return "torv.Selector(" + py::repr(s.text).cast<std::string>() +
                   (s.xml ? ", xml=True)" : ")");
        });

    // Node is fetched as an existing class and extended, not registered again. If it is absent,
    // the attribute lookup raises.
    auto node = py::reinterpret_borrow<py::class_<Node>>(module.attr("Node"));
    node.def(
            "select",
            [](const Node &n, py::handle css) {
                return withSelector(n, css, [&](const Selector &s) { return selectAll(n, s); });
            },
            py::arg("css"),
            "select(css)\n--\n\nEvery element below this node that matches the CSS selector "
            "(str or torv.Selector), in document order, as a list. A str is compiled by the "
            "rules of the document (HTML or XML). SelectorError (a ValueError) when it is "
            "invalid.")
        .def(
            "select_first",
            [](const Node &n, py::handle css) {
                return withSelector(n, css, [&](const Selector &s) { return selectFirst(n, s); });
            },
            py::arg("css"),
            "select_first(css)\n--\n\nThe first element below this node that matches, or None.")
        .def(
            "matches",
            [](const Node &n, py::handle css) {
                return withSelector(n, css, [&](const Selector &s) { return matches(n, s); });
            },
            py::arg("css"),
            "matches(css)\n--\n\nWhether this node is an element that matches the selector.");
}

} // namespace torv::python
