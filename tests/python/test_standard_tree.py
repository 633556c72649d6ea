"""parse_html's default tree, the one a browser builds: its shape, fragments, namespaces, the
DOCTYPE, the declared encoding, the reader's text, and nodes moved to and from the other trees."""

import re
from concurrent.futures import ThreadPoolExecutor

import pytest
import torv


def test_the_default_tree_is_the_one_a_browser_builds():
    doc = torv.parse_html("<p class=x>a <b>b</b>")
    assert doc.html == '<html><head></head><body><p class="x">a <b>b</b></p></body></html>'
    assert doc.root.name == "html" and [c.name for c in doc.root.children] == ["head", "body"]
    assert torv.parse_html("<p class=x>a <b>b</b>", tree="forgiving").html == '<p class="x"/>a <b>b</b>'
    doc = torv.parse_html('<ul><li class="active"><a href="/a">A</a></li></ul><script>if (a < b) {}</script>')
    assert [a.get("href") for a in doc.select("li.active > a")] == ["/a"]
    assert doc.find("script").text == "if (a < b) {}" and doc.select_first(":root").name == "html"


def test_texts_and_values_hold_characters():
    doc = torv.parse_html('<p title="a &amp;lt; b">x &amp;lt; y&nbsp;&eacute;</p>')
    p = doc.find("p")
    assert p.get("title") == p.get("title", raw=True) == p["title"] == "a &lt; b"
    assert p.text == p.children[0].value == "x &lt; y\u00a0\u00e9"
    assert p.html == '<p title="a &amp;lt; b">x &amp;lt; y&nbsp;\u00e9</p>'
    p.set("title", '"q" & r')
    p.text = "1 < 2"
    assert p.get("title") == '"q" & r' and p.html == '<p title="&quot;q&quot; &amp; r">1 &lt; 2</p>'


@pytest.mark.parametrize(
    "markup, context, written",
    [
        ("<p>a<p>b", "div", "<p>a</p><p>b</p>"),
        ("<td>x", "DIV", "x"),
        ("<td>x<td>y", "tr", "<td>x</td><td>y</td>"),
        ("<option>a<option>b", "select", "<option>a</option><option>b</option>"),
        ("<b>x</b>", "textarea", "&lt;b&gt;x&lt;/b&gt;"),
        ('<circle r="1"/>', "svg path", '<circle r="1"></circle>'),
        ("<mi>x</mi>", "math math", "<mi>x</mi>"),
    ],
    ids=["div", "any-case", "tr", "select", "textarea", "svg", "math"],
)
def test_fragments_parse_in_their_context(markup, context, written):
    fragment = torv.parse_html_fragment(markup, context)
    assert fragment.type == torv.NodeType.DOCUMENT_FRAGMENT and repr(fragment) == "<torv.Node fragment>"
    assert fragment.html == written and fragment.document is None


def test_fragment_defaults_and_bad_contexts():
    assert torv.parse_html_fragment("<li>x").html == "<li>x</li>"
    assert torv.parse_html_fragment(b"<noscript><b>x</b></noscript>", scripting=True).find("noscript").text == "<b>x</b>"
    for context in ["", "xul tree", "svg ", " td", "a b c"]:
        with pytest.raises(ValueError, match="context"):
            torv.parse_html_fragment("x", context)
    with pytest.raises(TypeError):
        torv.parse_html_fragment("x", 3)


def test_options_belong_to_their_tree():
    calls = [
        (lambda: torv.parse_html("<p>", allow=["p"]), TypeError, "need tree='forgiving'"),
        (lambda: torv.parse_html("<p>", allow=[]), TypeError, "need tree='forgiving'"),
        (lambda: torv.parse_html("<p>", ignore="comments"), TypeError, "need tree='forgiving'"),
        (lambda: torv.parse_html_file("x.html", ignore=["text"]), TypeError, "need tree='forgiving'"),
        (lambda: torv.parse_html("<p>", tree="forgiving", scripting=True), TypeError, "needs tree='standard'"),
        (lambda: torv.parse_html("<p>", tree="html5"), ValueError, "'standard' or 'forgiving'"),
        (lambda: torv.parse_html("<p>", tree=5), TypeError, "tree must be str"),
    ]
    for call, error, message in calls:
        with pytest.raises(error, match=re.escape(message)):
            call()
    assert torv.parse_html("<p>", ignore=()).find("p") is not None  # nothing to ignore is no option


def test_scripting_changes_noscript():
    markup = "<body><noscript><p>x</p></noscript>"
    assert torv.parse_html(markup).find("noscript").child_elements[0].name == "p"
    scripted = torv.parse_html(markup, scripting=True).find("noscript")
    assert [c.type for c in scripted.children] == [torv.NodeType.TEXT] and scripted.text == "<p>x</p>"


def test_namespaces_doctype_and_node_types():
    doc = torv.parse_html(
        '<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" ""><svg viewbox="0 0 1 1"><foreignobject/></svg>'
        "<math><mi>x</mi></math><template><b>t</b></template>"
    )
    svg = doc.find("svg")
    assert svg.namespace == "http://www.w3.org/2000/svg" and svg.get("viewBox") == "0 0 1 1"
    assert svg.child_elements[0].name == "foreignObject"
    assert doc.find("mi").namespace == "http://www.w3.org/1998/Math/MathML"
    assert doc.find("body").namespace == "http://www.w3.org/1999/xhtml"
    assert doc.find("#text").namespace is None and doc.namespace is None
    doctype = doc.doctype
    assert doctype.type == torv.NodeType.DOCUMENT_TYPE and repr(doctype) == "<torv.Node doctype 'html'>"
    assert doctype.name == "html" and doctype.get("publicId") == "-//W3C//DTD HTML 4.01//EN"
    assert doctype.get("systemId") == "" and doc.children[0] == doctype
    content = doc.find("template").children[0]
    assert content.type == torv.NodeType.DOCUMENT_FRAGMENT and content.find("b").text == "t"
    assert torv.parse_html("<p>").doctype is None
    assert torv.parse_html("<!DOCTYPE html><p>", tree="forgiving").doctype is None
    assert torv.parse_html("<svg>", tree="forgiving").find("svg").namespace is None
    assert int(torv.NodeType.DOCUMENT_TYPE) == 10 and int(torv.NodeType.DOCUMENT_FRAGMENT) == 11


def test_declared_encoding():
    cases = [
        ("<meta charset=utf-8><p>x", "UTF-8"),
        ("<meta charset=latin1>", "windows-1252"),
        ("<meta http-equiv=Content-Type content='text/html; charset=shift_jis'>", "Shift_JIS"),
        (b"\xef\xbb\xbf<p>x", "UTF-8"),
        ("<p>x", None),
    ]
    for markup, encoding in cases:
        assert torv.parse_html(markup).declared_encoding == encoding, markup
    assert torv.parse_html("<meta charset=utf-8>", tree="forgiving").declared_encoding is None
    assert torv.Document("html").declared_encoding is None


def test_visible_text_is_what_a_reader_sees():
    doc = torv.parse_html(
        "<title>T</title><h1>Fish &amp; chips</h1><p>a <b>b</b></p><script>x</script>"
        "<ul><li>1<li>2</ul><table><tr><td>a<td>b</table>"
    )
    assert doc.visible_text == "Fish & chips\n\na b\n\n1\n2\na\tb"
    assert doc.find("ul").visible_text == "1\n2" and doc.find("script").visible_text == ""
    assert torv.parse_html("<p>a &amp; b</p><p>c", tree="forgiving").visible_text == "a & b\n\nc"


def test_nodes_keep_their_text_when_they_move_between_kinds_of_tree():
    doc = torv.parse_html("<ul><li>a</ul>")
    made = doc.find("ul").append(torv.element("li", {"title": 'x "y" & z'}, "C & D"))
    assert made.html == '<li title="x &quot;y&quot; &amp; z">C &amp; D</li>'
    assert made.get("title") == made.get("title", raw=True) == 'x "y" & z' and made.text == "C & D"
    assert made.namespace == "http://www.w3.org/1999/xhtml"
    doc.find("li").append("1 < 2")
    assert doc.find("li").text == "a1 < 2"

    # Into a forgiving tree: stored escaped there, written the same, the script's text as it is.
    page = torv.parse_html("<ul><li title='&amp;'>x &lt; y</li></ul><script>if (a < b) {}</script>")
    forgiving = torv.Document("html")
    items = forgiving.append(page.find("ul").remove())
    forgiving.append(page.find("script").remove())
    assert items.namespace is None and items.find("li").get("title", raw=True) == "&amp;"
    assert forgiving.html == '<ul><li title="&amp;">x &lt; y</li></ul><script>if (a < b) {}</script>'
    # And back again, as it was.
    back = torv.parse_html("<body>")
    back.find("body").append(items)
    assert back.find("li").get("title") == "&" and back.find("li").text == "x < y"
    assert back.find("body").html == '<body><ul><li title="&amp;">x &lt; y</li></ul></body>'
    # A copy of a parsed node is of its kind; in the other kind it is converted too.
    copy = back.find("li").copy()
    forgiving.append(copy)
    assert copy.html == '<li title="&amp;">x &lt; y</li>'


def test_files_and_threads_build_the_same_tree(tmp_path):
    page = "".join(f"<tr><td class=c{i}>caf&eacute; {i}<td><script>a<b</script>" for i in range(3000))
    markup = "<!DOCTYPE html><table>" + page + "</table>"
    path = tmp_path / "table.html"
    path.write_text(markup)
    expected = torv.parse_html(markup).html
    assert torv.parse_html_file(path).html == expected
    assert torv.parse_html_file(path, tree="forgiving").html == torv.parse_html(markup, tree="forgiving").html
    with ThreadPoolExecutor(4) as pool:
        assert set(pool.map(lambda _: torv.parse_html(markup).html, range(8))) == {expected}
