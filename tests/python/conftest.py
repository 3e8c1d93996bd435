"""What the Python package's tests share: the repository's folders and
octave-cli with the build's Octave modules (CURVETOOLS_OCTAVE_DIR, set by
CTest; the cases that need it skip, saying why, without it)."""
import os
import re
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE = Path(__file__).resolve().parents[2]
OCTAVE = ["octave-cli", "--norc", "--no-history", "--quiet", "--no-window-system"]


def octave_dir():
    folder = os.environ.get("CURVETOOLS_OCTAVE_DIR", "")
    if not folder or not Path(folder).is_dir() or shutil.which("octave-cli") is None:
        pytest.skip("no Octave modules (CURVETOOLS_OCTAVE_DIR) or no octave-cli")
    return folder


def run_octave(script, folder):
    """Runs script (Octave code, as a script file in folder) with the
    modules on the path; its output."""
    Path(folder, "python_cases.m").write_text(script + "\n")
    code = f"addpath('{octave_dir()}'); cd('{folder}'); python_cases"
    done = subprocess.run(OCTAVE + ["--eval", code], capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr + done.stdout
    return done.stdout


def hex_of(values):
    """The bits of float64 values, as Octave's num2hex writes them."""
    array = np.ascontiguousarray(np.asarray(values, dtype=">f8").ravel(order="F"))
    return [array[i : i + 1].tobytes().hex() for i in range(array.size)]


def octave_literal(values):
    """An Octave expression for the array, bit for bit (hex2num), its shape kept
    (a 1-D array as a column)."""
    array = np.asarray(values, dtype=float)
    shape = array.shape if array.ndim >= 2 else (array.size, 1)
    if array.size == 0:
        return f"zeros({shape[0]}, {shape[1]})"
    codes = ";".join(f"'{h}'" for h in hex_of(array))
    return f"reshape(hex2num([{codes}]), {shape[0]}, {shape[1]})"


@pytest.fixture
def module_tables():
    """Every identifier of the host modules' error tables, with its message
    (None for a file identifier, whose text is the MINC library's line)."""
    tables = {}
    for header in sorted((SOURCE / "modules").glob("*/*_errors.h")):
        text = header.read_text()
        module = re.search(r'#define\s+CURVETOOLS_MODULE\s+"(\w+)"', text).group(1)
        for match in re.finditer(r'CURVETOOLS_ID\s*\(\s*"(\w+)"\s*\)\s*(,\s*((?:"(?:[^"\\]|\\.)*"\s*)+))?',
                                 text):
            message = None
            if match.group(3):
                parts = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(3))
                message = "".join(parts).encode().decode("unicode_escape")
            tables[f"curvetools:{module}:{match.group(1)}"] = message
    return tables
