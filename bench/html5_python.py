"""Times one Python library parsing each file into its tree, for the standard HTML tree table.

html5lib: html5lib.parse with its default tree builder ("etree"); lxml: lxml.html.document_fromstring.
Each gets the file's bytes. One process per library (bench/html5_peers starts one each), since a
library's leftover heap changes the next one's speed. The tree's whole lifetime is timed, parse to
release, in CPU time of the thread; the fastest of the repetitions, each as many parses as fill
its minimum time (three repetitions of one parse for a library that takes over a second).

Heap: what the finished tree holds, per input byte. lxml's tree is libxml2's, allocated with
glibc's malloc: mallinfo2 before and after, as torv_bench measures the C++ libraries, in the same
steady state of malloc. html5lib's tree is Python objects, mostly in Python's own arenas that
mallinfo2 does not see: tracemalloc's count of the bytes allocated, in an untimed parse of its own.

    python3 bench/html5_python.py LIBRARY [--repetitions N] [--min-time SECONDS] FILE...

Prints one line per file: "result", library, file name, MB/s (10^6 bytes of input per second)
and heap bytes per input byte, separated by tabs.
"""

import argparse
import ctypes
import gc
import os
import time
import tracemalloc


class MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")
    ]


libc = ctypes.CDLL(None)
libc.mallinfo2.restype = MallInfo2
M_TRIM_THRESHOLD = -1
M_MMAP_THRESHOLD = -3


def keep_freed_memory():
    """The steady state of bench/heap.cpp: freed memory stays with malloc, blocks below 32 MiB from its heap."""
    libc.mallopt(M_TRIM_THRESHOLD, -1)
    libc.mallopt(M_MMAP_THRESHOLD, 32 << 20)


def malloc_in_use():
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def parser_of(library):
    if library == "html5lib":
        import html5lib

        return html5lib.parse
    if library == "lxml":
        import lxml.html

        return lxml.html.document_fromstring
    raise SystemExit(f"unknown library {library}")


def held_by_tree(library, parse, data):
    gc.collect()
    if library == "html5lib":
        tracemalloc.start()
        tree = parse(data)
        held = tracemalloc.get_traced_memory()[0]
        tracemalloc.stop()
    else:
        before = malloc_in_use()
        tree = parse(data)
        held = malloc_in_use() - before
    del tree
    return max(held, 0)


def fastest_parse(parse, data, repetitions, min_seconds):
    fastest = float("inf")
    for _ in range(max(1, repetitions)):
        gc.collect()
        start = time.thread_time()
        parses = 0
        while True:
            parse(data)  # the tree is released before the next parse
            parses += 1
            elapsed = time.thread_time() - start
            if elapsed >= min_seconds:
                break
        fastest = min(fastest, elapsed / parses)
    return fastest


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("library", choices=["html5lib", "lxml"])
    arguments.add_argument("--repetitions", type=int, default=7)
    arguments.add_argument("--min-time", type=float, default=0.2)
    arguments.add_argument("files", nargs="+")
    options = arguments.parse_args()
    keep_freed_memory()
    parse = parser_of(options.library)
    for path in options.files:
        with open(path, "rb") as file:
            data = file.read()
        start = time.thread_time()
        parse(data)  # untimed warm-up, and how long one parse takes
        slow = time.thread_time() - start > 1.0
        held = held_by_tree(options.library, parse, data)
        repetitions = min(options.repetitions, 3) if slow else options.repetitions
        seconds = fastest_parse(parse, data, repetitions, 0 if slow else options.min_time)
        fields = ["result", options.library, os.path.basename(path), f"{len(data) / seconds / 1e6:.1f}", f"{held / len(data):.2f}"]
        print("\t".join(fields), flush=True)


if __name__ == "__main__":
    main()
