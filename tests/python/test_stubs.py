"""The type stub shipped for editors names exactly what the package offers."""

import ast
import pathlib

import torv

STUB = pathlib.Path(torv.__file__).with_suffix(".pyi")


def stub_names():
    tree = ast.parse(STUB.read_text())
    top, members = set(), {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            top.add(node.name)
        if isinstance(node, ast.ClassDef):
            members[node.name] = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
    return top, members


def test_the_stub_covers_the_public_names_and_node_members():
    top, members = stub_names()
    assert top == set(torv.__all__)
    public = {name for name in dir(torv.Node) if not name.startswith("_")}
    assert members["Node"] - {"__getitem__", "__setitem__", "__delitem__", "__iter__", "__hash__"} == public
    assert members["Document"] - {"__init__"} == {name for name in dir(torv.Document) if not name.startswith("_")} - public
