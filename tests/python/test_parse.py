"""Parsing: inputs, the HTML repairs and options as Python sees them, XML, files and errors."""

import errno
import os
import re

import pytest
import torv
from conftest import parse_forgiving, parse_forgiving_file, shape


@pytest.mark.parametrize(
    "markup, tree",
    [
        ("<p>a<p>b<q>", ["", ("p", "a", {}, ["a"]), ("p", "a", {}, ["b"]), ("q", "", {}, [])]),
        ("<b><i>x</b>y</i><q>", ["", ("b", "c", {}, ["", ("i", "", {}, ["x", "y"])]), "", ("q", "", {}, [])]),
        ("<img src=a.png>t<q>", ["", ("img", "a", {"src": "a.png"}, []), "t", ("q", "", {}, [])]),
        ("<x>a</y>b<z>", ["", ("x", "", {}, ["a", "b", ("z", "", {}, [])])]),
        ("<p>a<!--c-->b<q>", ["", ("p", "a", {}, ["a"]), ("!", "c"), "b", ("q", "", {}, [])]),
        ("", []),
    ],
    ids=["autoclose", "misnested", "unquoted-value", "stray-end-tag", "comment", "empty"],
)
def test_html_repairs(markup, tree):
    assert shape(parse_forgiving(markup)) == tree


@pytest.mark.parametrize(
    "data",
    [
        "<a href='/é'>é</a><b>",
        "<a href='/é'>é</a><b>".encode(),
        bytearray("<a href='/é'>é</a><b>".encode()),
        memoryview("<a href='/é'>é</a><b>".encode()),
    ],
    ids=["str", "bytes", "bytearray", "memoryview"],
)
def test_str_and_bytes_like_inputs_give_the_same_tree(data):
    doc = parse_forgiving(data)
    assert shape(doc) == ["", ("a", "", {"href": "/é"}, ["é"]), "", ("b", "", {}, [])]


def test_bytes_that_are_not_utf8_read_as_replacement_characters():
    doc = parse_forgiving(b"<i title='\xe9'>caf\xe9<b>")
    assert doc.find("i").get("title") == "\ufffd"
    assert doc.find("i").children[0].value == "caf\ufffd"
    assert doc.find("i").to_bytes() == b'<i title="\xe9">caf\xe9<b/></i>'


P, B, Q = ("p", "a", {}, ["a "]), ("b", "", {}, ["x"]), ("q", "", {}, [])


@pytest.mark.parametrize(
    "ignore, tree",
    [
        ((), ["", P, ("!", "c"), "", B, "", Q]),
        ("comments", ["", P, "", B, "", Q]),
        ({"blank_text"}, [P, ("!", "c"), B, Q]),
        (["text"], [("p", "a", {}, []), ("!", "c"), ("b", "", {}, []), Q]),
        (("elements",), ["", "a ", ("!", "c"), "", "x", ""]),
        (["comments", "blank_text"], [P, B, Q]),
    ],
    ids=["nothing", "comments", "blank_text", "text", "elements", "two"],
)
def test_ignore_options(ignore, tree):
    assert shape(parse_forgiving("<p>a <!--c--><b>x</b><q>", ignore=ignore)) == tree


@pytest.mark.parametrize(
    "allow, written",
    [
        (None, "<b>x</b><script>y</script>"),
        (["b"], "<b>x</b>&lt;script&gt;y&lt;/script&gt;"),
        ("B", "<b>x</b>&lt;script&gt;y&lt;/script&gt;"),
        ((), "&lt;b&gt;x&lt;/b&gt;&lt;script&gt;y&lt;/script&gt;"),
    ],
    ids=["none", "list", "one-name-any-case", "empty"],
)
def test_allow_list(allow, written):
    doc = parse_forgiving("<b>x</b><script>y</script>", allow=allow)
    assert doc.html == written


def test_xml_repairs_nothing():
    doc = torv.parse_xml('<?xml version="1.0"?><r><a>x</b>y</r>')
    assert shape(doc) == ["", "", ("r", "", {}, ["", ("a", "", {}, ["x"]), "y"])]
    assert doc.root.name == "r"


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: torv.parse_html(42), "parse_html() takes str or a bytes-like object, not int"),
        (lambda: torv.parse_xml(None), "parse_xml() takes str or a bytes-like object"),
        (lambda: torv.parse_html("<p>", tree="forgiving", ignore=[1]), "ignore takes names"),
        (lambda: torv.parse_html("<p>", tree="forgiving", ignore=5), "ignore takes a str or a collection"),
        (lambda: torv.parse_html("<p>", tree="forgiving", allow=[b"p"]), "allow takes element names"),
        (lambda: torv.parse_html("<p>", "comments"), "incompatible function arguments"),
        (lambda: torv.events(3.5), "events() takes str or a bytes-like object"),
    ],
    ids=["int", "none", "ignore-item", "ignore-int", "allow-bytes", "positional", "events"],
)
def test_wrong_argument_types_raise_type_error(call, message):
    with pytest.raises(TypeError, match=re.escape(message)):
        call()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: torv.parse_html("<p>", tree="forgiving", ignore="scripts"), "unknown name 'scripts'"),
        (lambda: torv.parse_html("<p>", tree="forgiving", allow=["a\0b"]), "must not contain a NUL"),
    ],
    ids=["unknown-ignore", "nul-in-name"],
)
def test_wrong_argument_values_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_a_parse_file_reads_what_parse_reads(tmp_path):
    path = tmp_path / "page.html"
    markup = "<p>x<b>y</b>" * 5000  # several read pieces long
    path.write_text(markup)
    expected = shape(parse_forgiving(markup, ignore="blank_text"))
    for name in (path, str(path), os.fsencode(path)):
        assert shape(parse_forgiving_file(name, ignore="blank_text")) == expected
    xml = tmp_path / "data.xml"
    xml.write_text("<r><a/></r>")
    assert torv.parse_xml_file(xml).html == "<r><a/></r>"


@pytest.mark.parametrize(
    "make, error, code",
    [
        (lambda tmp: tmp / "missing.html", FileNotFoundError, errno.ENOENT),
        (lambda tmp: tmp, IsADirectoryError, errno.EISDIR),
    ],
    ids=["missing", "directory"],
)
def test_unreadable_files_raise_os_error(tmp_path, make, error, code):
    path = make(tmp_path)
    for parse in (torv.parse_html_file, torv.parse_xml_file):
        with pytest.raises(error) as raised:
            parse(path)
        assert raised.value.errno == code
        assert raised.value.filename == path


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads every file")
def test_a_file_without_read_permission_raises_permission_error(tmp_path):
    path = tmp_path / "secret.html"
    path.write_text("<p>")
    path.chmod(0)
    with pytest.raises(PermissionError):
        torv.parse_html_file(path)


def test_a_path_of_the_wrong_type_raises_type_error():
    with pytest.raises(TypeError):
        torv.parse_html_file(3)


@pytest.mark.parametrize(
    "parse, markup, written",
    [
        (parse_forgiving, "<p>a<b>x</b>tail", "<p>a<b>x</b>tail"),
        (parse_forgiving, "only text", "only text"),
        (torv.parse_xml, "<r/>tail", "<r/>tail"),
    ],
    ids=["html", "html-no-tag", "xml"],
)
def test_text_after_the_last_tag_reaches_the_tree(parse, markup, written, tmp_path):
    assert parse(markup).html == written
    path = tmp_path / "page"
    path.write_text(markup)
    file_parse = parse_forgiving_file if parse is parse_forgiving else torv.parse_xml_file
    assert file_parse(path).html == written
