"""Nodes: navigation, iteration, search, attributes, typed values and writing out."""

import pytest
import torv
from conftest import parse_forgiving

PAGE = (
    '<div id=top><h1 class="t">Title</h1><!--note--><p>One<a href="/1">x</a>'
    '<ul><li><A HREF="/2">y</A><li>z</ul><div><a name=n>w</a></div></div><q>'
)


@pytest.fixture
def doc():
    return parse_forgiving(PAGE)


def test_node_basics(doc):
    div = doc.find("div")
    assert (div.type, div.name, div.value) == (torv.NodeType.ELEMENT, "div", None)
    assert doc.type == torv.NodeType.DOCUMENT and doc.name == "#document"
    assert isinstance(doc, torv.Document) and isinstance(doc, torv.Node)
    text = doc.find("h1").children[0]
    assert (text.type, text.name, text.value) == (torv.NodeType.TEXT, "#text", "Title")
    comment = doc.find("#comment")
    assert (comment.type, comment.name, comment.value) == (torv.NodeType.COMMENT, "#comment", "note")
    assert div.document == doc and doc.document == doc
    assert doc.root == div


def test_navigation_and_element_only_forms(doc):
    h1 = doc.find("h1")
    assert h1.parent.name == "div"
    assert h1.prev.type == torv.NodeType.TEXT and h1.prev.value == ""
    assert h1.prev_element is None
    assert h1.next.value == "" and h1.next.next.type == torv.NodeType.COMMENT
    assert h1.next_element.name == "p"
    assert doc.find("p").next_element.name == "ul"
    assert [n.name for n in doc.find("ul").children] == ["#text", "li", "li"]
    assert [n.name for n in doc.find("ul").child_elements] == ["li", "li"]
    assert doc.parent is None
    assert doc.find("q").next is None


def test_iteration_is_document_order_below_the_node(doc):
    names = [n.name for n in doc.find("ul")]
    assert names == ["#text", "li", "#text", "A", "#text", "#text", "li", "#text"]
    elements = [n.name for n in doc.iter(torv.NodeType.ELEMENT)]
    assert elements == ["div", "h1", "p", "a", "ul", "li", "A", "li", "div", "a", "q"]
    comments = [n.value for n in doc.iter(torv.NodeType.COMMENT)]
    assert comments == ["note"]
    assert list(doc.find("q")) == []
    with pytest.raises(TypeError):
        doc.iter("element")


@pytest.mark.parametrize(
    "start, name, first, every",
    [
        ("#document", "a", "/1", ["/1", "/2", None]),
        ("#document", "A", "/1", ["/1", "/2", None]),
        ("ul", "a", "/2", ["/2"]),
        ("li", "li", None, []),  # the node itself is not among what it finds
        ("#document", "table", None, []),
    ],
    ids=["all", "any-case", "below-ul", "not-itself", "none"],
)
def test_find_and_find_all(doc, start, name, first, every):
    node = doc if start == "#document" else doc.find(start)
    found = node.find(name)
    assert (found.get("href") if found else None) == first
    assert [a.get("href") for a in node.find_all(name)] == every


def test_find_all_of_texts_and_comments(doc):
    assert [t.value for t in doc.find_all("#text") if t.value] == ["Title", "One", "x", "y", "z", "w"]
    assert [c.value for c in doc.find_all("#comment")] == ["note"]


def test_attributes_mapping(doc):
    a = doc.find_all("a")[1]
    attrs = a.attrs
    assert dict(attrs) == {"HREF": "/2"}
    assert attrs["href"] == "/2" and attrs["HREF"] == "/2"
    assert "href" in attrs and "src" not in attrs and 5 not in attrs
    assert list(attrs) == ["HREF"] and len(attrs) == 1
    with pytest.raises(KeyError):
        attrs["src"]
    with pytest.raises(TypeError):
        attrs["x"] = "y"  # read-only: changes go through set()
    a.set("title", "t")
    assert list(attrs.items()) == [("HREF", "/2"), ("title", "t")]  # a live view
    assert dict(doc.find("#comment").attrs) == {}


def test_get_set_unset_and_item_access(doc):
    h1 = doc.find("h1")
    assert h1.get("class") == "t" and h1["CLASS"] == "t"
    assert h1.get("id") is None and h1.get("id", "none") == "none"
    h1.set("Class", "u")  # replaces in place, keeping the stored case
    h1["data-x"] = "1"
    assert h1.html == '<h1 class="u" data-x="1">Title</h1>'
    h1.unset("class")
    h1.unset("missing")
    del h1["data-x"]
    assert h1.html == "<h1>Title</h1>"
    with pytest.raises(KeyError):
        h1["class"]
    with pytest.raises(KeyError):
        del h1["class"]


@pytest.mark.parametrize(
    "value, stored, type, read",
    [
        ("12px", "12px", int, 12),
        (42, "42", int, 42),
        (-7, "-7", int, -7),
        (4000000000, "4000000000", str, "4000000000"),
        (2.5, "2.500000", float, 2.5),
        (1e-7, "1e-07", float, 1e-7),
        (0.1 + 0.2, "0.30000000000000004", float, 0.1 + 0.2),
        (b"\x00\xffbinary", "AP9iaW5hcnk=", bytes, b"\x00\xffbinary"),
        (bytearray(b"ab"), "YWI=", bytes, b"ab"),
        ("wide", "wide", int, 0),
        ("é", "é", str, "é"),
    ],
    ids=["text-number", "int", "negative", "uint32", "float", "small-float", "exact-float", "bytes", "bytearray", "no-number", "str"],
)
def test_typed_attributes(value, stored, type, read):
    img = torv.parse_html("<img><q>").find("img")
    img.set("v", value)
    assert img.get("v") == stored
    assert img.attr_as(type, "v") == read


def test_typed_access_defaults_and_errors():
    img = parse_forgiving("<img width=640 height=x><q>").find("img")
    assert img.attr_as(int, "width") == 640
    assert img.attr_as(float, "width") == 640.0
    assert img.attr_as(int, "depth") is None and img.attr_as(int, "depth", -1) == -1
    with pytest.raises(TypeError):
        img.attr_as(list, "width")
    with pytest.raises(TypeError):
        img.set("v", True)
    with pytest.raises(TypeError):
        img.set("v", None)
    with pytest.raises(TypeError):
        img.set(1, "x")
    with pytest.raises(OverflowError):
        img.set("v", 2**40)
    with pytest.raises(OverflowError):
        img.set("v", -(2**31) - 1)
    with pytest.raises(ValueError, match="NUL"):
        img.set("v", "a\0b")
    with pytest.raises(TypeError, match="only elements"):
        img.parent.children[0].set("v", "x")


def test_values_of_texts_and_comments():
    doc = parse_forgiving("<b>12</b><!--c--><q>")
    text, comment = doc.find("b").children[0], doc.find("#comment")
    assert text.value_as(int) == 12 and doc.find("b").value_as(int) is None
    text.value = "x<y"
    comment.value = 7
    assert doc.html == "<b>x<y</b><!--7--><q/>"
    with pytest.raises(TypeError, match="only text and comment"):
        doc.find("b").value = "z"


def test_html_and_bytes_writing(doc):
    assert doc.find("ul").html == '<ul><li><A HREF="/2">y</A><li>z</ul>'
    assert doc.find("ul").to_bytes() == doc.find("ul").html.encode()
    assert doc.html.startswith('<div id="top"><h1 class="t">Title</h1><!--note-->')
    assert doc.find_all("A")[1].html == '<A HREF="/2">y</A>'
    assert doc.find("li").children[0].html == ""


def test_equality_hash_and_repr(doc):
    first, again = doc.find("h1"), doc.find_all("h1")[0]
    assert first == again and hash(first) == hash(again) and first is again  # one Node a record
    assert first != doc.find("p") and first != "h1"
    assert len({first, again, doc.find("p")}) == 2
    assert repr(first) == "<torv.Node element 'h1'>"
    assert repr(doc) == "<torv.Document>"
    assert repr(first.children[0]) == "<torv.Node text 'Title'>"
    long = torv.parse_html("<b>" + "x" * 100 + "</b>").find("b").children[0]
    assert repr(long) == "<torv.Node text '" + "x" * 40 + "'...>"
    assert type(first).__module__ == "torv"


def test_nodes_cannot_be_made_directly():
    with pytest.raises(TypeError):
        torv.Node()
    with pytest.raises(TypeError):
        torv.Document()
