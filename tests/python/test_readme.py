"""The README's Python edit example runs as shown."""

import doctest
import pathlib

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def python_section_examples():
    section = README.read_text(encoding="utf-8").split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    return [block.split("\n```", 1)[0] for block in section.split("```pycon\n")[1:]]


def test_the_python_section_edit_example_gives_what_the_readme_shows(tmp_path, monkeypatch):
    examples = python_section_examples()
    assert len(examples) == 1
    monkeypatch.chdir(tmp_path)  # it saves a file
    test = doctest.DocTestParser().get_doctest(examples[0], {}, "README.md", str(README), 0)
    runner = doctest.DocTestRunner(optionflags=doctest.REPORT_NDIFF)
    runner.run(test)  # prints what differs
    assert runner.failures == 0 and runner.tries > 5
