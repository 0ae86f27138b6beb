"""Where the tests find the program and the examples: set by ctest
(tests/CMakeLists.txt), PYTHONPATH pointing to the built package."""
import os
import pathlib
import shutil

import pytest

HERE = pathlib.Path(__file__).resolve().parent


@pytest.fixture
def tkcell_binary():
    return os.environ["TKCELL_BINARY"]


@pytest.fixture
def examples():
    return pathlib.Path(os.environ.get("TKCELL_EXAMPLES", HERE.parents[1] / "examples"))


@pytest.fixture
def fixtures():
    return HERE / "fixtures"


@pytest.fixture
def in_copy(tmp_path, monkeypatch):
    """Copies a folder into a fresh temporary folder and makes it the
    current directory, as a batch run starts in its folder."""

    def copy(source, name="work"):
        target = tmp_path / name
        shutil.copytree(source, target)
        monkeypatch.chdir(target)
        return target

    return copy
