"""What the package adds in Python to the classes of the extension krstv._krstv: the comparison,
repr and pickling of definitions, the mapping protocol of the storage variable container and
the str of the enumerations (Value is whole in the extension). Nothing here is exported; the
package exports the extension's names and those of its documents (krstv._documents)."""

from __future__ import annotations

import collections.abc as _abc
import enum as _enum
from typing import Any

from . import _documents, _krstv
from ._krstv import CheckResult, PredefType, Properties, StorageVariableContainer
from ._krstv import StvKind, ValueType, ValueUpdate


def _install(cls: type, **attributes: object) -> None:
    for name, attribute in attributes.items():
        setattr(cls, name, attribute)


def exported() -> list[str]:
    """The names the package exports: every public name of the extension but `format`, which
    would hide the builtin after `from krstv import *` (krstv.format stays), and the names of
    the documents."""
    names = {n for n in vars(_krstv) if not n.startswith("_") and n != "format"}
    return sorted(names | set(_documents.__all__))


# --- Definitions ----------------------------------------------------------------------------

_ENUMS = (ValueType, CheckResult, PredefType, ValueUpdate, StvKind)
# The fields a constructor fills by itself from its other arguments; repr names them only
# where the record differs from what the constructor makes.
_IMPLIED = ("value_update", "predef_type")


def _same(a: object, b: object) -> bool:
    """Field equality: numbers as numbers, except that NaN equals NaN (every record equals
    its copy); lists and pairs element by element."""
    if isinstance(a, float) and isinstance(b, float):
        return a == b or (a != a and b != b)
    if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        return len(a) == len(b) and all(map(_same, a, b))
    return a == b


def _fields(p: Properties) -> dict[str, object]:
    return {name: getattr(p, name) for name in Properties._fields}


def _properties_eq(self: Properties, other: object) -> bool:
    """Field by field; the bounds and predefined numbers as numbers (-0.0 equals 0.0), except
    that NaN equals NaN, so that a definition equals its copy. Unhashable: it is mutable."""
    if not isinstance(other, Properties):
        return NotImplemented
    mine, theirs = _fields(self), _fields(other)
    return all(_same(mine[name], theirs[name]) for name in mine)


def _literal(x: object) -> str:
    """x as an expression with `import krstv` in scope."""
    if isinstance(x, _ENUMS):
        return f"krstv.{type(x).__name__}.{x.name}"
    if isinstance(x, float) and not -float("inf") < x < float("inf"):
        if x != x:
            return "float('nan')"
        return "float('inf')" if x > 0 else "-float('inf')"
    if isinstance(x, list):
        return "[" + ", ".join(map(_literal, x)) + "]"
    if isinstance(x, tuple):
        return "(" + ", ".join(map(_literal, x)) + ("," if len(x) == 1 else "") + ")"
    return repr(x)


def _properties_repr(self: Properties) -> str:
    """krstv.Properties(...) with every field that differs from Properties(): eval() of it,
    with krstv imported, equals the record. value_update and predef_type appear only where they
    differ from what the constructor makes of the other arguments."""
    if not _krstv._initialised(self):
        return object.__repr__(self)  # made by Properties.__new__ alone: no fields to show
    fields, default = _fields(self), _fields(Properties())
    kwargs = {n: v for n, v in fields.items() if n not in _IMPLIED and not _same(v, default[n])}
    # What the constructor fills in otherwise (value_update, predef_type, a time's default
    # mask) is given as well; every field given is set as given, so that is the record.
    made = _fields(Properties(**kwargs))  # type: ignore[arg-type]
    kwargs.update((n, v) for n, v in fields.items() if not _same(v, made[n]))
    args = ", ".join(f"{n}={_literal(fields[n])}" for n in fields if n in kwargs)
    return f"krstv.Properties({args})"


def _properties_reduce(self: Properties) -> tuple[object, ...]:
    return (Properties, (), _fields(self))


def _properties_setstate(self: Properties, state: dict[str, object]) -> None:
    for name, value in state.items():
        setattr(self, name, value)


_install(
    Properties,
    __eq__=_properties_eq,
    __hash__=None,
    __repr__=_properties_repr,
    __reduce__=_properties_reduce,
    __setstate__=_properties_setstate,
)

# --- The storage variable container as a MutableMapping -------------------------------------


def _keys(self: StorageVariableContainer) -> _abc.KeysView[int]:
    """The handles, a view."""
    return _abc.KeysView(self)


def _values(self: StorageVariableContainer) -> _abc.ValuesView[Any]:
    """The variables by handle, a view."""
    return _abc.ValuesView(self)


def _items(self: StorageVariableContainer) -> _abc.ItemsView[int, Any]:
    """(handle, variable) pairs, a view."""
    return _abc.ItemsView(self)


_MISSING = object()


def _pop(self: StorageVariableContainer, h: int, default: object = _MISSING) -> object:
    """Deletes the variable under `h` and gives its object, which has left the container
    (every use of it raises ValueError); `default`, else KeyError, when there is none."""
    try:
        var = self[h]
    except KeyError:
        if default is _MISSING:
            raise
        return default
    del self[h]
    return var


def _popitem(self: StorageVariableContainer) -> tuple[int, object]:
    """(handle, object) of the lowest handle, deleted as pop() deletes; KeyError when empty."""
    for h in self:
        return h, _pop(self, h)
    raise KeyError("popitem(): the container is empty")


# With the rest of the protocol's mixins.
_install(
    StorageVariableContainer,
    keys=_keys,
    values=_values,
    items=_items,
    pop=_pop,
    popitem=_popitem,
    setdefault=_abc.MutableMapping.setdefault,
    update=_abc.MutableMapping.update,
)
_abc.MutableMapping.register(StorageVariableContainer)

# --- Enumerations ---------------------------------------------------------------------------

# str() and print() show the member's name (CheckResult.ACCEPTED), as for a plain Enum;
# format() with one of int's formats (f"{r:d}") still gives the number. The members' names
# and texts are the C++ library's (the extension's _texts, by number).


def _text(self: _enum.IntEnum) -> str:
    """The member as the C++ library and the JSON documents name it: ValueType.STRING_FREE is
    "string-free", CheckResult.NOT_ALLOWED "not-allowed", StvKind.PHYS_STREAM "physStream"."""
    texts: dict[int, str] = type(self)._texts  # type: ignore[attr-defined]
    return texts[self.value]


def _from_text(cls: Any, text: str) -> Any:
    """The member that the library names `text` (exactly: case counts); ValueError when none
    is: ValueType.from_text("string-free") is ValueType.STRING_FREE."""
    for number, name in cls._texts.items():
        if name == text:
            return cls(number)
    raise ValueError(f"{text!r} names no {cls.__name__}")


for _enum_class in _ENUMS:
    _install(_enum_class, __str__=_enum.Enum.__str__, text=property(_text),
             from_text=classmethod(_from_text))

for _name in exported() + ["format"]:
    _obj = getattr(_documents if _name in _documents.__all__ else _krstv, _name)
    if isinstance(_obj, type):
        _obj.__module__ = "krstv"
