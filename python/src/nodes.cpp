// The Node and Document classes: reading, navigation, attributes, typed values, search and
// writing out. Every call holds the GIL, so a tree is never read and changed at once.
#include "document.h"
#include "strings.h"
#include "typed.h"
#include "walk.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <torv/text.h>

namespace torv::python {

namespace {

// Takes null as well, so a caller can pass a link such as firstChild or nextSibling without
// testing it first.
bool isElement(const DomNodeRecord *record) {
    return record != nullptr && record->nodeType == DOM_NODE_TYPE_ELEMENT;
}

// The record given is itself a candidate, so next_element passes the node's next sibling and root
// passes the document's first child. With the siblings text, comment, p, a call on the text
// returns p. When no element is left the loop ends on null, and null is returned.
DomNodeRecord *nextElement(DomNodeRecord *record) {
    while (record != nullptr && !isElement(record)) {
        record = record->nextSibling;
    }
    return record;
}

// Like nextElement but backwards: the record given is tried first, so prev_element has to pass the
// previous sibling and not the node itself.
DomNodeRecord *previousElement(DomNodeRecord *record) {
    while (record != nullptr && !isElement(record)) {
        record = record->previousSibling;
    }
    return record;
}

// Fills a new list in one go, so a caller can remove or move nodes while looping over it: the list
// keeps the children as they were at the time of the call.
py::list childrenOf(const Node &node, bool elementsOnly) {
    py::list children;
    for (DomNodeRecord *child = node.record->firstChild; child != nullptr;
         child = child->nextSibling) {
        if (!elementsOnly || isElement(child)) {
            children.append(wrap(node.tree, child));
        }
    }
    return children;
}

// Descendants only: the library's search starts with the node itself.
py::object findFirst(const Node &node, py::handle name) {
    const char *wanted = utf8Argument(name, "name");
    for (DomNodeRecord *child = node.record->firstChild; child != nullptr;
         child = child->nextSibling) {
        // Each child's whole subtree is searched before the next sibling, which makes the first
        // match the first in document order. If the children are p and i, and p holds another i, a
        // search for i returns the one inside p.
        if (DomNodeRecord *found = domNodeFindNodeByName(child, wanted)) {
            return wrap(node.tree, found);
        }
    }
    return py::none();
}

py::list findEvery(const Node &node, py::handle name) {
    py::list found;
    for (torv::Node match : torv::Node(node.record).findAll(utf8Argument(name, "name"))) {
        // findAll counts the node it starts from, so that one is left out here to agree with
        // findFirst: find_all('div') on a div lists the divs inside it, not the div itself.
        if (match.raw() != node.record) {
            found.append(wrap(node.tree, match.raw()));
        }
    }
    return found;
}

// The name object itself becomes the argument of the KeyError, as with a dict. The exception is
// first set in Python, and error_already_set then picks it up and carries it through the C++
// frames, so the two lines must stay in this order.
[[noreturn]] void throwKeyError(py::handle name) {
    PyErr_SetObject(PyExc_KeyError, name.ptr());
    throw py::error_already_set();
}

// The markup of the node and its subtree, handed to make (a str or bytes maker).
template <class Make>
py::object serialized(const Node &node, Make make) {
    char *text = nullptr;
    const int32_t length = domNodeSerializeToString(node.record, &text);
    // Takes ownership before anything can throw, so the text is also freed when make fails to
    // build its Python object. The length and text stay valid during make, which has to copy what
    // it keeps.
    std::unique_ptr<char, FreeText> owned(text);
    // A null text is reported as running out of memory; pybind11 turns bad_alloc into a
    // MemoryError.
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    return make(text, static_cast<size_t>(length));
}

// Whether an attribute value is read as stored: when asked, or when it holds no reference to
// decode, or when its tree holds characters already.
bool readsAsStored(const Node &node, const char *value, bool raw) {
    // holdsCharacters has to be asked before the search for an ampersand: in a tree that holds
    // characters, an ampersand in a value is plain text, and decoding it would change a value that
    // was already decoded. A value without an ampersand skips the copy that charactersOf makes.
    return raw || holdsCharacters(node.record) || std::strchr(value, '&') == nullptr;
}

// The characters of an attribute value, its references decoded by the rules of its tree.
std::string charactersOf(const Node &node, const char *value) {
    // Only Mode::xml selects the XML rules; a tree of any other mode gets the rules for HTML
    // attribute values, including a document built from Python.
    return decodeReferences(value, node.tree->mode == Mode::xml ? ReferenceRules::xml
                                                                : ReferenceRules::htmlAttribute);
}

// Serves both get and node[name]. A null from the library means there is no such attribute, and
// the fallback is then returned as it was given. An attribute that is there with an empty value is
// not null, so it gives '' and not the fallback.
py::object attribute(const Node &node, py::handle name, py::object fallback, bool raw) {
    const char *value = domElementGetAttribute(node.record, utf8Argument(name, "name"));
    if (value == nullptr) {
        return fallback;
    }
    if (readsAsStored(node, value, raw)) {
        return decoded(value);
    }
    const std::string characters = charactersOf(node, value);
    return decoded(characters.data(), characters.size());
}

// Finds the characters the way attribute does with raw off, then hands them to readTyped. The
// fallback is returned unconverted: attr_as(int, 'width', 'none') gives the str 'none' when there
// is no width.
py::object attributeAs(const Node &node, py::handle type, py::handle name, py::object fallback) {
    const char *value = domElementGetAttribute(node.record, utf8Argument(name, "name"));
    if (value == nullptr) {
        return fallback;
    }
    if (readsAsStored(node, value, false)) {
        return readTyped(type, value);
    }
    // The temporary string lives until the end of the full expression, so the pointer is good for
    // the whole readTyped call. Splitting this into two statements needs a named string.
    return readTyped(type, charactersOf(node, value).c_str());
}

void setValue(const Node &node, py::handle value) {
    const int32_t type = node.record->nodeType;
    // Tested before the value is converted, so on a node of another type the caller gets this
    // error whatever value was passed.
    if (type != DOM_NODE_TYPE_TEXT && type != DOM_NODE_TYPE_COMMENT) {
        throw py::type_error("only text and comment nodes have a value to set");
    }
    // storeWith is given two ways to store: one takes a type code with raw data and its size, the
    // other takes text. The text goes in exactly as it comes, without the storedText step that
    // setAttribute uses, so the caller of node.value supplies the form the tree stores.
    TypedValue typed(value);
    typed.storeWith([&](uint32_t code, const void *data,
                        uint32_t size) { domNodeSetValueVariant(node.record, code, data, size); },
                    [&](const char *text) { domNodeSetValue(node.record, text); });
}

py::list attributeNames(const Node &node) {
    // Attributes are records of their own, linked through nextSibling from the attributes field,
    // and the names come out in that order. A node without attributes gives an empty list, and a
    // record without a name gives ''.
    py::list names;
    for (DomNodeRecord *attribute = node.record->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        names.append(decoded(attribute->nodeName != nullptr ? attribute->nodeName : ""));
    }
    return names;
}

std::string describe(const Node &node) {
    const DomNodeRecord *record = node.record;
    const char *name = record->nodeName != nullptr ? record->nodeName : "";
    switch (record->nodeType) {
        case DOM_NODE_TYPE_DOCUMENT:
            return "<torv.Document>";
        case DOM_NODE_TYPE_ELEMENT:
            return "<torv.Node element " + py::repr(decoded(name)).cast<std::string>() + ">";
        case DOM_NODE_TYPE_DOCUMENT_TYPE:
            return "<torv.Node doctype " + py::repr(decoded(name)).cast<std::string>() + ">";
        case DOM_NODE_TYPE_DOCUMENT_FRAGMENT:
            return "<torv.Node fragment>";
        default: {
            // Made into a Python str before it is cut, so the 40 below counts characters and not
            // bytes, and a character of several bytes is not split.
            py::str value = decoded(record->nodeValue != nullptr ? record->nodeValue : "");
            constexpr size_t shown = 40;
            // repr adds the quotes and escapes line breaks, which keeps the description on one
            // line. The cut comes before repr, so a closing quote is present: a text of 50
            // characters shows 40 in quotes with three dots after them, and one of exactly 40
            // shows no dots.
            std::string text = py::repr(value[py::slice(0, shown, 1)]).cast<std::string>();
            if (py::len(value) > shown) {
                text += "...";
            }
            // A type without a case above is described by its node name in place of a kind.
            std::string kind = record->nodeType == DOM_NODE_TYPE_TEXT      ? "text"
                               : record->nodeType == DOM_NODE_TYPE_COMMENT ? "comment"
                                                                           : name;
            return "<torv.Node " + kind + " " + text + ">";
        }
    }
}

// The namespace of an element of the standard HTML tree, as the DOM's namespaceURI names it.
py::object namespaceOf(const Node &node) {
    // Keeps the namespace code from being read for texts, comments and documents. An element whose
    // code is none of the three below gives None too.
    if (!isElement(node.record)) {
        return py::none();
    }
    switch (node.record->nodeNamespace) {
        case DOM_NAMESPACE_HTML:
            return py::str("http://www.w3.org/1999/xhtml");
        case DOM_NAMESPACE_SVG:
            return py::str("http://www.w3.org/2000/svg");
        case DOM_NAMESPACE_MATHML:
            return py::str("http://www.w3.org/1998/Math/MathML");
        default:
            return py::none();
    }
}

py::object doctypeOf(const Document &document) {
    // Looks at the direct children and stops at the first doctype. Without one, child ends as
    // null, which wrap turns into None.
    DomNodeRecord *child = document.record->firstChild;
    while (child != nullptr && child->nodeType != DOM_NODE_TYPE_DOCUMENT_TYPE) {
        child = child->nextSibling;
    }
    return wrap(document.tree, child);
}

py::object declaredEncodingOf(const Document &document) {
    // The name comes from the parser the tree still holds, so without a parser there is nothing to
    // ask. The parser speaks for the document at the top of the tree, so a Document that is not
    // that top also gives None.
    if (!document.tree->parser || document.tree->top() != document.record) {
        return py::none();
    }
    const std::optional<std::string_view> name = document.tree->parser->declaredEncoding();
    return name ? py::object(decoded(name->data(), name->size())) : py::none();
}

// Iterates the descendants of a node in document order, all of them or those of one type. The
// next node is found when it is asked for, from the node given out last: below it and on, or,
// when the loop body took that node out of its place, from the node that followed its subtree
// then. Both are held as Nodes, so whatever the body changes, the walk only ever reads records
// that are alive (and goes on in whichever tree they are in now).
struct Descendants {
    py::object root;                            // the Node below which the walk goes
    py::object given;                           // the Node given out last, or None
    const DomNodeRecord *givenParent = nullptr; // its parent when it was given out
    py::object following;                       // the Node after its subtree then, or None
    int32_t type = 0;                           // 0: every node
    bool started = false;

    // The first node of the type from record on, in document order below top.
    DomNodeRecord *wanted(const DomNodeRecord *top, DomNodeRecord *record) const {
        // The record given is tried first, so a caller passes the first candidate and not the node
        // before it. With type 0 it is returned at once. nextInDocumentOrder is told the top, so
        // the search ends with null there and does not run on into the rest of the tree.
        while (record != nullptr && type != 0 && record->nodeType != type) {
            record = nextInDocumentOrder(top, record);
        }
        return record;
    }

    // The first call starts at the root's first child, and later calls start from the node given
    // out last. Once the walk has ended, given is None, neither branch sets next, and each further
    // call raises StopIteration again.
    py::object advance() {
        const Node &top = root.cast<const Node &>();
        // Tracks which Node the next record was reached from, because its tree is the one the new
        // Nodes must hold. The loop body may have moved that node into a different tree than the
        // root's.
        const Node *from = &top;
        DomNodeRecord *next = nullptr;
        if (!started) {
            started = true;
            next = top.record->firstChild;
        } else if (!given.is_none()) {
            from = &given.cast<const Node &>();
            // The parent is compared, not read, so givenParent may point to a record that is gone
            // by now. A node moved to another place under the same parent counts as still in
            // place, and the walk goes on from its new position.
            if (from->record->parentNode == givenParent) {
                next = nextInDocumentOrder(top.record, from->record);
            } else if (!following.is_none()) {
                // This node has not been given out yet, so it is the next candidate itself. Take a
                // list with the items one and two: when the body removes one after receiving it,
                // the text inside one is skipped and two comes next.
                from = &following.cast<const Node &>();
                next = from->record;
            }
        }
        next = wanted(top.record, next);
        // Keeps what `from` points into alive until the new Nodes hold its tree.
        const std::shared_ptr<Tree> tree = from->tree;
        // This assignment can release the Node that from points to, so the lines after it use tree
        // and next and leave from alone.
        given = wrap(tree, next);
        // The wanted one, which is mostly the node given out next: one Node for both.
        following = next != nullptr
                        ? wrap(tree, wanted(top.record, nextAfterSubtree(top.record, next)))
                        : py::none();
        // Comes after given and following have been set, so at the end both are None and the walk
        // no longer keeps a node of its own alive besides the root.
        if (next == nullptr) {
            throw py::stop_iteration();
        }
        // Recorded before the node reaches the loop body, so the next call can tell whether the
        // body moved it.
        givenParent = next->parentNode;
        return given;
    }
};

Descendants descendantsOf(py::object self, py::handle type) {
    // The walk keeps the Python object and not just its record, so the root stays alive even in a
    // loop over a node nobody else holds.
    Descendants walk{self, py::none(), nullptr, py::none(), 0, false};
    if (!type.is_none()) {
        // bool is a subclass of int in Python, so without the second test True would pass as type
        // code 1. NodeType members are ints and are accepted, and so is a plain int; 0 walks every
        // node, as None does.
        if (!py::isinstance<py::int_>(type) || PyBool_Check(type.ptr())) {
            throw py::type_error("iter() takes a NodeType or None");
        }
        walk.type = type.cast<int32_t>();
    }
    return walk;
}

constexpr const char *nodeDoc =
    R"(A node of a tree: an element, a text, a comment or the document itself, and in the
standard HTML tree also the DOCTYPE and a fragment (a template's contents).

Nodes come from parsing, from torv.element, torv.text_node and torv.comment, and from copy().
Each keeps its tree alive, so a node stays usable however long it is kept, also after it was
removed or moved to another document. Names compare without regard to ASCII letter case. Texts
and values are decoded as UTF-8 (bytes that are not UTF-8 read as U+FFFD). text and attribute
values (get, attrs, node[name]) give characters, their references such as &amp; decoded; value
and get(name, raw=True) give the string as stored: the markup in the forgiving and the XML
trees, the characters already in the standard HTML tree, whose parser decoded them.

The forgiving parser delivers a text, empty or not, before every tag, so element-only forms of
the navigation are given beside the plain ones: child_elements, next_element, prev_element.)";

constexpr const char *documentDoc = R"(Document(mode)
--

The document node of a tree: the top of a parse, or a new empty document to build with mode
'html' or 'xml' (how its texts and attribute values are read and its selectors compiled), in
which texts and values hold markup as in the forgiving tree.

A Document is a Node of type NodeType.DOCUMENT named '#document'; root is its first element,
doctype its DOCTYPE (the standard HTML tree) and declared_encoding the encoding the page
declares. save(path) writes it to a file.)";

} // namespace

// Both set() and node[name] = value end here. It stands outside the unnamed namespace, so other
// source files can call it too.
void setAttribute(const Node &node, py::handle name, py::handle value) {
    if (!isElement(node.record)) {
        throw py::type_error("only elements have attributes to set");
    }
    const char *key = utf8Argument(name, "name");
    // Made after the element test and after the key, so a wrong node is reported before a wrong
    // value. Typed values go to the library with their code and size; text takes the other
    // callback.
    TypedValue typed(value);
    typed.storeWith(
        [&](uint32_t code, const void *data, uint32_t size) {
            domElementSetAttributeVariant(node.record, key, code, data, size);
        },
        [&](const char *text) {
            // Unlike in setValue, the text passes through storedText, which gives it the form this
            // tree keeps, so that get reads the same characters back. The temporary it returns
            // lives until the library call is over.
            domElementSetAttribute(node.record, key, storedText(node.record, text, true).c_str());
        });
}

void bindNodes(py::module_ &module) {
    // Registered without a constructor, so Python code gets a walk from iter() or from looping
    // over a node. __iter__ returns the walk itself, so a second loop over the same walk goes on
    // where the first stopped.
    py::class_<Descendants>(module, "_Descendants")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &Descendants::advance);

    // Node objects are handles: equality and hash below use the address of the record, so two
    // Nodes for one record are equal and find the same entry in a dict or set, while two elements
    // with the same content stay different.
    py::class_<Node> node(module, "Node", nodeDoc);
    node.def_property_readonly(
            "type", [](const Node &n) { return nodeTypeOf(n.record->nodeType); },
            "The NodeType: DOCUMENT, ELEMENT, TEXT or COMMENT, or DOCUMENT_TYPE and "
            "DOCUMENT_FRAGMENT in the standard HTML tree.")
        .def_property_readonly(
            "name",
            [](const Node &n) { return decoded(n.record->nodeName ? n.record->nodeName : ""); },
            "The tag name (in the standard HTML tree lower case for HTML elements, as adjusted "
            "for SVG and MathML ones: foreignObject; elsewhere as written), the DOCTYPE's name, "
            "or '#document', '#text', '#comment', '#document-fragment'.")
        .def_property_readonly(
            "namespace", &namespaceOf,
            "The namespace of an element of the standard HTML tree, as the DOM names it: "
            "'http://www.w3.org/1999/xhtml', 'http://www.w3.org/2000/svg' or "
            "'http://www.w3.org/1998/Math/MathML'; None for other nodes and in the other trees.")
        .def_property(
            "value", [](const Node &n) { return decodedOrNone(n.record->nodeValue); }, &setValue,
            "The text of a text or comment node as stored: in the forgiving and XML trees the "
            "markup (character references kept), in the standard HTML tree the characters; None "
            "for elements and documents. Settable on text and comment nodes, from str (stored as "
            "it is, so in the forgiving tree 'a<b' is written a<b: set text for characters), "
            "int, float or bytes, as set() stores them.")
        .def_property_readonly(
            "parent", [](const Node &n) { return wrap(n.tree, n.record->parentNode); },
            "The node holding this one, or None for the document and a node outside any tree.")
        .def_property_readonly(
            "document",
            [](const Node &n) {
                // A node that was removed, or made by itself, can sit in a tree whose top is an
                // element or a text. That top is not a document, so the property gives None.
                DomNodeRecord *top = n.tree->top();
                return top != nullptr && top->nodeType == DOM_NODE_TYPE_DOCUMENT ? wrap(n.tree, top)
                                                                                 : py::none();
            },
            "The Document this node belongs to, or None for a node outside any document.")
        .def_property_readonly(
            "children", [](const Node &n) { return childrenOf(n, false); },
            "The child nodes, a new list: elements, texts and comments.")
        .def_property_readonly(
            "child_elements", [](const Node &n) { return childrenOf(n, true); },
            "The child elements, a new list.")
        .def_property_readonly(
            "next", [](const Node &n) { return wrap(n.tree, n.record->nextSibling); },
            "The next sibling, or None.")
        .def_property_readonly(
            "prev", [](const Node &n) { return wrap(n.tree, n.record->previousSibling); },
            "The previous sibling, or None.")
        .def_property_readonly(
            "next_element",
            [](const Node &n) { return wrap(n.tree, nextElement(n.record->nextSibling)); },
            "The next sibling that is an element, or None.")
        .def_property_readonly(
            "prev_element",
            [](const Node &n) { return wrap(n.tree, previousElement(n.record->previousSibling)); },
            "The previous sibling that is an element, or None.")
        .def_property_readonly(
            "autoclose", [](const Node &n) { return n.record->autoclose != 0; },
            "Forgiving HTML tree: the element needs no end tag (br, img, li, p, ...) and is "
            "written without one.")
        .def_property_readonly(
            "closed", [](const Node &n) { return n.record->closed != 0; },
            "Forgiving HTML tree: an end tag for this element arrived while an inner element was "
            "still open.")
        .def_property_readonly(
            "escaped", [](const Node &n) { return n.record->escaped != 0; },
            "Forgiving HTML tree: the allow-list refused the element, so its tags are written out "
            "as text.")
        .def_property_readonly(
            "html",
            [](const Node &n) {
                return serialized(n, [](const char *text, size_t length) -> py::object {
                    // Goes through decoded, so bytes that are not UTF-8 become U+FFFD in html;
                    // to_bytes below hands the same markup over unchanged.
                    return decoded(text, length);
                });
            },
            "The node and its subtree written out as markup (str). The standard HTML tree is "
            "written as a browser serializes it (texts and values escaped, <br>, <p></p>, script "
            "text as it is); the others as stored, nothing escaped or indented, elements without "
            "children as <br/>.")
        .def_property(
            "text", &textOf, &setText,
            "The text below this node (the node itself for a text node), joined in document "
            "order, with character references decoded (HTML or XML rules, as the document was "
            "parsed; the standard HTML tree holds characters already). Comments and attributes "
            "are left out; script and style text is not (see visible_text). "
            "Set on an element or document, its children become one text node (none for ''); "
            "set on a text node, it becomes its value. Either way the str is stored as the tree "
            "needs (as it is in the standard HTML tree, escaped in the others), so text reads it "
            "back and it is written out as text: 'a < b' as a &lt; b.")
        .def_property_readonly(
            "visible_text", &visibleTextOf,
            "The text a reader sees below this node, as a browser's innerText gives it for the "
            "page without style sheets: no head, title, script, style or template, nor elements "
            "with hidden; blanks collapsed as a browser lays out text (kept in pre and "
            "textarea); a line of its own for each block (div, li, headings, table rows...), an "
            "empty line around each p, a line break for br and a tab between table cells.")
        .def(
            "to_bytes",
            [](const Node &n) {
                return serialized(n, [](const char *text, size_t length) -> py::object {
                    return py::bytes(text, length);
                });
            },
            "to_bytes()\n--\n\nThe markup of html as bytes, exactly as the library writes it.")
        .def("get", &attribute, py::arg("name"), py::arg("default") = py::none(), py::kw_only(),
             py::arg("raw") = false,
             "get(name, default=None, *, raw=False)\n--\n\nThe value of the attribute called "
             "name (any case), or default. The value's characters, its references decoded by "
             "the document's rules (HTML attribute values or XML): '?a=1&amp;b=2' gives "
             "'?a=1&b=2'. With raw=True, the value as stored: in the forgiving and XML trees the "
             "markup, which for a value set from a str is its escaped form ('a & b' gives "
             "'a &amp; b'); in the standard HTML tree the characters, as without raw.")
        .def("set", &setAttribute, py::arg("name"), py::arg("value"),
             "set(name, value)\n--\n\nSets or replaces an element's attribute. value is str "
             "(stored so that get gives it back and the markup stays valid: as it is in the "
             "standard HTML tree, whose writer escapes it, and escaped in the others, where "
             "'say \"hi\" & go' is stored as 'say &quot;hi&quot; &amp; go'), int (32 bits, in "
             "decimal), float (as text that reads back as the same number: 2.500000, 1e-07) or "
             "bytes (base64). A replaced attribute keeps its place and the case of its name.")
        .def(
            "unset",
            [](const Node &n, py::handle name) {
                // A missing attribute is no error here, whereas del node[name] raises KeyError for
                // it.
                domElementUnsetAttribute(n.record, utf8Argument(name, "name"));
            },
            py::arg("name"), "unset(name)\n--\n\nRemoves the attribute called name, if present.")
        .def(
            "__getitem__",
            [](const Node &n, py::handle name) {
                // None can serve as the sign for a missing attribute because a present one gives a
                // str, even when it is empty.
                py::object value = attribute(n, name, py::none(), false);
                if (value.is_none()) {
                    throwKeyError(name);
                }
                return value;
            },
            py::arg("name"))
        .def("__setitem__", &setAttribute, py::arg("name"), py::arg("value"))
        .def(
            "__delitem__",
            [](const Node &n, py::handle name) {
                const char *key = utf8Argument(name, "name");
                // Asked first because the unset call reports nothing back, and a del of a missing
                // name has to raise KeyError as a dict does.
                if (domElementGetAttribute(n.record, key) == nullptr) {
                    throwKeyError(name);
                }
                domElementUnsetAttribute(n.record, key);
            },
            py::arg("name"))
        .def("_attribute_names", &attributeNames)
        .def("attr_as", &attributeAs, py::arg("type"), py::arg("name"),
             py::arg("default") = py::none(),
             "attr_as(type, name, default=None)\n--\n\nThe attribute's characters (as get "
             "gives them) read as type: int (a signed 32-bit number; text that is no number "
             "reads as 0, as far as it is one: '12px' is 12), float, str or bytes (from "
             "base64). default when there is no such attribute.")
        .def(
            "value_as",
            [](const Node &n, py::handle type, py::object fallback) {
                // Reads the stored string as it is: references are not decoded first, unlike in
                // attr_as. The default is returned unconverted when the node has no value.
                const char *text = n.record->nodeValue;
                return text != nullptr ? readTyped(type, text) : fallback;
            },
            py::arg("type"), py::arg("default") = py::none(),
            "value_as(type, default=None)\n--\n\nThe value read as type, as attr_as reads "
            "attributes; default when the node has no value.")
        .def("find", &findFirst, py::arg("name"),
             "find(name)\n--\n\nThe first node below this one named so (any case), in document "
             "order, or None. '#text' and '#comment' find texts and comments.")
        .def("find_all", &findEvery, py::arg("name"),
             "find_all(name)\n--\n\nEvery node below this one named so (any case), in document "
             "order, as a list.")
        .def("iter", &descendantsOf, py::arg("type") = py::none(),
             "iter(type=None)\n--\n\nThe nodes below this one in document order, or only those "
             "of one NodeType: doc.iter(torv.NodeType.ELEMENT).")
        .def("__iter__", [](py::object self) { return descendantsOf(self, py::none()); })
        .def(
            "__eq__", [](const Node &a, const Node &b) { return a.record == b.record; },
            py::is_operator())
        .def(
            "__ne__", [](const Node &a, const Node &b) { return a.record != b.record; },
            py::is_operator())
        .def("__hash__", [](const Node &n) { return std::hash<const void *>()(n.record); })
        .def("__repr__", &describe);

    // Has to follow the registration of Node, which pybind11 must know before it can be named as a
    // base. Everything bound on Node works on a Document through that base. root starts
    // nextElement at the first child, so texts and comments before the first element are passed
    // over.
    py::class_<Document, Node>(module, "Document", documentDoc)
        .def_property_readonly(
            "root",
            [](const Document &d) { return wrap(d.tree, nextElement(d.record->firstChild)); },
            "The first element of the document, or None: html in the standard HTML tree. In the "
            "forgiving tree a <!DOCTYPE ...> is an element too, holding the rest of the page.")
        .def_property_readonly(
            "doctype", &doctypeOf,
            "The DOCTYPE of the standard HTML tree, a Node of type NodeType.DOCUMENT_TYPE whose "
            "name is its name and whose attributes publicId and systemId hold its identifiers "
            "('' when it has none); None without one and in the other trees.")
        .def_property_readonly(
            "declared_encoding", &declaredEncodingOf,
            "The encoding the page declares, by its name in the Encoding standard ('UTF-8', "
            "'windows-1252', ...): a byte order mark, else <meta charset> or <meta "
            "http-equiv=Content-Type> near its start. None when it declares none, and for "
            "documents not parsed into the standard HTML tree. Input is read as UTF-8 whatever "
            "the page declares.");
}

} // namespace torv::python
