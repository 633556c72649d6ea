"""The Dask example job: on a local cluster of worker processes it gives what a plain loop gives."""

import logging
import os
import pathlib
import sys

import pytest

distributed = pytest.importorskip("distributed")

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "examples" / "python"))
import crawl_stats  # noqa: E402


def test_a_cluster_of_worker_processes_gives_what_one_process_gives(html_corpus):
    paths = [str(path) for path in html_corpus] * 3  # more tasks than workers
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0", silence_logs=logging.ERROR
    ) as cluster, distributed.Client(cluster) as client:
        documents, totals = crawl_stats.run(paths, client)
        worker_processes = set(client.run(os.getpid).values())
    assert len(worker_processes) == 2 and os.getpid() not in worker_processes
    expected_documents, expected_totals = crawl_stats.run_here(paths)
    assert documents == expected_documents
    assert totals == expected_totals
    assert totals["documents"] == len(paths) and totals["links"] > 0
    assert all(stats["title"] and stats["elements"].get("a") for stats in documents)


def test_pages_are_found_in_directories_and_counted(tmp_path):
    (tmp_path / "sub").mkdir()
    (tmp_path / "a.html").write_text("<title> Hello\n there </title><a href='/x?a=1&amp;b=2'>A</a><a>no</a><q>")
    (tmp_path / "sub" / "b.HTM").write_text("<p>x<q>")
    (tmp_path / "notes.txt").write_text("<p>")
    paths = crawl_stats.html_paths([tmp_path])
    assert paths == [str(tmp_path / "a.html"), str(tmp_path / "sub" / "b.HTM")]
    documents, totals = crawl_stats.run_here(paths)
    first = documents[0]
    assert first["title"] == "Hello there"
    assert first["links"] == ["/x?a=1&b=2"]
    assert first["elements"] == {"a": 2, "body": 1, "head": 1, "html": 1, "q": 1, "title": 1}
    assert first["text_length"] == len(" Hello\n there Ano")
    assert totals["documents"] == 2 and totals["titled"] == 1 and totals["elements"]["q"] == 2
