"""torv for Python beside what Python users pick, on the same bytes, printed as Markdown.

Three tasks on every file: parse (and release the tree); parse and collect the href of every
a[href]; parse and get the whole text as one str. Peers: lxml.html (lxml.etree for XML),
BeautifulSoup with html.parser and with lxml (lxml-xml for XML), html5lib (HTML only). Every
library is handed the file's bytes, as a program reading files would.

Each library runs in a process of its own for each file, as a program using it would: in one
process the heap a library leaves behind changes the next one's speed (a torv tree built right
after an lxml tree was released took three times as long, malloc sorting lxml's small blocks).
Times are CPU time, the median of the repetitions after one untimed run in each process (at
least three and half a second's worth, one for a library slower than that), over three rounds in
which the libraries' processes take turns (one for a slow library). Run it through
bench/python_run, which builds the package and installs the peers.
"""

import argparse
import gc
import json
import os
import pathlib
import platform
import statistics
import subprocess
import sys
import time

XHTML_A = "{http://www.w3.org/1999/xhtml}a"
TASKS = ["parse", "links", "text"]
NAMES = ["torv", "lxml", "bs4 html.parser", "bs4 lxml", "html5lib"]
HTML_ONLY = {"html5lib"}
# (task, peer, torv/peer needed)
TARGETS = [("parse", "lxml", 5.0)] + [
    (task, peer, needed) for task in ("links", "text") for peer, needed in (("lxml", 3.0), ("bs4 html.parser", 50.0))
]


def parse_only(parse):
    def task(data):
        parse(data)  # the tree is released before the task returns

    return task


def tasks_of(name, kind):
    """The three tasks of one library for one kind of file, each a function of the bytes."""
    if name == "torv":
        import torv

        parse = torv.parse_xml if kind == "xml" else torv.parse_html
        links = torv.Selector("a[href]", xml=kind == "xml")
        return {
            "parse": parse_only(parse),
            "links": lambda data: [a.get("href") for a in links.select(parse(data))],
            "text": lambda data: parse(data).text,
        }
    if name == "lxml":
        import lxml.etree
        import lxml.html

        parse = lxml.etree.fromstring if kind == "xml" else lxml.html.document_fromstring
        return {
            "parse": parse_only(parse),
            "links": lambda data: parse(data).xpath("//a/@href"),
            "text": lambda data: "".join(parse(data).itertext()),
        }
    if name.startswith("bs4"):
        import bs4

        features = "lxml-xml" if name == "bs4 lxml" and kind == "xml" else name.split()[1]

        def soup(data):
            return bs4.BeautifulSoup(data, features)

        return {
            "parse": parse_only(soup),
            "links": lambda data: [a["href"] for a in soup(data).find_all("a", href=True)],
            "text": lambda data: soup(data).get_text(),
        }
    import html5lib

    return {
        "parse": parse_only(html5lib.parse),
        "links": lambda data: [a.get("href") for a in html5lib.parse(data).iter(XHTML_A) if a.get("href") is not None],
        "text": lambda data: "".join(html5lib.parse(data).itertext()),
    }


def version_of(name):
    if name == "torv":
        import torv

        return f"torv {torv.__version__}"
    if name == "lxml":
        import lxml.etree

        return "lxml {} (libxml2 {})".format(*(".".join(map(str, v)) for v in (lxml.etree.LXML_VERSION, lxml.etree.LIBXML_VERSION)))
    if name.startswith("bs4"):
        import bs4

        return f"bs4 {bs4.__version__}"
    import html5lib

    return f"html5lib {html5lib.__version__}"


def cpu_seconds(function, data):
    gc.collect()
    start = time.process_time()
    function(data)  # whatever it returns, the tree with it, is released inside the timing
    return time.process_time() - start


def measure(name, kind, path, min_repetitions, min_seconds):
    """{task: ([CPU seconds of each repetition], what it found)} for one library on one file."""
    data = pathlib.Path(path).read_bytes()
    results = {}
    for task, function in tasks_of(name, kind).items():
        start = time.process_time()
        found = function(data)  # untimed: warms up and tells what the task found
        # A library that takes seconds a run is timed once: its heap matters little to it.
        needed = min_repetitions if time.process_time() - start < min_seconds else 1
        times = []
        while len(times) < needed or (sum(times) < min_seconds and len(times) < 25):
            times.append(cpu_seconds(function, data))
        results[task] = (times, len(found) if found is not None else None)
    return results


def measure_apart(name, kind, path, args):
    """measure() in a fresh process, once for a slow library, else in args.rounds processes that
    take turns with the other libraries' (see run), so a busy spell on the machine falls on all."""
    command = [sys.executable, "-W", "ignore", __file__, "--measure", name, kind, str(path)]
    command += ["--min-repetitions", str(args.min_repetitions), "--min-seconds", str(args.min_seconds)]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {task: tuple(value) for task, value in json.loads(output).items()}


def measure_all(names, kind, path, args):
    """{name: {task: (median CPU seconds, found)}}, the libraries' processes taking turns."""
    times, found = {}, {}
    for round_ in range(args.rounds):
        for name in names:
            if round_ > 0 and max(statistics.median(t) for t in times[name].values()) > args.min_seconds:
                continue  # slow: one process is enough
            for task, (values, count) in measure_apart(name, kind, path, args).items():
                times.setdefault(name, {}).setdefault(task, []).extend(values)
                found.setdefault(name, {})[task] = count
    return {name: {task: (statistics.median(values), found[name][task]) for task, values in tasks.items()} for name, tasks in times.items()}


def steady_malloc():
    return all(os.environ.get(f"MALLOC_{name}_THRESHOLD_") for name in ("TRIM", "MMAP"))


def machine(names):
    def lscpu(field):
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            if line.startswith(field + ":"):
                return line.split(":", 1)[1].strip()
        return "?"

    trim, mmap = (os.environ.get(f"MALLOC_{name}_THRESHOLD_") for name in ("TRIM", "MMAP"))
    policy = (
        f"freed memory kept (MALLOC_TRIM_THRESHOLD_={trim}), blocks below {int(mmap) >> 20} MiB "
        f"from the heap (MALLOC_MMAP_THRESHOLD_={mmap})"
        if trim and mmap
        else "glibc's defaults, as a Python program starts"
    )
    versions = ", ".join([f"Python {platform.python_version()} ({sys.executable})"] + [version_of(n) for n in names if n != "bs4 lxml"])
    return [
        f"- date: {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}",
        f"- CPU: {lscpu('Model name')}, {os.cpu_count()} cores; load average at the start {load()}",
        f"- system: {platform.system()} {platform.release()}",
        f"- libraries: {versions}",
        f"- malloc: {policy}",
    ]


def load():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def number(value):
    return f"{value:.3g}" if value < 1000 else f"{value:.0f}"


def run(files, names, args):
    print("### Machine\n")
    print("\n".join(machine(names)))
    print(f"\n### torv and the Python peers, malloc {'in the steady state' if steady_malloc() else 'as Python starts'}\n")
    print(
        "Throughput in MB/s of input (MB = 10^6 bytes), CPU time, median of the repetitions; in "
        "brackets torv's speed over the peer's. parse: the tree is built and released; links: "
        "the href of every a[href]; text: the whole text as one str.\n"
    )
    print("| input | MB | task | " + " | ".join(names) + " |")
    print("|---|--:|---|" + "--:|" * len(names))
    speedups = {}  # (task, peer) -> [(torv/peer, file)]
    found = []
    for path in files:
        kind = "xml" if path.suffix == ".xml" else "html"
        megabytes = path.stat().st_size / 1e6
        results = measure_all([n for n in names if not (kind == "xml" and n in HTML_ONLY)], kind, path, args)
        for task in TASKS:
            mine = results["torv"][task][0]
            cells = []
            for name in names:
                if name not in results:
                    cells.append("–")
                    continue
                seconds = results[name][task][0]
                cell = number(megabytes / seconds)
                if name != "torv":
                    speedup = seconds / mine
                    cell += f" ({speedup:.2f}x)" if speedup < 100 else f" ({speedup:.0f}x)"
                    speedups.setdefault((task, name), []).append((speedup, path.name))
                cells.append(cell)
            print(f"| {path.name} | {megabytes:.2f} | {task} | " + " | ".join(cells) + " |", flush=True)
        found.append((path.name, results))
    print("\nWhat each library found (they parse differently; the work is comparable):\n")
    print("| input | found | " + " | ".join(names) + " |")
    print("|---|---|" + "--:|" * len(names))
    for file_name, results in found:
        for task, label in (("links", "hrefs"), ("text", "text characters")):
            cells = [str(results[n][task][1]) if n in results else "–" for n in names]
            print(f"| {file_name} | {label} | " + " | ".join(cells) + " |")
    print("\nTargets, judged on the worst file:\n")
    print("| task | peer | torv/peer needed | worst torv/peer | verdict |")
    print("|---|---|--:|---|---|")
    for task, peer, needed in TARGETS:
        if (task, peer) in speedups:
            worst, where = min(speedups[(task, peer)])
            verdict = "met" if worst >= needed else "MISSED"
            print(f"| {task} | {peer} | at least {needed:g} | {worst:.2f}x ({where}) | {verdict} |")
    print(f"\nLoad average at the end: {load()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    default = pathlib.Path(__file__).resolve().parents[1].parent / "shared" / "corpus"
    parser.add_argument("files", nargs="*", type=pathlib.Path, help=f"markup files (default: {default})")
    parser.add_argument("--only", nargs="+", choices=NAMES[1:], default=NAMES[1:], metavar="PEER", help="the peers to run")
    parser.add_argument("--rounds", type=int, default=3, help="processes per fast library and file")
    parser.add_argument("--min-repetitions", type=int, default=3)
    parser.add_argument("--min-seconds", type=float, default=0.5, help="of repetitions per process and task")
    parser.add_argument("--measure", nargs=3, metavar=("NAME", "KIND", "FILE"), help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.measure:
        print(json.dumps(measure(*args.measure, args.min_repetitions, args.min_seconds)))
        return
    files = args.files or sorted(p for p in default.iterdir() if p.suffix in (".html", ".xml"))
    run(files, ["torv"] + [name for name in NAMES[1:] if name in args.only], args)


if __name__ == "__main__":
    main()
