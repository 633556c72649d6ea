"""Nothing leaks: many parses, searches, edits and event streams hold the resident memory flat."""

import ctypes
import os

import torv

PAGE = "".join(
    f'<div class="c{i}"><a href="/p/{i}">link {i}</a><img src=i{i}.png><p>text {i}<!--c{i}-->'
    for i in range(600)
) + "<end>"  # about 50 kB: a lost document would show at once


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def use_once(markup):
    doc = torv.parse_html(markup)
    links = [a.get("href") for a in doc.find_all("a")]
    first = doc.find("img")
    first.set("width", 640)
    first.set("data", b"\x00\x01")
    first.unset("src")
    # Edits: a move out, a copy in, new nodes, replaced children and a move to another document.
    moved = doc.find_all("div")[300].remove()  # the divs nest: half the page
    doc.find("p").append(moved.copy())
    doc.root.append(torv.element("p", {"class": "x & y"}, "new"))
    doc.find_all("div")[5].text = "replaced"
    torv.Document("html").append(doc.find_all("div")[3])
    walked = sum(1 for _ in doc)
    written = doc.to_bytes()
    kept = doc.find("p").children[0]  # outlives the document, then goes too
    del doc
    streamed = sum(1 for _ in torv.events(written))
    xml = torv.parse_xml(written).root
    return len(links) + walked + streamed + len(kept.value) + len(xml.html) + len(moved.html)


def test_many_parses_hold_memory_flat():
    for _ in range(100):  # the allocator settles into its working set
        use_once(PAGE)
    before = resident_bytes()
    for _ in range(600):  # 30 MB of markup; a document lost each time would be 200 MB
        use_once(PAGE)
    grown = resident_bytes() - before
    assert grown < 8 * 1024 * 1024, f"resident memory grew by {grown / 2**20:.1f} MiB"



class _MallocInfo(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")
    ]


def allocated_bytes():
    """What the process holds from glibc's malloc, whatever malloc does with what is freed."""
    libc = ctypes.CDLL(None)
    libc.mallinfo2.restype = _MallocInfo
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def test_released_trees_leave_their_memory_for_the_next_until_it_is_handed_back():
    big = PAGE * 40  # about 2 MB of markup, a tree of some 15 MB
    torv.parse_html(big)
    kept = allocated_bytes()  # the released tree's memory, kept
    for _ in range(20):  # each tree is built in the memory of the one before
        torv.parse_html(big)
    assert allocated_bytes() - kept < 4 * 1024 * 1024
    torv.release_cached_memory()
    assert allocated_bytes() < kept - 8 * 1024 * 1024, "the kept memory is freed"
    assert len(torv.parse_html(big).find_all("a")) == 600 * 40
