"""Shared helpers of the Python tests: a compact form of trees and the corpus beside the checkout."""

import os
import pathlib

import pytest
import torv

CORPUS = pathlib.Path(
    os.environ.get(
        "TORV_CORPUS_DIR", pathlib.Path(__file__).resolve().parents[2].parent / "shared" / "corpus"
    )
)


def shape(node):
    """A node's children as plain values: a text as its str, a comment as ('!', text), an
    element as (name, flags, attributes, children) with flags a string of a/c/e for
    autoclose, closed and escaped."""
    result = []
    for child in node.children:
        if child.type == torv.NodeType.TEXT:
            result.append(child.value)
        elif child.type == torv.NodeType.COMMENT:
            result.append(("!", child.value))
        else:
            flags = "a" * child.autoclose + "c" * child.closed + "e" * child.escaped
            result.append((child.name, flags, dict(child.attrs), shape(child)))
    return result


def corpus_files(suffix):
    if not CORPUS.is_dir():
        return []
    return sorted(path for path in CORPUS.iterdir() if path.suffix == suffix)


@pytest.fixture
def html_corpus():
    files = corpus_files(".html")
    if not files:
        pytest.skip(f"no HTML files in the corpus at {CORPUS}")
    return files


def parse_forgiving(data, **options):
    """parse_html building torv's forgiving tree, whose repairs and stored markup tests pin."""
    return torv.parse_html(data, tree="forgiving", **options)


def parse_forgiving_file(path, **options):
    return torv.parse_html_file(path, tree="forgiving", **options)
