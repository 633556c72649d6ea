"""Throughput of the Dask example job (examples/python/crawl_stats.py) on this machine with 1, 2,
4 and 8 worker processes, beside the same job in one process without Dask, and of threads in one
process (parsing alone, which lets go of the GIL, and the whole job); printed as Markdown.

The collection is the corpus's HTML files, each listed --copies times, so that every worker has
many pages to do. Times are wall-clock seconds of the whole job (tasks sent, pages parsed and
counted in the workers, results gathered), the fastest of --repetitions runs on a cluster that
has already run the job once. Run it through bench/python_run.
"""

import argparse
import logging
import os
import pathlib
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import torv
from dask.distributed import Client, LocalCluster

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "examples" / "python"))
import crawl_stats  # noqa: E402


def fastest(job, repetitions):
    best = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        job()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    default = ROOT.parent / "shared" / "corpus"
    parser.add_argument("pages", nargs="*", help=f"HTML files or directories (default: {default})")
    parser.add_argument("--copies", type=int, default=12)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4, 8])
    args = parser.parse_args()
    paths = crawl_stats.html_paths(args.pages or [default]) * args.copies
    megabytes = sum(os.path.getsize(path) for path in paths) / 1e6

    load = " ".join(open("/proc/loadavg").read().split()[:3])
    print(f"{len(paths)} pages, {megabytes:.1f} MB in all ({len(set(paths))} files, each {args.copies} times); "
          f"{os.cpu_count()} cores; load average at the start {load}.\n")
    print("| workers | seconds | MB/s in all | MB/s per worker | speed-up over 1 worker |")
    print("|--:|--:|--:|--:|--:|")
    alone = fastest(lambda: crawl_stats.run_here(paths), args.repetitions)
    print(f"| none (one process, no Dask) | {alone:.2f} | {megabytes / alone:.0f} | {megabytes / alone:.0f} | – |", flush=True)
    one = None
    for workers in args.workers:
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0",
                          silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
            client.wait_for_workers(workers)
            crawl_stats.run(paths[: 2 * workers], client)  # workers import torv and the job first
            seconds = fastest(lambda: crawl_stats.run(paths, client), args.repetitions)
        if workers == 1:
            one = seconds
        speedup = f"{one / seconds:.2f}x" if one else "–"
        print(f"| {workers} | {seconds:.2f} | {megabytes / seconds:.0f} | {megabytes / seconds / workers:.0f} | {speedup} |",
              flush=True)
    print("\nThreads in one process, no Dask (wall-clock seconds, fastest run): the parse alone runs "
          "without the GIL; the whole job walks the trees in Python, holding it.\n")
    print("| threads | parse only: seconds | MB/s | whole job: seconds | MB/s |")
    print("|--:|--:|--:|--:|--:|")
    for threads in args.workers:
        with ThreadPoolExecutor(max_workers=threads) as pool:
            parse = fastest(lambda: list(pool.map(lambda p: torv.parse_html_file(p) and None, paths)), args.repetitions)
            job = fastest(lambda: list(pool.map(crawl_stats.document_stats, paths)), args.repetitions)
        print(f"| {threads} | {parse:.2f} | {megabytes / parse:.0f} | {job:.2f} | {megabytes / job:.0f} |", flush=True)
    print(f"\nLoad average at the end: {' '.join(open('/proc/loadavg').read().split()[:3])}")


if __name__ == "__main__":
    main()
