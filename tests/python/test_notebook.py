"""The example notebook runs from start to end, as a user runs it in the
examples folder (here a copy of it), executed by the distribution's
jupyter nbconvert with the python3 kernel."""
import json
import os
import shutil
import subprocess

import pytest


def test_the_example_notebook_runs(in_copy, examples, tmp_path):
    if shutil.which("jupyter-nbconvert", path="/usr/bin") is None:
        pytest.skip("jupyter-nbconvert is not installed (Debian: jupyter-nbconvert)")
    work = in_copy(examples)
    out = tmp_path / "executed"
    # The kernel is /usr/bin/python3; the package comes from PYTHONPATH.
    env = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""),
               PYDEVD_DISABLE_FILE_VALIDATION="1")
    done = subprocess.run(["/usr/bin/jupyter-nbconvert", "--to", "notebook", "--execute",
                           "--ExecutePreprocessor.timeout=120", "tkcell.ipynb",
                           "--output-dir", str(out)],
                          cwd=work, env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    executed = json.loads((out / "tkcell.ipynb").read_text())
    outputs = [o for c in executed["cells"] if c["cell_type"] == "code" for o in c["outputs"]]
    assert not [o for o in outputs if o["output_type"] == "error"]
    text = "".join("".join(o.get("text", "")) for o in outputs)
    assert "TK_0150.x has no unit cell line" in text and "preferred:" in text
    assert "degrees:" in text
