"""Streaming HTML rewriters on large pages fed in 64 KiB pieces, printed as Markdown.

Three tasks: set rel="noopener" on every a[href] ("attribute"), remove every script element
("remove"), and pass the page through with no handler ("pass"). Every contender is a command that
reads the page from a file in 64 KiB pieces and writes the rewritten page to standard output:
html-rewriter-wasm and parse5-html-rewriting-stream through bench/rewriters/rewrite.mjs on node,
and torv's rewriter (--torv, see TORV_TASK_ARGUMENTS).

Each command runs as a process of its own, as often as --repetitions says, the contenders taking
turns. Speed: the fastest run's wall time, less the fastest wall time of the same command on an
empty file (starting node and loading a library take 50-70 ms), gives MB/s (10^6 bytes of input
per second); the same from the process's CPU time (user and system, all its threads) is shown
beside it. Memory: the largest peak resident set of the runs, the whole process's, as GNU time
reports it. The first run on the first page writes each contender's output to --outputs, where
the outputs are compared byte for byte.

    python3 bench/rewrite_bench.py [--repetitions N] [--torv PATH] [--outputs DIR] PAGE...
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
NODE_SCRIPT = ROOT / "bench" / "rewriters" / "rewrite.mjs"
GNU_TIME = "/usr/bin/time"  # Debian's package time
TASKS = ["attribute", "remove", "pass"]
TASK_NAMES = {"attribute": 'a[href] gets rel="noopener"', "remove": "script removed", "pass": "pass-through"}
PEERS = ["html-rewriter-wasm", "parse5-html-rewriting-stream"]
REFERENCE = "html-rewriter-wasm"  # the peer the targets name

# ---- torv's rows ---------------------------------------------------------------------------
# `--torv PATH` runs
#     PATH rewrite ARGUMENTS... PAGE > OUTPUT
# for each task with these arguments, reading PAGE in 64 KiB pieces; bench/rewrite_run passes the
# built torv command when `torv rewrite --help` succeeds.
TORV_TASK_ARGUMENTS = {
    "attribute": ["--set-attribute", "a[href]", "rel", "noopener"],
    "remove": ["--remove", "script"],
    "pass": [],
}
TORV = "torv"
# ---------------------------------------------------------------------------------------------

TARGET_SPEEDUP = 10.0  # torv's MB/s over html-rewriter-wasm's, on each task
TARGET_PASS_MBPS = 1000.0  # torv passing a page through
TARGET_RSS_MIB = 8.0  # torv's peak resident set at every page size
FLAT_RSS_GROWTH = 0.10  # "flat": the largest page's peak at most this much above the smallest's


def commands(peers, torv):
    """{contender: function(task, page) -> argv}."""
    result = {peer: (lambda task, page, peer=peer: ["node", str(NODE_SCRIPT), peer, task, page]) for peer in peers}
    if torv:
        result[TORV] = lambda task, page: [torv, "rewrite", *TORV_TASK_ARGUMENTS[task], page]
    return result


class Run:
    def __init__(self, wall, cpu, rss_kib, ok):
        self.wall, self.cpu, self.rss_kib, self.ok = wall, cpu, rss_kib, ok


def run_once(argv, output_path):
    # The peak resident set comes from GNU time, started in between: a child of this process
    # counts this process's resident set, which it shares until it starts its program, in its own
    # peak. wait4 on time gives the CPU time of time and its child together.
    with tempfile.NamedTemporaryFile("r") as peak, open(output_path, "wb") as output:
        start = time.perf_counter()
        process = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", peak.name, *argv], stdout=output, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)  # so that Popen does not wait again
        lines = peak.read().split()
    rss_kib = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return Run(wall, usage.ru_utime + usage.ru_stime, rss_kib, process.returncode == 0)


class Measure:
    """What the runs of one contender on one task and page came to."""

    def __init__(self):
        self.runs = []
        self.baseline = []  # runs on an empty file

    def failed(self):
        return not self.runs or not all(run.ok for run in self.runs + self.baseline)

    def mbps(self, size, field):
        spent = min(getattr(run, field) for run in self.runs) - min(getattr(run, field) for run in self.baseline)
        return size / spent / 1e6 if spent > 0 else float("inf")

    def rss_mib(self):
        return max(run.rss_kib for run in self.runs) / 1024

    def baseline_rss_mib(self):
        return max(run.rss_kib for run in self.baseline) / 1024


def output_name(outputs, page, task, contender):
    return pathlib.Path(outputs) / f"{pathlib.Path(page).stem}.{task}.{contender}.html"


def measure_all(pages, contenders, repetitions, outputs):
    """{(page, task, contender): Measure}; progress on stderr."""
    measures = {}
    with tempfile.NamedTemporaryFile(suffix=".html") as empty:
        for task in TASKS:
            for contender, argv_of in contenders.items():
                baseline = [run_once(argv_of(task, empty.name), os.devnull) for _ in range(repetitions)]
                for page in pages:
                    measures[(page, task, contender)] = Measure()
                    measures[(page, task, contender)].baseline = baseline
                # untimed: the output to compare
                run_once(argv_of(task, pages[0]), output_name(outputs, pages[0], task, contender))
    for page in pages:
        for task in TASKS:
            for repetition in range(repetitions):
                for contender, argv_of in contenders.items():
                    print(f"{pathlib.Path(page).name} {task} {contender} run {repetition + 1}", file=sys.stderr)
                    measures[(page, task, contender)].runs.append(run_once(argv_of(task, page), os.devnull))
    return measures


def number(value):
    return f"{value:.0f}" if value >= 100 else f"{value:.1f}" if value >= 10 else f"{value:.2f}"


def cell(measures, key, size, kind, torv_value=None):
    measure = measures.get(key)
    if measure is None:
        return "–", None
    if measure.failed():
        return "failed", None
    value = measure.rss_mib() if kind == "rss" else measure.mbps(size, kind)
    text = number(value)
    if torv_value is not None and value > 0:
        text += f" ({number(torv_value / value)}x)"
    return text, value


def print_table(pages, contenders, measures):
    columns = [TORV] + PEERS
    print("| page | MB | task | measure | " + " | ".join(columns) + " |")
    print("|---|--:|---|---|" + "--:|" * len(columns))
    for page in pages:
        size = os.path.getsize(page)
        for task in TASKS:
            for kind, label in (("wall", "MB/s"), ("cpu", "MB/s of CPU time"), ("rss", "peak RSS MiB")):
                torv_text, torv_value = cell(measures, (page, task, TORV), size, kind)
                texts = [torv_text] + [cell(measures, (page, task, peer), size, kind, torv_value)[0] for peer in PEERS]
                print(f"| {pathlib.Path(page).name} | {size / 1e6:.1f} | {TASK_NAMES[task]} | {label} | " + " | ".join(texts) + " |")


def first_difference(a, b):
    """None when the files hold the same bytes, else the offset of the first byte that differs."""
    with open(a, "rb") as first, open(b, "rb") as second:
        offset = 0
        while True:
            x, y = first.read(1 << 20), second.read(1 << 20)
            if x != y:
                common = next((i for i, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
                return offset + common
            if not x:
                return None
            offset += len(x)


def difference_text(a, b):
    if not (pathlib.Path(a).exists() and pathlib.Path(b).exists()):
        return "not compared (an output is missing)"
    offset = first_difference(a, b)
    if offset is None:
        return "byte-identical"
    with open(a, "rb") as first, open(b, "rb") as second:
        first.seek(max(0, offset - 40))
        second.seek(max(0, offset - 40))
        return f"differ from byte {offset}: `{first.read(80)!r}` / `{second.read(80)!r}`"


def print_comparisons(page, contenders, outputs):
    print(f"Outputs of {pathlib.Path(page).name}, in {outputs}:\n")
    for contender in contenders:
        passed = output_name(outputs, page, "pass", contender)
        print(f"- {contender}, pass-through against the page: {difference_text(passed, page)}")
    for task in ("attribute", "remove"):
        for contender in [c for c in contenders if c != REFERENCE]:
            ours, theirs = (output_name(outputs, page, task, name) for name in (contender, REFERENCE))
            print(f"- {TASK_NAMES[task]}, {contender} against {REFERENCE}: {difference_text(ours, theirs)}")


def print_target(label, needed, worst, describe, met):
    """One row of the targets: worst is the worst (figure, where) over the runs, or None."""
    if worst is None:
        print(f"| {label} | {needed} | nothing measured | – |")
    else:
        print(f"| {label} | {needed} | {describe(*worst)} | {'met' if met(worst[0]) else 'MISSED'} |")


def print_targets(pages, measures, outputs):
    print("| target | needed | worst | verdict |\n|---|--:|---|---|")
    if not any(key[2] == TORV for key in measures):
        print("| every target | – | nothing measured: no torv rewriter in this run (see TORV_TASK_ARGUMENTS) | – |")
        return

    def usable(page, task, contender):
        measure = measures.get((page, task, contender))
        return measure is not None and not measure.failed()

    def speed(page, task, contender):
        return measures[(page, task, contender)].mbps(os.path.getsize(page), "wall")

    def name(page):
        return pathlib.Path(page).name

    for task in TASKS:
        ratios = [(speed(p, task, TORV) / speed(p, task, REFERENCE), p) for p in pages if usable(p, task, TORV) and usable(p, task, REFERENCE)]
        print_target(
            f"{TASK_NAMES[task]}: torv/{REFERENCE}", f"at least {number(TARGET_SPEEDUP)}x", min(ratios, default=None),
            lambda ratio, page: f"{number(ratio)}x ({name(page)})", lambda ratio: ratio >= TARGET_SPEEDUP,
        )  # fmt: skip
    speeds = [(speed(p, "pass", TORV), p) for p in pages if usable(p, "pass", TORV)]
    print_target(
        "pass-through", f"at least {number(TARGET_PASS_MBPS)} MB/s", min(speeds, default=None),
        lambda mbps, page: f"{number(mbps)} MB/s ({name(page)})", lambda mbps: mbps >= TARGET_PASS_MBPS,
    )  # fmt: skip
    peaks = [(measures[(p, t, TORV)].rss_mib(), p, t) for p in pages for t in TASKS if usable(p, t, TORV)]
    print_target(
        "torv's peak RSS, every page and task", f"at most {number(TARGET_RSS_MIB)} MiB", max(peaks, default=None),
        lambda mib, page, task: f"{number(mib)} MiB ({name(page)}, {task})", lambda mib: mib <= TARGET_RSS_MIB,
    )  # fmt: skip
    growths = []
    for task in TASKS:
        by_size = sorted((os.path.getsize(p), measures[(p, task, TORV)].rss_mib()) for p in pages if usable(p, task, TORV))
        if len(by_size) >= 2:
            growths.append((by_size[-1][1] / by_size[0][1] - 1, task))
    print_target(
        "torv's peak RSS flat from the smallest page to the largest", f"at most +{FLAT_RSS_GROWTH * 100:.0f}%",
        max(growths, default=None), lambda growth, task: f"{growth * 100:+.1f}% ({task})", lambda growth: growth <= FLAT_RSS_GROWTH,
    )  # fmt: skip
    ours, theirs = (output_name(outputs, pages[0], "attribute", contender) for contender in (TORV, REFERENCE))
    same = pathlib.Path(ours).exists() and pathlib.Path(theirs).exists() and first_difference(ours, theirs) is None
    verdict = "met" if same else "MISSED (explain each difference)"
    print(f"| attribute task's output, torv against {REFERENCE} ({name(pages[0])}) | byte-identical | {difference_text(ours, theirs)} | {verdict} |")


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--repetitions", type=int, default=3)
    arguments.add_argument("--torv", help="the torv command, once it has a rewriter")
    arguments.add_argument("--peers", default=",".join(PEERS), help="the node peers to run, comma-separated")
    arguments.add_argument("--outputs", default=str(ROOT / "build" / "rewrite" / "outputs"))
    arguments.add_argument("pages", nargs="+")
    options = arguments.parse_args()
    pathlib.Path(options.outputs).mkdir(parents=True, exist_ok=True)
    pages = sorted(options.pages, key=os.path.getsize)
    contenders = commands([peer for peer in options.peers.split(",") if peer in PEERS], options.torv)
    measures = measure_all(pages, contenders, max(1, options.repetitions), options.outputs)

    print(
        "Each page read from its file in 64 KiB pieces, the rewritten page written to /dev/null (the first run's "
        "to a file, for the comparisons below). MB/s: 10^6 bytes of input per second, from the fastest run's wall "
        "time less the same command's on an empty file; in brackets torv/peer. Peak RSS: the whole process's.\n"
    )
    print_table(pages, contenders, measures)
    print()
    for contender in PEERS:
        if (pages[0], "pass", contender) in measures and not measures[(pages[0], "pass", contender)].failed():
            print(f"- {contender} on an empty file: peak RSS {number(measures[(pages[0], 'pass', contender)].baseline_rss_mib())} MiB")
    if not options.torv:
        print("- torv: no rewriter yet; its rows are the command in bench/rewrite_bench.py's TORV_TASK_ARGUMENTS")
    print()
    print_comparisons(pages[0], contenders, options.outputs)
    print("\nTargets, each judged on every page:\n")
    print_targets(pages, measures, options.outputs)


if __name__ == "__main__":
    main()
