"""Decoded text: Node.text, torv.decode and torv.escape."""

import pytest
import torv
from conftest import parse_forgiving


@pytest.mark.parametrize(
    "text, mode, decoded",
    [
        ("a &amp; b &lt;c&gt;", "html", "a & b <c>"),
        ("&copy 2024 &notit;", "html", "© 2024 ¬it;"),
        ("&#233;&#xE9;&#150;&#0;", "html", "éé–\ufffd"),
        ("&Amp; &unknown; & alone", "html", "&Amp; &unknown; & alone"),
        ("?a=1&copy=2&amp;b", "attribute", "?a=1&copy=2&b"),
        ("&lt;&copy;&#xe9;&#XE9;", "xml", "<&copy;é&#XE9;"),
        ("", "html", ""),
    ],
    ids=["basic", "legacy-names", "numeric", "no-reference", "attribute", "xml", "empty"],
)
def test_decode(text, mode, decoded):
    assert torv.decode(text, mode=mode) == decoded
    assert torv.decode(text.encode(), mode=mode) == decoded


def test_decode_and_escape_take_long_texts():
    long = "x &amp; y " * 20000  # long enough to be decoded without the GIL
    assert torv.decode(long) == "x & y " * 20000
    assert torv.escape(bytearray(b"<" * 100000)) == "&lt;" * 100000


@pytest.mark.parametrize(
    "text, attribute, escaped",
    [
        ('a<b & "c">', False, 'a&lt;b &amp; "c"&gt;'),
        ('a<b & "c">', True, "a&lt;b &amp; &quot;c&quot;&gt;"),
        ("plain", False, "plain"),
    ],
    ids=["text", "attribute", "plain"],
)
def test_escape(text, attribute, escaped):
    assert torv.escape(text, attribute=attribute) == escaped


def test_escaped_text_reads_back_after_writing_and_parsing():
    original = 'Fish & <chips> "now"'
    doc = parse_forgiving("<p><b>x</b><q>")
    doc.find("b").children[0].value = torv.escape(original)
    doc.find("b").set("title", torv.escape(original, attribute=True))
    again = parse_forgiving(doc.html)
    assert again.find("b").text == original
    assert torv.decode(again.find("b").get("title"), mode="attribute") == original


@pytest.mark.parametrize(
    "parse, markup, where, text",
    [
        (parse_forgiving, "<p>a &amp; b<script>x&lt;y</script><!--c--><b>&eacute;</b><q>", None, "a & bx<yé"),
        (parse_forgiving, "<div>1<i>2</i>3</div><q>", "i", "2"),
        (parse_forgiving, "<img alt='&amp;'><q>", "img", ""),
        (torv.parse_xml, "<r>&amp;&copy;<s>&#x41;</s></r>", None, "&&copy;A"),
    ],
    ids=["html-document", "element", "attributes-left-out", "xml-rules"],
)
def test_text_of_nodes(parse, markup, where, text):
    doc = parse(markup)
    node = doc if where is None else doc.find(where)
    assert node.text == text


def test_text_of_a_text_node_is_its_decoded_value():
    node = parse_forgiving("<b>&lt;x&gt;</b><q>").find("b").children[0]
    assert (node.value, node.text) == ("&lt;x&gt;", "<x>")


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: torv.decode(5), TypeError),
        (lambda: torv.escape(None), TypeError),
        (lambda: torv.decode("x", mode="url"), ValueError),
        (lambda: torv.decode("x", "xml"), TypeError),  # mode is keyword-only
    ],
    ids=["decode-int", "escape-none", "unknown-mode", "positional-mode"],
)
def test_decode_and_escape_argument_errors(call, error):
    with pytest.raises(error):
        call()
