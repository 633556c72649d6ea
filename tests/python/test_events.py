"""torv.events: the event stream as tuples, lazily, across the pieces the input is scanned in."""

import itertools

import pytest
import torv


@pytest.mark.parametrize(
    "markup, expected",
    [
        (
            '<a href="/x" hidden>Hi</a>',
            [
                ("text", None, ""),
                ("begin", "a", None),
                ("attribute", "href", "/x"),
                ("attribute", "hidden", ""),
                ("text", None, "Hi"),
                ("end", "a", None),
            ],
        ),
        ("<br/>", [("text", None, ""), ("begin", "br", None), ("end", "br", None)]),
        ("x<!-- c -->", [("text", None, "x"), ("comment", None, " c ")]),
        ("<P>caf\xe9</p>", [("text", None, ""), ("begin", "P", None), ("text", None, "caf\xe9"), ("end", "p", None)]),
        ("", []),
    ],
    ids=["attributes", "self-closing", "comment", "case-and-utf8", "empty"],
)
def test_events_of_small_inputs(markup, expected):
    assert list(torv.events(markup)) == expected
    assert list(torv.events(markup.encode())) == expected


def test_events_are_the_same_across_scanned_pieces():
    unit = '<a href="x">t</a>'
    count = 20000  # far more than one scanned piece
    expected = [
        ("text", None, ""),
        ("begin", "a", None),
        ("attribute", "href", "x"),
        ("text", None, "t"),
        ("end", "a", None),
    ] * count
    assert list(torv.events(unit * count)) == expected
    assert list(torv.events(bytearray((unit * count).encode()))) == expected


def test_events_are_made_as_they_are_asked_for():
    stream = torv.events("<a>" * 1_000_000)
    assert list(itertools.islice(stream, 3)) == [("text", None, ""), ("begin", "a", None), ("text", None, "")]
    assert iter(stream) is stream
    del stream  # dropped half way: nothing is left running


def test_an_exhausted_stream_stays_exhausted():
    stream = torv.events("<a>")
    assert len(list(stream)) == 2
    assert list(stream) == []
    with pytest.raises(StopIteration):
        next(stream)


@pytest.mark.parametrize(
    "markup, last",
    [
        ("<a>x</a>tail", ("text", None, "tail")),
        ("just text", ("text", None, "just text")),
        ("<b>" * 30000 + "end", ("text", None, "end")),  # the tail is in the last scanned piece
        ("<a>x</a>", ("end", "a", None)),
    ],
    ids=["after-a-tag", "no-tag", "after-many-pieces", "none"],
)
def test_text_after_the_last_tag_is_delivered(markup, last):
    assert list(torv.events(markup))[-1] == last


def test_a_bytearray_is_held_unresizable_only_until_its_stream_ends():
    data = bytearray(b"<a>x</a>" * 20000)
    stream = torv.events(data)
    next(stream)
    with pytest.raises(BufferError):
        data.extend(b"<b>")  # the stream reads it in place
    for _ in stream:
        pass
    data.extend(b"<b>")
    assert data.endswith(b"</a><b>")
