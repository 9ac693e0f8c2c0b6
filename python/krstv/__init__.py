"""Storage variables: named, typed variables that carry their own definition.

The package wraps the C++ library KRStv. Texts are str in both directions. Every call holds
the GIL throughout; the containers, the key mapping and the registry of system kinds are not
locked. Failures the C++ library reports as results stay results (False, None, ""); wrong
argument types raise TypeError, exhausted memory MemoryError.
"""

from __future__ import annotations

import datetime as _dt
from typing import Optional, Union

from ._krstv import __version__
from ._krstv import (
    CheckResult,
    KeyMapping,
    PhysStreamVariable,
    PredefType,
    Properties,
    StorageVariable,
    StorageVariableContainer,
    StreamVariable,
    SystemKindRegistration,
    SystemVariable,
    UserDefinedVariable,
    Value,
    ValueContainer,
    ValueType,
    ValueUpdate,
    check,
    check_text,
    check_texts,
    create_all_system_variables,
    create_phys_stream_variable,
    create_stream_variable,
    create_system_variable,
    create_user_defined_variable,
    format,
    get_default_locale,
    get_text,
    is_format_valid,
    is_type,
    library_version,
    register_system_kind,
    remove_text,
    set_default_locale,
    set_text,
    system_kinds,
)

__all__ = [
    "CheckResult",
    "KeyMapping",
    "PhysStreamVariable",
    "PredefType",
    "Properties",
    "StorageVariable",
    "StorageVariableContainer",
    "StreamVariable",
    "SystemKindRegistration",
    "SystemVariable",
    "UserDefinedVariable",
    "Value",
    "ValueContainer",
    "ValueType",
    "ValueUpdate",
    "check",
    "check_text",
    "check_texts",
    "create_all_system_variables",
    "create_phys_stream_variable",
    "create_stream_variable",
    "create_system_variable",
    "create_user_defined_variable",
    "format",
    "get_default_locale",
    "get_text",
    "is_format_valid",
    "is_type",
    "library_version",
    "register_system_kind",
    "remove_text",
    "set_default_locale",
    "set_text",
    "system_kinds",
]

_UTC = _dt.timezone.utc
_EPOCH = _dt.datetime(1970, 1, 1, tzinfo=_UTC)
_TICKS_PER_US = 10
_INT32 = (-(2**31), 2**31 - 1)
_INT64 = (-(2**63), 2**63 - 1)

_TEXT_TYPES = (ValueType.STRING, ValueType.STRING_FREE, ValueType.INVALID)

Native = Union[bool, int, float, str, _dt.datetime, _dt.timedelta, None]


def _exact(v: Value, what: str) -> ValueError:
    return ValueError(
        f"{v!r}: v.ticks is {v.ticks} (100 ns), which {what}; "
        "use v.ticks for the exact count"
    )


def _to_python(self: Value) -> Native:
    vt = self.type
    native = self._native()
    if native is None:
        # An empty text is a text of its own for the text types, no value for the others.
        return "" if vt in _TEXT_TYPES else None
    if vt == ValueType.TIME or vt == ValueType.DURATION:
        ticks = int(native)
        if ticks % _TICKS_PER_US:
            raise _exact(self, "is not a whole number of microseconds")
        delta_us = ticks // _TICKS_PER_US
        try:
            if vt == ValueType.DURATION:
                return _dt.timedelta(microseconds=delta_us)
            return _EPOCH + _dt.timedelta(microseconds=delta_us)
        except OverflowError:
            raise _exact(self, "lies outside what datetime can hold") from None
    return native  # type: ignore[no-any-return]


def _ticks(delta: _dt.timedelta) -> int:
    return ((delta.days * 86400 + delta.seconds) * 1_000_000 + delta.microseconds) * _TICKS_PER_US


def _in(value: int, bounds: tuple[int, int], what: str) -> int:
    if not bounds[0] <= value <= bounds[1]:
        raise OverflowError(f"{value} does not fit into {what}")
    return value


def _from_python(obj: Native, type: Optional[int] = None) -> Value:
    if type is None:
        if isinstance(obj, bool):
            type = ValueType.BOOL
        elif isinstance(obj, int):
            type = ValueType.INT
        elif isinstance(obj, float):
            type = ValueType.DOUBLE
        elif isinstance(obj, _dt.datetime):
            type = ValueType.TIME
        elif isinstance(obj, _dt.timedelta):
            type = ValueType.DURATION
        elif isinstance(obj, str):
            type = ValueType.STRING_FREE
        else:
            raise TypeError(f"no value type for {obj.__class__.__name__}; pass type=")
    vt = ValueType(type)
    if obj is None:
        return Value._of_native(vt, None)
    native: object
    if vt == ValueType.BOOL and isinstance(obj, bool):
        native = obj
    elif vt in (ValueType.INT, ValueType.INT_OR_NONE) and isinstance(obj, int):
        native = _in(int(obj), _INT32, "a 32-bit int")
    elif vt == ValueType.DOUBLE and isinstance(obj, (int, float)):
        native = float(obj)
        if isinstance(obj, int) and not isinstance(obj, bool) and int(native) != obj:
            raise ValueError(f"{obj} has no exact double")
    elif vt == ValueType.TIME and isinstance(obj, _dt.datetime):
        if obj.tzinfo is None or obj.utcoffset() is None:
            raise ValueError(f"{obj!r} is naive: a TIME needs an aware datetime")
        native = _in(_ticks(obj - _EPOCH), _INT64, "64-bit ticks")
    elif vt == ValueType.DURATION and isinstance(obj, _dt.timedelta):
        native = _in(_ticks(obj), _INT64, "64-bit ticks")
    elif vt in (ValueType.STRING, ValueType.STRING_FREE, ValueType.INVALID) and isinstance(
        obj, str
    ):
        native = obj
    else:
        raise TypeError(f"a {obj.__class__.__name__} cannot be a value of {vt!r}")
    return Value._of_native(vt, native)


Value.to_python = _to_python  # type: ignore[attr-defined]
Value.from_python = staticmethod(_from_python)  # type: ignore[attr-defined]

for _name in __all__:
    _obj = globals()[_name]
    if isinstance(_obj, type):
        _obj.__module__ = "krstv"
del _name, _obj
