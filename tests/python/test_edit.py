"""Edits: new documents and nodes, inserts, removal, replacement, text, copies, and saving."""

import errno
import gc
import io
import pathlib

import pytest
import torv
from conftest import parse_forgiving


def test_a_document_is_built_from_nothing():
    doc = torv.Document("html")
    assert (doc.type, doc.html, doc.root, doc.document) == (torv.NodeType.DOCUMENT, "", None, doc)
    menu = doc.append(torv.element("ul", {"class": "menu", "data-n": 2}))
    assert menu is doc.root and menu.document is doc
    menu.append(torv.element("li", text="One & two"))
    menu.append(torv.element("li")).append("Three")
    menu.prepend(torv.comment(" menu "))
    doc.prepend(torv.text_node("a < b"))
    assert doc.html == 'a &lt; b<ul class="menu" data-n="2"><!-- menu --><li>One &amp; two<li>Three</ul>'
    assert [li.text for li in doc.select("li")] == ["One & two", "Three"]
    assert doc.text == "a < bOne & twoThree"


@pytest.mark.parametrize(
    "mode, markup",
    [("html", "<p><br/>x<li>y"), ("xml", "<p><br/>x<li>y</li></p>")],
)
def test_elements_are_marked_by_their_mode(mode, markup):
    p = torv.element("p", mode=mode)
    p.append(torv.element("br", mode=mode))
    p.append("x")
    p.append(torv.element("li", text="y", mode=mode))
    assert p.html == markup
    doc = torv.Document(mode)
    doc.append(p)
    assert doc.html == markup


@pytest.mark.parametrize(
    "make, error",
    [
        (lambda: torv.Document("json"), ValueError),
        (lambda: torv.Document(1), TypeError),
        (lambda: torv.Document(), TypeError),
        (lambda: torv.element(""), ValueError),
        (lambda: torv.element(b"a"), TypeError),
        (lambda: torv.element("a", attrs=[("href", "x")]), TypeError),
        (lambda: torv.element("a", {"href": None}), TypeError),
        (lambda: torv.element("a", type("Pairs", (), {"items": lambda self: [["k", "v"]]})()), TypeError),
        (lambda: torv.element("a", text=1), TypeError),
        (lambda: torv.element("a", mode="svg"), ValueError),
        (lambda: torv.text_node(None), TypeError),
        (lambda: torv.comment(b"c"), TypeError),
        (lambda: torv.text_node("a\0b"), ValueError),
    ],
)
def test_constructors_refuse_wrong_arguments(make, error):
    with pytest.raises(error):
        make()


PLACES = '<r><a>1</a><b>2</b></r>'


@pytest.mark.parametrize(
    "edit, markup",
    [
        (lambda r, a, b, n: r.append(n), "<r><a>1</a><b>2</b><n/></r>"),
        (lambda r, a, b, n: r.prepend(n), "<r><n/><a>1</a><b>2</b></r>"),
        (lambda r, a, b, n: b.insert_before(n), "<r><a>1</a><n/><b>2</b></r>"),
        (lambda r, a, b, n: a.insert_after(n), "<r><a>1</a><n/><b>2</b></r>"),
        (lambda r, a, b, n: b.insert_after(n), "<r><a>1</a><b>2</b><n/></r>"),
        (lambda r, a, b, n: a.replace_with(n), "<r><n/><b>2</b></r>"),
        (lambda r, a, b, n: r.append(a), "<r><b>2</b><a>1</a></r>"),
        (lambda r, a, b, n: b.insert_before(b), "<r><a>1</a><b>2</b></r>"),
        (lambda r, a, b, n: a.insert_after(b), "<r><a>1</a><b>2</b></r>"),
        (lambda r, a, b, n: a.append(b), "<r><a>1<b>2</b></a></r>"),
        (lambda r, a, b, n: a.prepend("0 & "), "<r><a>0 &amp; 1</a><b>2</b></r>"),
        (lambda r, a, b, n: a.replace_with(a.children[0]), "<r>1<b>2</b></r>"),
        (lambda r, a, b, n: a.replace_with(a), "<r><a>1</a><b>2</b></r>"),
        (lambda r, a, b, n: b.remove(), "<r><a>1</a></r>"),
    ],
    ids=[
        "append", "prepend", "before", "after", "after-last", "replace", "move-to-end",
        "before-itself", "after-its-previous", "into-sibling", "str", "by-own-child", "by-itself", "remove",
    ],
)
def test_inserts_go_where_they_say(edit, markup):
    doc = torv.parse_xml(PLACES)
    r, a, b = doc.root, doc.find("a"), doc.find("b")
    edit(r, a, b, torv.element("n", mode="xml"))
    assert doc.html == markup


@pytest.mark.parametrize(
    "edit, error",
    [
        (lambda doc, a, text: text.append(torv.element("x")), ValueError),
        (lambda doc, a, text: doc.find("#comment").prepend("x"), ValueError),
        (lambda doc, a, text: a.append(doc), ValueError),
        (lambda doc, a, text: a.append(torv.Document("xml")), ValueError),
        (lambda doc, a, text: a.find("b").append(a), ValueError),
        (lambda doc, a, text: a.append(a), ValueError),
        (lambda doc, a, text: a.find("b").replace_with(a), ValueError),
        (lambda doc, a, text: doc.insert_before(torv.element("x")), ValueError),
        (lambda doc, a, text: torv.element("x").insert_after(a), ValueError),
        (lambda doc, a, text: torv.element("x").replace_with(a), ValueError),
        (lambda doc, a, text: a.append(5), TypeError),
        (lambda doc, a, text: a.insert_before(None), TypeError),
        (lambda doc, a, text: a.append("a\0b"), ValueError),
    ],
    ids=[
        "into-text", "into-comment", "its-document", "a-document", "into-own-subtree", "into-itself",
        "by-ancestor", "beside-document", "beside-free-node", "replacing-free-node", "int", "none", "nul",
    ],
)
def test_refused_inserts_change_nothing(edit, error):
    doc = torv.parse_xml("<a><b>t</b><!--c--></a>")
    a = doc.root
    before = doc.html
    with pytest.raises(error):
        edit(doc, a, doc.find("b").children[0])
    assert doc.html == before


def test_a_removed_node_stays_usable_and_goes_anywhere():
    doc = parse_forgiving('<div><em id=one>One <b>bold</b></em><em id=two>Two</em></div>')
    p, bold = doc.find("em"), doc.find("b")
    assert p.remove() is p
    assert (p.parent, p.document, p.next, p.prev) == (None, None, None, None)
    assert bold.parent is p and bold.document is None
    assert doc.html == '<div><em id="two">Two</em></div>'
    assert p.html == '<em id="one">One <b>bold</b></em>' and p.text == "One bold"
    assert p.remove() is p  # already out: nothing happens
    del doc
    gc.collect()
    other = torv.Document("xml")
    other.append(p)
    assert bold.document is other and p.parent is other
    assert other.html == '<em id="one">One <b>bold</b></em>'


def test_nodes_follow_their_records_between_documents():
    first = parse_forgiving("<ul><li><a href=/1>one</a></ul>")
    second = torv.parse_xml("<list/>")
    link, item = first.find("a"), first.find("li")
    text = link.children[0]
    second.root.append(item)
    assert all(node.document is second for node in (item, link, text))
    assert first.html == "<ul></ul>"
    del first, second  # the second document lives on through the nodes
    gc.collect()
    # The HTML mark goes along: an li is still written without an end tag.
    assert text.parent.parent.parent.html == '<list><li><a href="/1">one</a></list>'


def test_replace_with_hands_back_the_old_node():
    doc = parse_forgiving("<div>a <i>b</i> c</div>")
    i = doc.find("i")
    assert i.replace_with("B") is i
    assert doc.html == "<div>a B c</div>" and i.parent is None and i.html == "<i>b</i>"
    doc.find("div").children[1].replace_with(i)
    assert doc.html == "<div>a <i>b</i> c</div>" and i.parent is doc.find("div")


@pytest.mark.parametrize(
    "markup, node, text, result",
    [
        ("<p>a<b>x</b><!--c--></p>", "p", "new", "<p>new</p>"),
        ("<p>a<b>x</b></p>", "p", "", "<p/>"),
        ("<p/>", "p", "a < b & c", "<p>a &lt; b &amp; c</p>"),
        ("<p>x</p>", "p text", "<y>", "<p>&lt;y&gt;</p>"),
        ("<p>x</p><q>y</q>", "#document", "all", "all"),
    ],
)
def test_setting_text_replaces_children_or_value(markup, node, text, result):
    doc = torv.parse_xml(markup)
    target = doc if node == "#document" else doc.find("p").children[0] if node == "p text" else doc.find(node)
    target.text = text
    assert doc.html == result
    assert target.text == text


def test_setting_text_keeps_held_children_alive_outside_the_tree():
    doc = parse_forgiving("<div><em>one <b>two</b></em>three</div>")
    bold, three = doc.find("b"), doc.find("div").children[-1]
    doc.find("div").text = "gone"
    assert doc.html == "<div>gone</div>"
    assert bold.parent.name == "em" and bold.parent.parent is None and bold.document is None
    assert three.parent is None and three.value == "three"
    with pytest.raises(TypeError):
        doc.find("div").text = 5
    with pytest.raises(TypeError, match="text to set"):
        torv.comment("c").text = "x"


def test_copies_are_deep_and_free():
    doc = torv.parse_xml('<r><a k="&amp;v">1<b/></a><c/></r>')
    a = doc.find("a")
    copy = a.copy()
    assert copy is not a and copy != a
    assert (copy.parent, copy.next, copy.html) == (None, None, a.html)
    assert copy.get("k") == "&v"  # still read by the XML rules
    copy.set("k", "changed")
    copy.find("b").text = "new"
    assert a.html == '<a k="&amp;v">1<b/></a>'
    whole = doc.copy()
    assert isinstance(whole, torv.Document) and whole.html == doc.html and whole.root is not doc.root
    del doc
    gc.collect()
    whole.root.append(copy)
    assert whole.html == '<r><a k="&amp;v">1<b/></a><c/><a k="changed">1<b>new</b></a></r>'


@pytest.mark.parametrize(
    "markup, parse, name, characters, stored",
    [
        ('<a href="/a?x=1&amp;y=2">', parse_forgiving, "href", "/a?x=1&y=2", "/a?x=1&amp;y=2"),
        ('<a href="?a=1&copy=2&copy;">', parse_forgiving, "href", "?a=1&copy=2\u00a9", "?a=1&copy=2&copy;"),
        ('<a t="&lt;&#233;&#x41;">', parse_forgiving, "t", "<\u00e9A", "&lt;&#233;&#x41;"),
        ('<a t="plain">', parse_forgiving, "t", "plain", "plain"),
        ('<a t="&amp;&copy;&#233;"/>', torv.parse_xml, "t", "&&copy;\u00e9", "&amp;&copy;&#233;"),
    ],
    ids=["amp", "attribute-rules", "numeric", "plain", "xml-rules"],
)
def test_attribute_values_read_as_characters(markup, parse, name, characters, stored):
    a = parse(markup).find("a")
    assert a.get(name) == characters and a[name] == characters and a.attrs[name] == characters
    assert dict(a.attrs) == {name: characters}
    assert a.get(name, raw=True) == stored
    assert a.attr_as(str, name) == characters


def test_typed_reads_see_the_characters():
    img = torv.parse_html('<img width="&#49;2">').find("img")
    assert img.attr_as(int, "width") == 12 and img.get("missing", raw=True) is None


@pytest.mark.parametrize(
    "value, stored, markup",
    [
        ('say "hi" & <go>', "say &quot;hi&quot; &amp; &lt;go&gt;", '<a t="say &quot;hi&quot; &amp; &lt;go&gt;"/>'),
        ("&amp;", "&amp;amp;", '<a t="&amp;amp;"/>'),
        ("it's", "it's", "<a t=\"it's\"/>"),
        (12, "12", '<a t="12"/>'),
    ],
    ids=["specials", "a-reference", "apostrophe", "int"],
)
def test_set_stores_what_is_given_escaped(value, stored, markup):
    for parse in (parse_forgiving, torv.parse_xml):
        a = parse("<a/>").find("a")
        a.set("t", value)
        assert a.get("t") == str(value) and a.get("t", raw=True) == stored
        assert a.html == markup
        assert parse(a.html).find("a").get("t") == str(value)  # read back after a round trip


def test_trees_that_hold_characters_are_neither_decoded_nor_escaped():
    # A tree made by the HTML standard's algorithm, its flag set here by hand.
    a = torv.element("a", {"href": "?x=1&amp;y"}, "a &amp; b")
    a._flags = a.children[0]._flags = 0x01
    a.set("title", "x & y")
    assert a.get("href") == "?x=1&amp;amp;y" and a.get("title") == "x & y" == a.get("title", raw=True)
    assert a.text == "a &amp;amp; b"  # as stored
    a.text = "c & d"
    assert a.children[0].value == "c & d" and a.children[0]._flags == 0x01
    assert a.text == "c & d"
    a.append("e < f")
    assert a.children[1].value == "e < f"


def test_documents_save_to_paths_and_write_to_file_objects(tmp_path):
    doc = torv.parse_html("<p>caf\u00e9 &amp; <b>bar</b>")
    expected = doc.to_bytes()
    for path in (tmp_path / "a.html", str(tmp_path / "b.html"), bytes(tmp_path / "c.html")):
        doc.save(path)
        assert pathlib.Path(path.decode() if isinstance(path, bytes) else path).read_bytes() == expected

    binary, text = io.BytesIO(), io.StringIO()
    doc.write(binary)
    doc.find("b").write(text)
    assert binary.getvalue() == expected and text.getvalue() == "<b>bar</b>"

    class Trickle:  # a raw file that takes three bytes a call
        def __init__(self):
            self.data = b""

        def write(self, data):
            self.data += bytes(data[:3])
            return min(3, len(data))

    trickle = Trickle()
    doc.write(trickle)
    assert trickle.data == expected
    with open(tmp_path / "d.html", "w", encoding="utf-8") as handle:
        doc.write(handle)
    assert (tmp_path / "d.html").read_bytes() == expected


@pytest.mark.parametrize(
    "path, error, number",
    [
        ("missing/dir/x.html", FileNotFoundError, errno.ENOENT),
        (".", IsADirectoryError, errno.EISDIR),
    ],
)
def test_save_raises_os_errors_with_errno_and_filename(tmp_path, path, error, number):
    target = tmp_path / path
    with pytest.raises(error) as raised:
        torv.parse_html("<p>").save(target)
    assert raised.value.errno == number and raised.value.filename == target


def test_save_and_write_refuse_other_types():
    doc = torv.parse_html("<p>")
    with pytest.raises(TypeError):
        doc.save(io.BytesIO())
    with pytest.raises(TypeError):
        doc.write("out.html")
    assert not hasattr(doc.find("p"), "save")  # a Document's; write takes any node


def test_loops_may_remove_or_change_the_node_they_stand_on():
    markup = "<ul><li>a</li><li>b<b>x</b></li><li>c</li></ul><li>d</li>"
    doc = torv.parse_xml(markup)
    for node in doc:
        if node.name == "li":
            node.remove()
    assert doc.html == "<ul></ul>"
    doc = torv.parse_xml(markup)
    for node in doc.iter(torv.NodeType.ELEMENT):
        if node.name == "li":
            node.text = node.text.upper()
    assert doc.html == "<ul><li>A</li><li>BX</li><li>C</li></ul><li>D</li>"
    for node in doc.iter(torv.NodeType.TEXT):  # a new subtree where the node was
        if node.value:
            node.replace_with(torv.element("i", text=node.value))
    assert doc.html == "<ul><li><i>A</i></li><li><i>BX</i></li><li><i>C</i></li></ul><li><i>D</i></li>"


def test_deep_trees_are_built_copied_moved_and_dropped():
    depth = 200_000
    doc = torv.Document("xml")
    node = doc
    for _ in range(depth):
        node = node.append(torv.element("e", mode="xml"))
    bottom = node.append("end")
    copy = doc.root.copy()
    other = torv.Document("xml")
    other.append(doc.root)  # with a Node at the bottom to follow it
    assert bottom.document is other and doc.html == ""
    assert copy.html == other.html == "<e>" * depth + "end" + "</e>" * depth
    with pytest.raises(ValueError):
        bottom.parent.append(other.root)
    del doc, other, node
    assert bottom.text == "end" and bottom.parent.parent.name == "e"
