"""Nodes keep their documents alive in any order of release; parses run side by side in threads."""

import gc
import random
import threading
from concurrent.futures import ThreadPoolExecutor

import torv
from conftest import parse_forgiving, shape


def page(seed):
    chooser = random.Random(seed)
    parts = []
    for index in range(300):
        tag = chooser.choice(["p", "li", "b", "a", "div", "br", "i"])
        parts.append(f'<{tag} id="n{index}" data-seed={seed}>text {index}')
        if chooser.random() < 0.5:
            parts.append(f"</{tag}>")
    return "".join(parts) + "<end>"


def test_nodes_views_and_iterators_outlive_their_document():
    a = parse_forgiving('<div><a href="/x">y</a></div><q>').find("a")
    attrs = parse_forgiving('<a href="/z"><q>').find("a").attrs
    walk = iter(parse_forgiving("<b><i>x</i></b><q>"))
    children = torv.parse_xml("<r><s/><t/></r>").root.children
    gc.collect()
    assert a.get("href") == "/x" and a.parent.name == "div" and a.parent.parent.type == torv.NodeType.DOCUMENT
    assert a.document.html == '<div><a href="/x">y</a></div><q/>'
    assert dict(attrs) == {"href": "/z"}
    assert [n.name for n in walk] == ["#text", "b", "#text", "i", "#text", "#text", "#text", "q"]
    assert [n.name for n in children] == ["#text", "s", "#text", "t", "#text"]


def test_any_order_of_release_leaves_the_survivors_whole():
    chooser = random.Random(7)
    for round_ in range(50):
        doc = torv.parse_html(page(round_))
        held = [doc, *doc.find_all("a"), *doc.find_all("#text")[:20], doc.find("li")]
        held = [node for node in held if node is not None]
        chooser.shuffle(held)
        keep = held.pop()
        del doc
        while held:  # each release frees at once: nodes hold no reference cycles
            held.pop(chooser.randrange(len(held)))
        top = keep
        while top.parent is not None:
            top = top.parent
        assert top.type == torv.NodeType.DOCUMENT
        assert top.html == torv.parse_html(page(round_)).html


def test_documents_parsed_in_threads_are_independent():
    seeds = list(range(64))
    expected = [shape(torv.parse_html(page(seed))) for seed in seeds]

    def work(seed):
        doc = torv.parse_html(page(seed).encode())
        doc.find("p").set("seen", seed)
        doc.find("p").unset("seen")
        events = sum(1 for _ in torv.events(page(seed)))
        return shape(doc), events

    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(work, seeds))
    assert [tree for tree, _ in results] == expected
    assert [events for _, events in results] == [sum(1 for _ in torv.events(page(s))) for s in seeds]


def test_parsing_lets_other_threads_run():
    # While the input is scanned, its bytearray is exported and so cannot be resized; another
    # thread that gets to try it sees BufferError only if the parse let go of the GIL.
    data = bytearray(b"<p>" + b"x" * 64_000_000 + b"<q>")
    done = threading.Event()
    seen_exported = False

    def parse():
        torv.parse_html(data)
        done.set()

    worker = threading.Thread(target=parse)
    worker.start()
    while not done.is_set() and not seen_exported:
        try:
            data.append(32)
            data.pop()
        except BufferError:
            seen_exported = True
    worker.join()
    assert seen_exported


def check_tree(node):
    """Every link agrees with the others below the top of node's tree, and each node there
    names the same document."""
    top = node
    while top.parent is not None:
        top = top.parent
    for below in top:
        assert below.document is top.document
        for child in below.children:
            assert child.parent is below
    return top


def test_any_order_of_edits_and_releases_leaves_every_node_whole():
    chooser = random.Random(11)
    edits = [
        lambda a, b: a.append(b),
        lambda a, b: a.prepend(b),
        lambda a, b: a.insert_before(b),
        lambda a, b: a.insert_after(b),
        lambda a, b: a.replace_with(b),
        lambda a, b: a.remove(),
        lambda a, b: setattr(a, "text", "t"),
        lambda a, b: a.append(b.copy()),
        lambda a, b: a.append("s"),
    ]
    for round_ in range(30):
        held = []
        for seed in range(3):
            doc = (torv.parse_html if seed % 2 else torv.parse_xml)(page(round_ * 3 + seed))
            held += [doc, *chooser.sample(list(doc), 15)]
        held += [torv.element("e"), torv.text_node("x"), torv.comment("c"), torv.Document("xml")]
        for _ in range(200):
            a, b = chooser.choice(held), chooser.choice(held)
            try:
                chooser.choice(edits)(a, b)
            except (ValueError, TypeError):
                pass
            if chooser.random() < 0.1:
                held.pop(chooser.randrange(len(held)))
            if chooser.random() < 0.05:
                gc.collect()
        for node in held:
            check_tree(node)
        while held:
            held.pop(chooser.randrange(len(held))).html
