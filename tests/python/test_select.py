"""CSS selectors: Node.select, select_first, matches, torv.Selector and SelectorError."""

import gc
from concurrent.futures import ThreadPoolExecutor

import pytest
import torv

PAGE = (
    '<div id=main class="box wide"><a href="/1" class=ext>one</a><a>two</a>'
    '<section lang=en-GB><a href="#top">three</a><a href="/x?a=1&amp;b=2">four</a></section></div>'
    "<ul><li>a</li><li><b class=last>b</b></li></ul><q>"
)


@pytest.fixture
def doc():
    return torv.parse_html(PAGE)


def texts(nodes):
    return [node.text for node in nodes]


@pytest.mark.parametrize(
    "css, found",
    [
        ("a[href]", ["one", "three", "four"]),
        ("div > a", ["one", "two"]),
        ("section a:first-child", ["three"]),
        ("a[href^='/']:not(.ext)", ["four"]),
        ("a[href='/x?a=1&b=2']", ["four"]),  # values compare after their references are decoded
        ("#main .ext, b.last", ["one", "b"]),
        ("section:lang(en) a + a", ["four"]),
        ("DIV:has(> section) > A", ["one", "two"]),
        ("table", []),
    ],
    ids=["attribute", "child", "first-child", "not", "decoded-value", "list", "lang-sibling", "has-any-case", "none"],
)
def test_select_and_select_first(doc, css, found):
    assert texts(doc.select(css)) == found
    first = doc.select_first(css)
    assert (first.text if first is not None else None) == (found[0] if found else None)


def test_selection_starts_below_the_node_and_sees_its_ancestors(doc):
    div = doc.find("div")
    assert texts(div.select("a")) == ["one", "two", "three", "four"]
    assert div.select("div") == []  # never the node itself
    assert texts(doc.find("section").select("div a")) == ["three", "four"]
    assert texts(div.select(":scope > a")) == ["one", "two"]


def test_matches(doc):
    a = doc.find("a")
    assert a.matches("div > a.ext") and a.matches("a:first-child")
    assert not a.matches("section a")
    assert not doc.find("#text").matches("*")


def test_a_compiled_selector_is_reused_and_shared_by_threads(doc):
    links = torv.Selector("a[href]:not([href^='#'])")
    assert (links.css, links.xml) == ("a[href]:not([href^='#'])", False)
    assert repr(links) == "torv.Selector(\"a[href]:not([href^='#'])\")"
    assert texts(links.select(doc)) == ["one", "four"]
    assert links.select_first(doc).text == "one" and links.matches(doc.find("a"))
    assert texts(doc.select(links)) == ["one", "four"]
    documents = [torv.parse_html(PAGE) for _ in range(16)]
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(lambda d: texts(links.select(d)), documents)) == [["one", "four"]] * 16


def test_xml_documents_compare_values_exactly():
    doc = torv.parse_xml('<r><item kind="A">1</item><item kind="a">2</item><x:y/></r>')
    assert texts(doc.select("item[kind=a]")) == ["2"]
    assert texts(doc.select("item[kind=a i]")) == ["1", "2"]
    assert texts(doc.select(torv.Selector("ITEM[kind=A]", xml=True))) == ["1"]


@pytest.mark.parametrize(
    "css, offset",
    [("a[", 2), (")x", 0), ("a:has(b:has(c))", 7), ("p >", 3), ("", 0)],
    ids=["unclosed", "stray-paren", "nested-has", "dangling-combinator", "empty"],
)
def test_an_invalid_selector_raises_selector_error_with_the_offset(doc, css, offset):
    for call in (doc.select, doc.select_first, doc.find("a").matches, torv.Selector):
        with pytest.raises(torv.SelectorError) as raised:
            call(css)
        assert isinstance(raised.value, ValueError)
        assert raised.value.offset == offset
        assert f"offset {offset}" in str(raised.value)


@pytest.mark.parametrize("css", [5, None, b"a", ["a"]], ids=["int", "none", "bytes", "list"])
def test_a_selector_of_the_wrong_type_raises_type_error(doc, css):
    with pytest.raises(TypeError):
        doc.select(css)
    with pytest.raises(TypeError):
        torv.Selector(css)


def test_selected_nodes_keep_their_document_alive():
    found = torv.parse_html(PAGE).select("li")
    gc.collect()
    assert texts(found) == ["a", "b"] and found[1].parent.name == "ul"
