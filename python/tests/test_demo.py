"""The Python example walks the C++ example program's road on the sample file: every line of
its output (each variable, canonical text, result and display text) is the C++ program's."""

import os
import pathlib
import subprocess
import sys

import pytest

import krstv

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
DEMO = EXAMPLES / "python" / "demo.py"
# The package under test, for the example's interpreter and for mypy.
PACKAGE_PATH = str(pathlib.Path(krstv.__file__).resolve().parents[1])
# The demo fixes its time zone and locale itself; a foreign environment must not show.
FOREIGN = {"TZ": "Pacific/Auckland", "LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"}


def run(*command: str) -> subprocess.CompletedProcess[str]:
    env = {**os.environ, **FOREIGN, "PYTHONPATH": PACKAGE_PATH}
    return subprocess.run(command, capture_output=True, text=True, encoding="utf-8", env=env,
                          check=False, timeout=120)


def test_demo_prints_what_the_cpp_program_prints() -> None:
    got = run(sys.executable, str(DEMO), str(EXAMPLES / "sample.txt"))
    assert got.returncode == 0, got.stderr
    expected = (EXAMPLES / "expected.txt").read_text(encoding="utf-8").splitlines()
    lines = got.stdout.splitlines()
    for number, (line, want) in enumerate(zip(lines, expected), start=1):
        assert line == want, f"line {number}"
    assert len(lines) == len(expected)
    assert got.stderr == (EXAMPLES / "expected-stderr.txt").read_text(encoding="utf-8")


@pytest.mark.skipif("KRSTV_DEMO" not in os.environ, reason="the C++ program is not given")
def test_demo_equals_the_cpp_program_run_now() -> None:
    cpp = run(os.environ["KRSTV_DEMO"], str(EXAMPLES / "sample.txt"))
    py = run(sys.executable, str(DEMO), str(EXAMPLES / "sample.txt"))
    assert (py.returncode, py.stdout, py.stderr) == (cpp.returncode, cpp.stdout, cpp.stderr)


def test_demo_reports_what_it_cannot_read(tmp_path: pathlib.Path) -> None:
    bad = tmp_path / "bad.txt"
    bad.write_bytes(b"Pumps=1\nPumps=\xff\n" + b"Note=" + b"x" * (64 * 1024) + b"\n")
    got = run(sys.executable, str(DEMO), str(bad))
    assert got.returncode == 2
    assert got.stderr.splitlines() == [
        "line 2: cannot read: not UTF-8 (byte 7)",
        "line 3: cannot read: longer than 65536 bytes",
        "demo.py: 2 lines could not be read",
    ]
    assert run(sys.executable, str(DEMO), str(tmp_path / "missing")).returncode == 1


def test_demo_passes_mypy_strict() -> None:
    pytest.importorskip("mypy")
    env = {**os.environ, "MYPYPATH": PACKAGE_PATH}
    got = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir=/dev/null",
         str(DEMO)],
        capture_output=True, text=True, env=env, check=False, timeout=300)
    assert got.returncode == 0, got.stdout + got.stderr
