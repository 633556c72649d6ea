"""torv: a small, fast, forgiving HTML and XML parser.

    >>> import torv
    >>> doc = torv.parse_html('<ul><li><a href="/a">A</a><li><a href="/b">B</a></ul>')
    >>> [a.get("href") for a in doc.select("li > a[href]")]
    ['/a', '/b']
    >>> doc.find("ul").append(torv.element("li", text="C & D")).html
    '<li>C &amp; D</li>'
    >>> doc.find("ul").html
    '<ul><li><a href="/a">A</a></li><li><a href="/b">B</a></li><li>C &amp; D</li></ul>'

parse_html, parse_html_fragment and parse_xml build a tree of Node objects (the Document
at its top); events streams the parser's events without a tree. parse_html builds the
tree a browser builds, by the HTML standard's parsing algorithm, and with
tree="forgiving" torv's forgiving tree, which keeps the markup as written. Parsing never
fails on malformed markup: every input gives some tree. Document(mode), element,
text_node and comment make new nodes to insert; see help(torv.Node) for what a node
offers.
"""

from collections.abc import Mapping as _Mapping

from ._torv import (
    Document,
    Node,
    NodeType,
    Rewriter,
    RewriterComment,
    RewriterDoctype,
    RewriterElement,
    RewriterEnd,
    RewriterEndTag,
    RewriterText,
    Selector,
    SelectorError,
    comment,
    decode,
    element,
    escape,
    events,
    parse_html,
    parse_html_file,
    parse_html_fragment,
    parse_xml,
    parse_xml_file,
    release_cached_memory,
    text_node,
)

__all__ = [
    "Attributes",
    "Document",
    "Node",
    "NodeType",
    "Rewriter",
    "RewriterComment",
    "RewriterDoctype",
    "RewriterElement",
    "RewriterEnd",
    "RewriterEndTag",
    "RewriterText",
    "Selector",
    "SelectorError",
    "comment",
    "decode",
    "element",
    "escape",
    "events",
    "parse_html",
    "parse_html_file",
    "parse_html_fragment",
    "parse_xml",
    "parse_xml_file",
    "release_cached_memory",
    "text_node",
]

__version__ = "0.1.0"


class Attributes(_Mapping):
    """A node's attributes as a read-only mapping of name to value, in the order first set.

    A live view: it shows later changes made with Node.set and Node.unset. Names are looked
    up without regard to ASCII letter case; keys give them as written. Values are str, their
    character references decoded as Node.get decodes them.
    """

    __slots__ = ("_node",)

    def __init__(self, node):
        self._node = node

    def __getitem__(self, name):
        value = self._node.get(name) if isinstance(name, str) else None
        if value is None:
            raise KeyError(name)
        return value

    def __iter__(self):
        return iter(self._node._attribute_names())

    def __len__(self):
        return len(self._node._attribute_names())

    def __repr__(self):
        return f"torv.Attributes({dict(self.items())!r})"


Node.attrs = property(
    Attributes,
    doc="The attributes, a read-only live mapping (see Attributes); empty for non-elements.",
)

for _name in ("Document", "Node", "Selector"):
    globals()[_name].__module__ = __name__
del _name
