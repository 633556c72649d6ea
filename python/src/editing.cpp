// Changing trees: Document(mode), the node constructors, inserts, removal, replacement, setting
// text, copies, and writing to a file or a file object. Links go through the C++ API's edits
// only. Every insert is checked before anything moves, so a refused one changes nothing.
#include "document.h"
#include "os_error.h"
#include "strings.h"

#include <string>
#include <system_error>
#include <utility>

namespace torv::python {

namespace {

// Accepts exactly the lower-case strings "html" and "xml"; "HTML" raises ValueError, and so do the
// names of the parser's other modes. The callers resolve the mode before they make any node.
Mode modeOf(py::handle mode) {
    const char *name = utf8Argument(mode, "mode");
    if (std::string(name) == "html") {
        return Mode::html;
    }
    if (std::string(name) == "xml") {
        return Mode::xml;
    }
    throw py::value_error(std::string("mode: '") + name + "' is neither 'html' nor 'xml'");
}

// A new Python Node for a node no tree holds, in a tree of its own.
py::object freeNode(Mode mode, OwnedNode node) {
    // Read before the move: once node is handed to the Tree it no longer holds the record, and C++
    // doesn't fix the order in which the two arguments of wrap are evaluated.
    DomNodeRecord *record = node.raw();
    return wrap(std::make_shared<Tree>(mode, std::move(node)), record);
}

// A text node holding text so that it reads back as given beside `where` (null: in a tree of the
// builders, which holds markup).
OwnedNode textNodeFor(const DomNodeRecord *where, const std::string &text) {
    // Without the standard tree's flag a string is markup, so 'a < b' must be stored as 'a &lt; b'
    // to read back as given.
    if (where == nullptr || !holdsCharacters(where)) {
        return createText(escapeText(text));
    }
    OwnedNode node = createText(text);
    // The flag marks the string as characters, which the serializer escapes itself. It also makes
    // matchTreeKind see the same kind as the parent and leave the text alone.
    node.raw()->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
    return node;
}

const char *kindOf(const DomNodeRecord *record) {
    switch (record->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            return "a text";
        case DOM_NODE_TYPE_COMMENT:
            return "a comment";
        case DOM_NODE_TYPE_DOCUMENT:
            return "a document";
        default:
            return "this node";
    }
}

// What an insert puts into the tree: a Node, or a str as a new text node.
py::object insertable(py::handle item, const DomNodeRecord *parent) {
    // Hands back the caller's own object, so an insert returns the very Node it was given. A
    // Document gets through here as well, being a Node, and is refused later by checkInsert.
    if (py::isinstance<Node>(item)) {
        return py::reinterpret_borrow<py::object>(item);
    }
    if (py::isinstance<py::str>(item)) {
        // The parent decides how the text is stored. If checkInsert then refuses the insert, the
        // last reference to this object goes and the new text is freed with its tree.
        return freeNode(Mode::html, textNodeFor(parent, utf8Argument(item, "a text")));
    }
    throw py::type_error(std::string("a node or a str is inserted, not ") +
                         Py_TYPE(item.ptr())->tp_name);
}

// ValueError for an insert the tree cannot take; the same checks as the C++ API's inserts.
void checkInsert(const DomNodeRecord *parent, const DomNodeRecord *child) {
    if (!detail::holdsChildren(parent)) {
        throw py::value_error(std::string(kindOf(parent)) + " holds no children");
    }
    if (!detail::isChildKind(child)) {
        throw py::value_error(std::string(kindOf(child)) + " cannot go into a tree");
    }
    // If parent lay below child, taking child out would carry parent along, and the subtree would
    // end up hanging from itself with no top to own it.
    if (detail::isWithin(parent, child)) {
        throw py::value_error("a node cannot go into its own subtree");
    }
}

// append and prepend take no reference node; before and after need one that is a child of the
// parent.
enum class Place { append, prepend, before, after };

// Returns an empty handle when the insert is refused. The child is passed on by rvalue reference,
// so in that case it is still in the caller's OwnedNode, which place relies on to give it back.
torv::Node insertInto(DomNodeRecord *parent, OwnedNode &&child, Place place,
                      DomNodeRecord *reference) {
    const torv::Node target(parent);
    switch (place) {
        case Place::append:
            return target.append(std::move(child));
        case Place::prepend:
            return target.prepend(std::move(child));
        case Place::before:
            return target.insertBefore(std::move(child), torv::Node(reference));
        default:
            return target.insertAfter(std::move(child), torv::Node(reference));
    }
}

// Puts item into parent (a record of tree) at the place, beside reference (one of parent's
// children) for before and after; a node that stands in a tree is taken out of it first.
// Returns the Node inserted.
py::object place(std::shared_ptr<Tree> tree, DomNodeRecord *parent, py::handle item, Place where,
                 DomNodeRecord *reference) {
    // Held to the end of the function: child refers into this object, and for a str it is the one
    // thing that keeps the new text node alive.
    py::object object = insertable(item, parent);
    const Node &child = object.cast<const Node &>();
    checkInsert(parent, child.record);
    // A null reference, as append and prepend pass, matches no record. The test must come before
    // the detach below, which would take the reference node itself out of parent and leave nothing
    // to insert beside.
    if (child.record == reference) {
        return object; // beside itself: where it is
    }
    // Done while the child still stands in its old place: if memory runs short here, the exception
    // leaves both trees as they were.
    matchTreeKind(parent, child.record);
    // After a detach the child is the top of a fresh tree of its own, so from here on a moved node
    // and a newly made one are handled alike. Holding source keeps that tree alive until the
    // function ends.
    std::shared_ptr<Tree> source =
        child.record->parentNode != nullptr ? detach(child.tree, child.record) : child.tree;
    // A node without a parent is the top of the tree that owns it (a parser's is a document,
    // which the check refused).
    if (source->owned.raw() != child.record) {
        throw py::value_error("the node cannot be inserted there");
    }
    // Lists the Nodes inside the subtree while failing is still harmless. Made after the release
    // below, an exception would come when source no longer owns the record.
    NodeMove move(source, tree, child.record);
    // source must give up the record before the insert; otherwise both it and the destination tree
    // would free it.
    OwnedNode handle(source->owned.release());
    if (!insertInto(parent, std::move(handle), where, reference)) {
        source->owned = std::move(handle); // past the checks, never; the node stays out then
        throw py::value_error("the node cannot be inserted there");
    }
    // Only now do the child's Node and those below it hold the destination tree, so keeping any
    // one of them keeps that whole tree alive.
    move.commit();
    return object;
}

// The parent of a node that an insert beside it goes into; ValueError when it has none.
DomNodeRecord *parentForSibling(const Node &node) {
    if (node.record->parentNode == nullptr) {
        throw py::value_error("the node has no parent to hold a node beside it");
    }
    return node.record->parentNode;
}

// The tree that detach returns can be dropped, because the Nodes inside the subtree, self among
// them, already hold it. Returning self hands the caller a reference to keep it by.
py::object removeNode(py::object self) {
    const Node &node = self.cast<const Node &>();
    if (node.record->parentNode != nullptr) {
        detach(node.tree, node.record);
    }
    return self;
}

py::object replaceWith(py::object self, py::handle item) {
    const Node &node = self.cast<const Node &>();
    DomNodeRecord *parent = parentForSibling(node);
    // The new node goes in first, while this one still marks the spot; if the insert is refused,
    // this node has not moved. item may come from inside this node's subtree: it is taken out of
    // there and put before it.
    const py::object placed = place(node.tree, parent, item, Place::before, node.record);
    // A node replaced with itself is left in place by the insert, and detaching it here would
    // remove it from the tree.
    if (placed.cast<const Node &>().record != node.record) {
        detach(node.tree, node.record);
    }
    return self;
}

py::object copyOf(const Node &node) {
    // The copy keeps the mode of the tree it came from, so its texts are read and its selectors
    // compiled in the same way.
    return freeNode(node.tree->mode, torv::Node(node.record).clone());
}

void save(const Node &node, py::handle path) {
    // os.fsencode takes str, bytes and path-like objects, and raises TypeError for the rest.
    py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    const std::string name = cString(encoded.cast<std::string>(), "a path");
    try {
        torv::Node(node.record).save(name);
    } catch (const std::system_error &error) {
        // Passes on the caller's own path object, not the encoded bytes, for the error to name.
        raiseOSError(error, path);
    }
}

// A text file gets the markup as str, any other file object as bytes; a write that takes only a
// part (a raw file) is given the rest.
void writeTo(const Node &node, py::handle file) {
    py::object write = py::getattr(file, "write", py::none());
    if (write.is_none() || PyCallable_Check(write.ptr()) == 0) {
        throw py::type_error(std::string("write() takes a file object, not ") +
                             Py_TYPE(file.ptr())->tp_name);
    }
    char *text = nullptr;
    const auto length = static_cast<size_t>(domNodeSerializeToString(node.record, &text));
    // Takes ownership at once, so the C string is freed on each way out, including an exception
    // from the Python write.
    std::unique_ptr<char, FreeText> markup(text);
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    if (py::isinstance(file, py::module_::import("io").attr("TextIOBase"))) {
        write(decoded(text, length));
        return;
    }
    const py::bytes data(text, length);
    // The bytes object has its own copy, so the C string is released before the writes instead of
    // staying in memory beside it.
    markup.reset();
    // Slicing a memoryview copies nothing, so a file that takes many small pieces doesn't cause
    // the rest to be copied each time.
    const py::memoryview view(data);
    // With a length of 10, a write that returns 4 sets done to 4, and the next call gets bytes 4
    // to 9. Empty markup makes no call at all.
    for (size_t done = 0; done < length;) {
        const py::object result = write(view[py::slice(done, length, 1)]);
        // A write that returns None or another non-integer gives no count to go on from, so the
        // loop ends after that call.
        if (!py::isinstance<py::int_>(result)) {
            return;
        }
        const auto count = result.cast<Py_ssize_t>();
        // Without progress the same slice would be offered again without end.
        if (count <= 0) {
            return;
        }
        done += static_cast<size_t>(count);
    }
}

py::object makeElement(py::handle name, py::handle attributes, py::handle text, py::handle mode) {
    const Mode kind = modeOf(mode);
    const char *tag = utf8Argument(name, "name");
    if (*tag == '\0') {
        throw py::value_error("an element needs a name");
    }
    // Made before the attributes and text are set, since both setters work on a Node. If one of
    // them throws, the half-built element is freed along with this object.
    py::object element = freeNode(kind, createElement(tag, kind));
    const Node &node = element.cast<const Node &>();
    if (!attributes.is_none()) {
        if (!py::hasattr(attributes, "items")) {
            throw py::type_error(std::string("attrs takes a mapping of names to values, not ") +
                                 Py_TYPE(attributes.ptr())->tp_name);
        }
        for (py::handle pair : attributes.attr("items")()) {
            if (!py::isinstance<py::tuple>(pair) || py::len(pair) != 2) {
                throw py::type_error("attrs.items() must give (name, value) pairs");
            }
            // Takes a reference of its own, so the name and value stay alive while setAttribute
            // uses them.
            const auto entry = py::reinterpret_borrow<py::tuple>(pair);
            setAttribute(node, entry[0], entry[1]);
        }
    }
    if (!text.is_none()) {
        setText(node, text);
    }
    return element;
}

constexpr const char *documentInitDoc =
    R"(A new empty document to build, with mode 'html' or 'xml': how its texts and attribute values
are read, its selectors compiled, and the elements made for it marked.)";

constexpr const char *elementDoc = R"(element(name, attrs=None, text=None, *, mode='html')
--

A new element that no tree holds yet, to insert anywhere. attrs is a mapping of names to
values, set as Node.set sets them; text becomes its one text child, escaped as Node.text
stores it. With mode='html' the elements that need no end tag (br, img, li, p, ...) are marked
autoclose, as the HTML parser marks them, and written without one; mode='xml' marks none.)";

constexpr const char *textNodeDoc = R"(text_node(text)
--

A new text node holding text, stored escaped so that its text reads back as given and it is
written out as text: 'a < b' is written a &lt; b.)";

constexpr const char *commentDoc = R"(comment(text)
--

A new comment holding text as it is: it is written <!--text-->.)";

} // namespace

void setText(const Node &node, py::handle value) {
    const std::string text = utf8Argument(value, "text");
    DomNodeRecord *record = node.record;
    // The value is replaced in the same record, so a Python Node for this text stays valid and in
    // its place.
    if (record->nodeType == DOM_NODE_TYPE_TEXT) {
        domNodeSetValue(record, storedText(record, text, false).c_str());
        return;
    }
    if (!detail::holdsChildren(record)) {
        throw py::type_error("only elements, documents and text nodes have text to set");
    }
    // Built before any child is discarded: if memory runs short here, the old children are still
    // there. Empty text makes no text node.
    OwnedNode content = text.empty() ? OwnedNode() : textNodeFor(record, text);
    // Each discard unlinks the first child and the next one moves up, so this runs until none is
    // left. Children that Python still refers to live on in trees of their own; the others are
    // destroyed.
    while (record->firstChild != nullptr) {
        discard(node.tree, record->firstChild);
    }
    torv::Node(record).append(std::move(content));
}

void bindEditing(py::module_ &module) {
    // Adds methods to a class that the module must already have: the function that defines Node
    // and Document has to run before this one, or the attribute lookup raises.
    auto node = py::reinterpret_borrow<py::class_<Node>>(module.attr("Node"));
    node.def(
            "append",
            [](const Node &n, py::handle item) {
                return place(n.tree, n.record, item, Place::append, nullptr);
            },
            py::arg("node"),
            "append(node)\n--\n\nPuts node (a Node, or a str for a new text node) at the end of "
            "this element's or document's children and returns it. A node that stands in a tree, "
            "this one or another, is moved from there. ValueError when it cannot go here: into a "
            "text or comment, into its own subtree, or a document; nothing changes then.")
        .def(
            "prepend",
            [](const Node &n, py::handle item) {
                return place(n.tree, n.record, item, Place::prepend, nullptr);
            },
            py::arg("node"), "prepend(node)\n--\n\nAs append, at the start of the children.")
        .def(
            "insert_before",
            [](const Node &n, py::handle item) {
                // parentForSibling throws before place starts, so for a node without a parent the
                // item is not even looked at.
                return place(n.tree, parentForSibling(n), item, Place::before, n.record);
            },
            py::arg("node"),
            "insert_before(node)\n--\n\nPuts node right before this one, in this one's parent, "
            "as append does; ValueError when this node has no parent.")
        .def(
            "insert_after",
            [](const Node &n, py::handle item) {
                return place(n.tree, parentForSibling(n), item, Place::after, n.record);
            },
            py::arg("node"), "insert_after(node)\n--\n\nAs insert_before, right after this one.")
        .def("remove", &removeNode,
             "remove()\n--\n\nTakes this node, with its subtree, out of its parent and returns "
             "it. It stays usable, and can be inserted again anywhere, into another document "
             "too; it is freed once nothing refers to it. Nothing happens to a node without a "
             "parent.")
        .def("replace_with", &replaceWith, py::arg("node"),
             "replace_with(node)\n--\n\nPuts node (a Node or a str) where this one is, as "
             "insert_before does, takes this one out as remove does and returns it.")
        .def("copy", &copyOf,
             "copy()\n--\n\nA deep copy of this node: its marks, attributes and subtree (not its "
             "following siblings), in no tree, to insert anywhere. A copy of a document is a "
             "Document.")
        .def("write", &writeTo, py::arg("file"),
             "write(file)\n--\n\nWrites the markup of html to a file object: as str to a text "
             "file (io.TextIOBase), as bytes, exactly as to_bytes gives them, to any other.")
        .def_property(
            "_flags", [](const Node &n) { return n.record->nodeFlags; },
            [](const Node &n, uint8_t flags) { n.record->nodeFlags = flags; },
            "The record's nodeFlags (DOM_NODE_FLAG_*), for tests.");

    auto document = py::reinterpret_borrow<py::class_<Document, Node>>(module.attr("Document"));
    document
        .def(py::init([](py::handle mode) {
                 auto tree = std::make_shared<Tree>(modeOf(mode), detail::owned(domDocumentNew()));
                 // This Node is built directly, not through wrap, because pybind11 is already
                 // making the Python object around it. The tree has no parser, so top() is the new
                 // document node.
                 return std::make_unique<Document>(tree, tree->top());
             }),
             py::arg("mode"), documentInitDoc)
        .def("save", &save, py::arg("path"),
             "save(path)\n--\n\nWrites the markup of html to a file, created or emptied. path is "
             "str, bytes or a path-like object; OSError (PermissionError, FileNotFoundError, ...) "
             "with its errno and filename when the file cannot be opened or written. "
             "Node.write writes to a file object.");

    module.def("element", &makeElement, py::arg("name"), py::arg("attrs") = py::none(),
               py::arg("text") = py::none(), py::kw_only(), py::arg("mode") = "html", elementDoc);
    module.def(
        "text_node",
        [](py::handle text) {
            // No destination is known yet, so the text is stored as markup; if it later goes into
            // a standard HTML tree, matchTreeKind decodes it then.
            return freeNode(Mode::html, textNodeFor(nullptr, utf8Argument(text, "text")));
        },
        py::arg("text"), textNodeDoc);
    module.def(
        "comment",
        [](py::handle text) {
            return freeNode(Mode::html, createComment(utf8Argument(text, "text")));
        },
        py::arg("text"), commentDoc);
}

} // namespace torv::python
