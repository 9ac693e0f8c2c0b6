"""Definitions and values as JSON documents (format "krstv-definitions" / "krstv-values").

A source is the document itself (a ``str`` whose first non-blank character is ``{``, or
``bytes`` in UTF-8) or the path of a file that holds it (any other ``str``, or an
``os.PathLike``). Reading is all or nothing: a document with an error raises
``DefinitionError`` listing every problem found, and nothing is created; its warnings are
issued as ``DefinitionWarning`` when it is read.
"""

from __future__ import annotations

import json as _json
import os as _os
import warnings as _warnings
from importlib import resources as _resources
from typing import Any as _Any
from typing import Literal as _Literal
from typing import NamedTuple as _NamedTuple

from . import _krstv

__all__ = [
    "DefinitionError",
    "DefinitionWarning",
    "Problem",
    "check_definitions",
    "check_properties",
    "definitions_schema",
    "dump_definitions",
    "dump_values",
    "load_definitions",
    "load_values",
    "values_schema",
]


class Problem(_NamedTuple):
    """One problem of a document: where (line, column, JSON pointer) and why.

    ``line`` and ``column`` are 1-based, the column counted in characters of the line; both are
    0 for a problem without a position (those of ``check_properties``).
    """

    line: int
    column: int
    pointer: str
    severity: _Literal["error", "warning"]
    message: str

    def __str__(self) -> str:
        """ "line 14, column 17, /variables/3/range: ...", as the library shows a problem."""
        return _krstv._problem_text(*self)


Problem.line.__doc__ = "The line of the document where the problem is, from 1; 0 without one."
Problem.column.__doc__ = (
    "The column within the line, from 1, counted in characters (not bytes); 0 without a position."
)
Problem.pointer.__doc__ = (
    'The JSON pointer of the offending value ("/variables/3/range"): of its object for a missing '
    'field, of the key for an unknown one, "" for the document as a whole.'
)
Problem.severity.__doc__ = (
    '"error" (the document is refused) or "warning" (it is read, but a definition will not do '
    "what it seems to)."
)
Problem.message.__doc__ = "What is wrong, in the library's words."


class DefinitionError(ValueError):
    """A document was refused; ``problems`` lists every problem found (errors and warnings)."""

    def __init__(self, problems: list[Problem]) -> None:
        self.problems = problems
        errors = [p for p in problems if p.severity == "error"]
        first = str(errors[0]) if errors else "the document was refused"
        more = f" (and {len(errors) - 1} more errors)" if len(errors) > 1 else ""
        super().__init__(first + more)


class DefinitionWarning(UserWarning):
    """A definition that is valid but will not do what it seems to (an int with a list, ...)."""


_Source = _os.PathLike[str] | str | bytes


def _document(source: _Source) -> bytes:
    if isinstance(source, (bytes, bytearray, memoryview)):
        return bytes(source)
    if isinstance(source, str) and source.lstrip()[:1] in ("{", ""):
        # Lone surrogates pass as they are and are refused by the reader at their byte.
        return source.encode("utf-8", "surrogatepass")
    if isinstance(source, (str, _os.PathLike)):
        with open(_os.fspath(source), "rb") as f:
            return f.read()
    raise TypeError(f"source: expected str, bytes or os.PathLike, got {type(source).__name__}")


def _arg(obj: _Any, cls: type, what: str) -> _Any:
    # The extension would take any object for a container and fail to cast it (RuntimeError).
    if not isinstance(obj, cls):
        raise TypeError(f"{what}: expected {cls.__name__}, got {type(obj).__name__}")
    return obj


def _problems(raw: list[tuple[int, int, str, str, str]]) -> list[Problem]:
    return [Problem(*p) for p in raw]  # type: ignore[arg-type]


def _accept(ok: bool, problems: list[Problem]) -> None:
    if not ok:
        raise DefinitionError(problems)
    for p in problems:
        _warnings.warn(DefinitionWarning(str(p)), stacklevel=3)


def load_definitions(source: _Source) -> _krstv.StorageVariableContainer:
    """A new container with the variables of a definitions document, in document order.

    System variables come from the creators registered for their kinds (register them first);
    the others get exactly the document's definition. Raises ``DefinitionError`` on any error,
    ``OSError`` when a file cannot be read.
    """
    document = _document(source)
    container = _krstv.StorageVariableContainer()
    ok, raw = _krstv._read_definitions(document, container)
    _accept(ok, _problems(raw))
    return container


def dump_definitions(container: _krstv.StorageVariableContainer) -> str:
    """The definitions document of every variable of ``container``, in handle order.

    The same container gives the same text; ``load_definitions`` of it gives the same
    definitions field by field.
    """
    return _krstv._write_definitions(_arg(container, _krstv.StorageVariableContainer, "container"))


def check_definitions(source: _Source) -> list[Problem]:
    """Every problem of a definitions document (errors and warnings), creating nothing."""
    ok, raw = _krstv._read_definitions(_document(source), None)
    return _problems(raw)


def check_properties(properties: _krstv.Properties) -> list[Problem]:
    """The errors of meaning and the warnings of one definition, as the reader finds them.

    Pointers are relative to the variable ("/range"); there are no positions. Warnings name
    what a checker will not enforce: a list on an int, a list of doubles without labels, a
    range on a type that has none, a boolean without its two labels, scope 0.
    """
    return _problems(_krstv._check_properties(_arg(properties, _krstv.Properties, "properties")))


def load_values(
    source: _Source, container: _krstv.StorageVariableContainer
) -> tuple[_krstv.ValueContainer, _krstv.KeyMapping]:
    """The values of a values document read against ``container``, kept by key.

    Each entry names a variable of ``container`` by its name; where the container holds the
    name more than once, its ``nameIndex`` says which (counted in handle order from 0:
    ``container.find(name)[nameIndex]``), and without one the entry means the lowest handle,
    with a warning. The
    entry's text must read as the variable's value type (``check_text`` gives ACCEPTED or
    NOT_ALLOWED); it is kept as its canonical text, and one that the variable would refuse as
    input (NOT_ALLOWED: outside its range, not in its list) is kept with a warning. The n-th entry of the document gets handle n in the new
    ``ValueContainer`` and one ``KeyMapping`` entry (the variable's handle, the entry's
    ``key`` or -1 without one, the value's handle), so ``mapping[hstv, key]`` finds it. A
    variable may have one value without a key and one per key.

    All or nothing: an error anywhere (a name no variable has, a ``nameIndex`` beyond the
    variables of the name, a text that does not read as the type, a key given twice for one
    variable, a document that breaks the format) raises
    ``DefinitionError`` with every problem found, and nothing is returned; the warnings of a
    document that is read are issued as ``DefinitionWarning`` at the caller's line. Raises
    ``OSError`` when a file cannot be read and ``TypeError`` for a source or container of the
    wrong type. ``dump_values`` writes the two back.
    """
    _arg(container, _krstv.StorageVariableContainer, "container")
    document = _document(source)
    values = _krstv.ValueContainer()
    mapping = _krstv.KeyMapping()
    ok, raw = _krstv._read_values(document, container, values, mapping)
    _accept(ok, _problems(raw))
    return values, mapping


def dump_values(
    container: _krstv.StorageVariableContainer,
    values: _krstv.ValueContainer,
    mapping: _krstv.KeyMapping,
) -> str:
    """The values document of one entry per key mapping entry, in value-handle order."""
    return _krstv._write_values(
        _arg(container, _krstv.StorageVariableContainer, "container"),
        _arg(values, _krstv.ValueContainer, "values"),
        _arg(mapping, _krstv.KeyMapping, "mapping"),
    )


def _schema(name: str) -> dict[str, _Any]:
    text = _resources.files(__package__).joinpath("schema", name).read_text(encoding="utf-8")
    schema: dict[str, _Any] = _json.loads(text)
    return schema


def definitions_schema() -> dict[str, _Any]:
    """The JSON Schema (draft 2020-12) of definitions documents, as a new dict."""
    return _schema("definitions.schema.json")


def values_schema() -> dict[str, _Any]:
    """The JSON Schema (draft 2020-12) of values documents, as a new dict."""
    return _schema("values.schema.json")
