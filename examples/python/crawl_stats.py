"""What a crawl pipeline wants to know of a collection of HTML pages, computed with torv on Dask.

For every page: its size, how many elements of each name it has, its links (the href of every
a element, character references decoded), its title and the length of its text; and the same
summed over the collection. Each page is parsed by torv inside a Dask worker, so the work spreads
over every worker process of every machine in the cluster.

    python3 crawl_stats.py PAGES...                       # a local cluster, one worker per core
    python3 crawl_stats.py --workers 4 PAGES...
    python3 crawl_stats.py --scheduler tcp://host:8786 PAGES...   # a running cluster

PAGES are HTML files or directories (searched for *.html and *.htm). With --scheduler the paths
must be readable by every worker at the same place (a shared file system). The totals are printed
as JSON; --documents FILE also writes one JSON line per page.
"""

import argparse
import collections
import json
import os
import pathlib
import sys

import torv

HTML_SUFFIXES = {".html", ".htm"}


def html_paths(sources):
    """The HTML files among sources: files as given, directories searched, each sorted."""
    paths = []
    for source in map(pathlib.Path, sources):
        if source.is_dir():
            paths += sorted(p for p in source.rglob("*") if p.suffix.lower() in HTML_SUFFIXES and p.is_file())
        else:
            paths.append(source)
    return [str(path) for path in paths]


def document_stats(path):
    """The statistics of one page, as plain values (they travel between processes)."""
    doc = torv.parse_html_file(path)  # the tree a browser builds: html, head and body included
    elements = collections.Counter(node.name.lower() for node in doc.iter(torv.NodeType.ELEMENT))
    links = hrefs(doc)
    title = doc.find("title")
    return {
        "path": path,
        "bytes": os.path.getsize(path),
        "elements": dict(sorted(elements.items())),
        "links": links,
        "title": " ".join(title.text.split()) if title is not None else None,
        "text_length": len(doc.text),
    }


LINKS = torv.Selector("a[href]")  # compiled once, used by every task of this worker


def hrefs(doc):
    return [a.get("href") for a in LINKS.select(doc)]  # characters: references decoded


def combine(documents):
    """The totals of a list of document_stats results."""
    elements = collections.Counter()
    distinct = set()
    totals = {"documents": 0, "bytes": 0, "links": 0, "text_length": 0, "titled": 0}
    for stats in documents:
        totals["documents"] += 1
        totals["bytes"] += stats["bytes"]
        totals["links"] += len(stats["links"])
        totals["text_length"] += stats["text_length"]
        totals["titled"] += stats["title"] is not None
        elements.update(stats["elements"])
        distinct.update(stats["links"])
    totals["distinct_links"] = len(distinct)
    totals["elements"] = dict(sorted(elements.items()))
    return totals


def run(paths, client):
    """(per-document statistics in the order of paths, totals), computed on the cluster behind
    client: one task per page, and the totals summed by a task on the cluster too."""
    # Workers on other machines import this module by name: send it along.
    client.upload_file(__file__)
    futures = client.map(document_stats, paths, pure=False)
    totals = client.submit(combine, futures)
    return client.gather(futures), totals.result()


def run_here(paths):
    """The same, in this process, one page after the other."""
    documents = [document_stats(path) for path in paths]
    return documents, combine(documents)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pages", nargs="+", help="HTML files or directories of them")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running Dask scheduler, e.g. tcp://host:8786")
    where.add_argument("--workers", type=int, help="worker processes of a local cluster (default: one per core)")
    parser.add_argument("--documents", type=pathlib.Path, help="write one JSON line per page here")
    args = parser.parse_args(argv)

    from dask.distributed import Client, LocalCluster

    paths = html_paths(args.pages)
    if args.scheduler:
        with Client(args.scheduler) as client:
            documents, totals = run(paths, client)
    else:
        workers = args.workers or os.cpu_count()
        with LocalCluster(n_workers=workers, threads_per_worker=1, dashboard_address=":0") as cluster:
            with Client(cluster) as client:
                documents, totals = run(paths, client)
    if args.documents:
        with args.documents.open("w") as out:
            for stats in documents:
                out.write(json.dumps(stats) + "\n")
    json.dump(totals, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    import crawl_stats  # its functions then travel by module name, not by value from __main__

    crawl_stats.main()
