"""torv.Rewriter: streaming rewrites with Python handlers."""

import io
import threading

import pytest

import torv

PAGE = b'<!DOCTYPE html><p>Hi <a href="http://x">x</a> <a href=/y>y</a></p><script>a<b</script>'


def test_sets_attributes_and_removes_elements_leaving_the_rest_as_it_was():
    rewriter = torv.Rewriter()
    rewriter.on_element('a[href^="http"]', lambda a: a.set_attribute("rel", "noopener"))
    rewriter.on_element("script", lambda script: script.remove())
    out = b"".join(rewriter.feed(PAGE[i : i + 5]) for i in range(0, len(PAGE), 5)) + rewriter.finish()
    assert out == b'<!DOCTYPE html><p>Hi <a href="http://x" rel="noopener">x</a> <a href=/y>y</a></p>'


def test_reads_elements_text_comments_and_the_doctype():
    seen = []
    rewriter = torv.Rewriter()

    def element(e):
        seen.append((e.name, e.attributes, e.get("href"), e.raw_attribute(0), e.namespace))
        e.on_end_tag(lambda end: seen.append(("end", end.name, end.implied)))

    rewriter.on_element("a", element)
    rewriter.on_text("p", lambda t: seen.append(("text", t.chunk, t.last)))
    rewriter.on_comment(None, lambda c: seen.append(("comment", c.text)))
    rewriter.on_doctype(lambda d: seen.append(("doctype", d.name, d.public_id)))
    rewriter.feed("<!doctype html><p>a&amp;b<a HREF='u'>c</a><!--n-->")
    rewriter.finish()
    assert seen == [
        ("doctype", "html", None),
        ("text", "a&b", True),
        ("a", [("href", "u")], "u", "HREF='u'", "html"),
        ("text", "c", True),
        ("end", "a", False),
        ("comment", "n"),
    ]


def test_inserts_text_escaped_and_html_as_given():
    rewriter = torv.Rewriter()

    def edit(div):
        div.before("<b>", html=True)
        div.prepend("1 < 2")
        div.append(b"<i>e</i>", html=True)
        div.after("&")

    rewriter.on_element("div", edit)
    rewriter.on_text("span", lambda t: t.replace("new") if t.last else t.remove())
    rewriter.on_end(lambda end: end.append("<!-- end -->", html=True))
    out = rewriter.feed("<div>x<span>old</span></div>") + rewriter.finish()
    assert out == b"<b><div>1 &lt; 2x<span>new</span><i>e</i></div>&amp;<!-- end -->"


def test_rewrites_an_iterator_of_pieces_and_a_file_object():
    rewriter = torv.Rewriter()
    rewriter.on_element("b", lambda b: b.unwrap())
    pieces = [b"<p><b>bo", b"ld</b>", b" text</p>"]
    assert b"".join(rewriter.rewrite(iter(pieces))) == b"<p>bold text</p>"

    written = io.BytesIO()
    rewriter = torv.Rewriter(written)
    rewriter.on_element("b", lambda b: b.rename("strong"))
    assert list(rewriter.rewrite(io.BytesIO(b"<b>x</b>" * 20000))) == []
    assert written.getvalue() == b"<strong>x</strong>" * 20000


def test_writes_to_a_callable_as_it_goes():
    chunks = []
    rewriter = torv.Rewriter(chunks.append)
    rewriter.on_element("p", lambda p: p.set_content("x"))
    assert rewriter.feed(b"<p>a</p>") == b""
    rewriter.finish()
    assert b"".join(chunks) == b"<p>x</p>"


def test_an_exception_in_a_handler_ends_the_rewrite_and_comes_out_of_feed():
    rewriter = torv.Rewriter()

    def fail(element):
        raise KeyError("stop here")

    rewriter.on_element("p", fail)
    assert rewriter.feed(b"before ") == b"before "
    with pytest.raises(KeyError, match="stop here"):
        rewriter.feed(b"<p>x</p>")
    with pytest.raises(ValueError):
        rewriter.finish()


def test_refuses_selectors_a_stream_cannot_decide_with_their_offset():
    rewriter = torv.Rewriter()
    with pytest.raises(torv.SelectorError) as error:
        rewriter.on_element("li:last-child", lambda e: None)
    assert error.value.offset == 2
    with pytest.raises(torv.SelectorError):
        rewriter.on_text("p >", lambda t: None)


def test_a_handle_kept_after_its_handler_refuses_to_be_used():
    kept = []
    rewriter = torv.Rewriter()
    rewriter.on_element("p", kept.append)
    rewriter.feed(b"<p>x</p>")
    rewriter.finish()
    with pytest.raises(ValueError, match="outside its handler"):
        kept[0].name


def test_feeds_without_the_gil_while_no_python_handler_runs():
    # Another thread keeps running while a large input is rewritten with no Python handler called.
    rewriter = torv.Rewriter()
    rewriter.on_element("never-there", lambda e: None)
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(1)

    thread = threading.Thread(target=tick)
    thread.start()
    try:
        rewriter.feed(b"<p>text</p>" * 2_000_000)
    finally:
        stop.set()
        thread.join()
    assert len(ticks) > 0
    assert rewriter.largest_held < 1000
