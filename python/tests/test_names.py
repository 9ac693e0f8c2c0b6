"""The package's names: one list, which the stubs and the extension agree with; nothing that
hides a builtin or comes from typing; the stubs pass mypy --strict with the new protocols."""

import ast
import os
import pathlib
import subprocess
import sys
import textwrap

import pytest

import krstv
from krstv import _documents, _frames, _krstv

PACKAGE = pathlib.Path(krstv.__file__).resolve().parent


def stub_all() -> list[str]:
    tree = ast.parse((PACKAGE / "__init__.pyi").read_text(encoding="utf-8"))
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(
                isinstance(t, ast.Name) and t.id == "__all__" for t in node.targets):
            return [ast.literal_eval(e) for e in node.value.elts]  # type: ignore[attr-defined]
    raise AssertionError("__init__.pyi has no __all__")


def stub_public_names() -> set[str]:
    tree = ast.parse((PACKAGE / "_krstv.pyi").read_text(encoding="utf-8"))
    return {node.name for node in tree.body
            if isinstance(node, (ast.ClassDef, ast.FunctionDef)) and not node.name.startswith("_")}


def test_all_the_stubs_and_the_extension_agree() -> None:
    public = {n for n in vars(_krstv) if not n.startswith("_")}
    documents = set(_documents.__all__) | set(_frames.__all__)
    assert sorted(krstv.__all__) == krstv.__all__
    assert krstv.__all__ == stub_all()
    assert set(krstv.__all__) - documents == public - {"format"} == stub_public_names() - {"format"}
    assert documents <= set(krstv.__all__) and not documents & public
    assert "format" in public and "format" in stub_public_names()
    for name in krstv.__all__:
        source = _documents if name in _documents.__all__ else _frames if name in documents else _krstv
        assert getattr(krstv, name) is getattr(source, name)


def test_star_import_keeps_the_builtins_and_brings_no_typing_names() -> None:
    scope: dict[str, object] = {}
    exec("from krstv import *", scope)
    assert "format" not in scope and set(scope) - {"__builtins__"} == set(krstv.__all__)
    assert krstv.format is _krstv.format  # still there, qualified
    for name in ("Optional", "Union", "Native", "_dt", "datetime", "typing", "enum"):
        assert not hasattr(krstv, name), name
    assert {n for n in vars(krstv) if not n.startswith("__")} == (
        set(krstv.__all__) | {"format", "_krstv", "_python", "_documents", "_frames"})


@pytest.mark.parametrize("member,shown", [
    (krstv.CheckResult.ACCEPTED, "CheckResult.ACCEPTED"),
    (krstv.ValueType.INT_OR_NONE, "ValueType.INT_OR_NONE"),
    (krstv.PredefType.RANGE, "PredefType.RANGE"),
    (krstv.ValueUpdate.SYSTEM, "ValueUpdate.SYSTEM"),
])
def test_enumerations_print_their_names(member: object, shown: str) -> None:
    assert str(member) == f"{member}" == shown
    assert f"{member:d}" == str(int(member))  # type: ignore[call-overload]


USAGE = '''
    import collections.abc
    import krstv
    from krstv import *

    def use(c: StorageVariableContainer, km: KeyMapping, v: Value, p: Properties) -> str:
        mapping: collections.abc.MutableMapping[int, StorageVariable] = c
        c[0] = UserDefinedVariable(p)
        del c[0]
        pairs: list[tuple[int, StorageVariable]] = list(c.items())
        handles: list[int] = list(c.keys()) + [h for h in c]
        entry: tuple[int, int, int] = next(iter(km))
        hvalue: int = km[1, 2]
        number: float = float(v) + int(v) + (1 if v else 0)
        parsed: Value = Value.parse(ValueType.INT, "7")
        same: bool = p == Properties(name="a", range=(1.0, 2.0), value_update=ValueUpdate.SYSTEM)
        return (f"{v:>8}" + str(CheckResult.ACCEPTED) + krstv.format(None, parsed)
                + repr((mapping, pairs, handles, entry, hvalue, number, same)))
'''


def test_stubs_pass_mypy_strict(tmp_path: pathlib.Path) -> None:
    pytest.importorskip("mypy")
    usage = tmp_path / "usage.py"
    usage.write_text(textwrap.dedent(USAGE), encoding="utf-8")
    env = {**os.environ, "MYPYPATH": str(PACKAGE.parent)}
    got = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir=/dev/null",
         str(PACKAGE / "__init__.pyi"), str(PACKAGE / "_krstv.pyi"), str(PACKAGE / "_python.py"),
         str(usage)],
        capture_output=True, text=True, env=env, check=False, timeout=300)
    assert got.returncode == 0, got.stdout + got.stderr
