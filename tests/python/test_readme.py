"""The README's Python example is the module's own: its indented ">>> "
lines run as a doctest in a copy of the examples folder, and what they print
must be what the README shows under them."""
import doctest
import os
import pathlib
import warnings

import tkcell

README = pathlib.Path(os.environ.get("TKCELL_README",
                                     pathlib.Path(__file__).resolve().parents[2] / "README.md"))


def readme_python_example():
    text = README.read_text(encoding="utf-8")
    section = text[text.index("\n## Python\n"):]
    section = section[:section.index("\n## ", 1)]
    lines, inside = [], False
    for line in section.splitlines():
        if line.startswith("    >>> "):
            inside = True
        elif not line.startswith("    ") or not line.strip():
            inside = False
        if inside:
            lines.append(line[4:])
    return "\n".join(lines) + "\n"


def test_the_readmes_python_example_runs_as_shown(in_copy, examples):
    in_copy(examples)
    example = readme_python_example()
    assert example.count(">>> ") == 4 and "..." in example
    parsed = doctest.DocTestParser().get_doctest(example, {}, "README", str(README), 0)
    runner = doctest.DocTestRunner(optionflags=doctest.REPORT_NDIFF)
    with warnings.catch_warnings():
        # The README says the skipped entry is a warning: on standard error.
        warnings.simplefilter("ignore", tkcell.SeriesWarning)
        runner.run(parsed)
    assert runner.summarize(verbose=False).failed == 0
