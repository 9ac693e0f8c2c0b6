"""The stubs as mypy --strict reads a user's program: what runs passes, and what raises TypeError
at run time (a class without a constructor) is refused by name, line by line."""

from __future__ import annotations

import os
import pathlib
import re
import subprocess
import sys
import textwrap

import pytest

import krstv

PACKAGE = pathlib.Path(krstv.__file__).resolve().parent


def mypy(tmp_path: pathlib.Path, program: str) -> subprocess.CompletedProcess[str]:
    pytest.importorskip("mypy")
    usage = tmp_path / "usage.py"
    usage.write_text(textwrap.dedent(program), encoding="utf-8")
    env = {**os.environ, "MYPYPATH": str(PACKAGE.parent)}
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir=/dev/null",
         "--no-error-summary", "--hide-error-context", str(usage)],
        capture_output=True, text=True, env=env, check=False, timeout=300, cwd=tmp_path)


# Runs as it stands (test_the_program_runs) and passes mypy --strict.
PASSES = '''
    from __future__ import annotations

    import krstv
    from krstv import Properties, StorageVariableContainer, ValueType


    def registered(kind: int) -> int:
        # A return inside the with block: mypy must not think the block can end without one.
        with krstv.register_system_kind(kind, 1, 2, 1, ValueType.INT) as registration:
            return registration.kind


    def made() -> list[krstv.StorageVariable]:
        p = Properties("v", "", 1, ValueType.TIME, mask="%H", update=krstv.ValueUpdate.DEFAULT,
                       predefined_numbers=[1.0])
        c = StorageVariableContainer()
        h = c.add(krstv.UserDefinedVariable(p))
        c.add(krstv.StreamVariable(1, Properties("s", "", 1, ValueType.STRING_FREE)))
        c.add(krstv.PhysStreamVariable("pressure", "bar", Properties("p", "", 1, ValueType.INT)))
        c.add(krstv.SystemVariable(7, Properties("s7", "", 1, ValueType.INT)))
        kinds: list[krstv.StvKind] = [var.stv_kind for var in c.values()]
        same: list[int] = c.find("v")
        shown: str = p.mask + c[h].mask + str(p.predefined_numbers) + str(p.update)
        ordered: list[krstv.Value] = sorted([krstv.Value(ValueType.DOUBLE, "1")],
                                            key=krstv.total_order)
        names: str = krstv.StvKind.USER.name + krstv.ValueType.STRING_FREE.text
        assert krstv.ValueType.from_text("string-free") is ValueType.STRING_FREE
        assert same == [h] and kinds[0] is krstv.StvKind.USER and shown and ordered and names
        return [c[h]]


    assert registered(4711) == 4711 and made()
'''


def test_a_program_with_the_with_block_the_constructors_and_the_new_names_passes(
        tmp_path: pathlib.Path) -> None:
    got = mypy(tmp_path, PASSES)
    assert got.returncode == 0, got.stdout + got.stderr


def test_the_program_runs() -> None:
    exec(textwrap.dedent(PASSES), {"__name__": "usage"})


# Each line marked "# refused" raises TypeError when it runs, and mypy must refuse exactly it.
REFUSED = '''
    import krstv
    from krstv import Properties

    def calls(p: Properties) -> None:
        krstv.StorageVariable()  # refused
        krstv.SystemKindRegistration()  # refused
        krstv.UserDefinedVariable(p)
        Properties(format="%H", mask="%H")  # passes mypy: the rule is the extension's
'''


def test_what_cannot_be_constructed_is_refused_by_mypy(tmp_path: pathlib.Path) -> None:
    program = textwrap.dedent(REFUSED)
    marked = [n for n, line in enumerate(program.splitlines(), 1) if line.endswith("# refused")]
    got = mypy(tmp_path, program)
    lines = sorted({int(m.group(1)) for m in re.finditer(r"usage\.py:(\d+): error", got.stdout)})
    assert lines == marked, got.stdout + got.stderr


@pytest.mark.parametrize("make", [
    lambda: krstv.StorageVariable(),  # type: ignore[call-arg]
    lambda: krstv.SystemKindRegistration(),  # type: ignore[call-arg]
])
def test_and_raises_type_error_when_run(make: object) -> None:
    with pytest.raises(TypeError, match="No constructor defined"):
        make()  # type: ignore[operator]
