"""Values in numpy arrays and pandas frames: check_array, to_dataframe, from_dataframe.

numpy and pandas are optional: ``import krstv`` works without them, and each function imports
what it needs when it is called (ImportError naming the missing package otherwise).

How each value type is held (``check_array``'s ``values``; a frame column without missing cells,
and with them):

=============  ================  ========================  ===============================
value type     check_array       frame                     frame, cells missing
=============  ================  ========================  ===============================
BOOL           bool              bool                      boolean
INT            int32             int32                     Int32
INT_OR_NONE    int32             int32                     Int32
DOUBLE         float64           float64                   Float64
TIME           datetime64[ns]    datetime64[ns, UTC]       datetime64[ns, UTC] (NaT)
DURATION       timedelta64[ns]   timedelta64[ns]           timedelta64[ns] (NaT)
STRING(_FREE)  object of str     object of str             string
=============  ================  ========================  ===============================

The empty value (the empty text, accepted for every type but DOUBLE) shows in ``check_array``
as the library reads it: False, 0, NaT, "" and -1 for INT_OR_NONE (``texts == ""`` tells it
from a text "-1"). A frame cannot tell the empty value of a type other than the text types from
a missing cell: ``to_dataframe`` refuses it unless ``empty_as_missing=True``.
"""

from __future__ import annotations

import importlib as _importlib
import re as _re
from typing import TYPE_CHECKING, Any, Iterable, NamedTuple, Optional, Union

from . import _krstv
from ._krstv import CheckResult, KeyMapping, StorageVariableContainer, ValueContainer
from ._krstv import StorageVariable, Value, ValueType

if TYPE_CHECKING:  # pragma: no cover
    import numpy as np
    import pandas as pd

__all__ = [
    "CheckedArray",
    "ValueCheckError",
    "ValueCheckProblem",
    "check_array",
    "from_dataframe",
    "to_dataframe",
]

_TEXT_TYPES = (ValueType.STRING, ValueType.STRING_FREE, ValueType.INVALID)


def _need(name: str) -> Any:
    try:
        return _importlib.import_module(name)
    except ImportError as e:
        raise ImportError(
            f"krstv needs {name} for this (Debian: apt install python3-{name})", name=name
        ) from e


class CheckedArray(NamedTuple):
    """What ``check_array`` gives: one item per text in each array."""

    #: int8 numbers of ``CheckResult`` (``CheckResult(results[i])`` names one).
    results: "np.ndarray[Any, np.dtype[np.int8]]"
    #: The values of the accepted texts, the missing marker elsewhere (module docstring).
    values: "np.ndarray[Any, np.dtype[Any]]"
    #: The display texts (object of str, "" where not accepted), when asked for.
    display: "Optional[np.ndarray[Any, np.dtype[np.object_]]]"


def check_array(
    var: Optional[StorageVariable],
    texts: Union["np.ndarray[Any, np.dtype[Any]]", Iterable[str]],
    *,
    display: bool = False,
) -> CheckedArray:
    """Checks every text of ``texts`` as ``check_text(var, text)`` does, into numpy arrays.

    ``texts`` is a 1-D numpy array of str (dtype ``U`` or ``object``; any strides, read-only
    too) or any iterable of str. ``results[i]`` is the number of ``check_text``'s result;
    ``values[i]`` is its value, typed by the variable's value type (the table of the module
    docstring), where the text is ACCEPTED, and the type's missing marker elsewhere (NaN, NaT,
    0, False, ""), told apart only by ``results``. ``display`` adds the formatter's display
    texts ("" where not accepted).

    A dtype ``U`` array is checked without the GIL and without a Python object per text (but
    for the text types' values and display). Pending signals are handled every 65,536 texts,
    so Ctrl-C stops a long check (KeyboardInterrupt; nothing is returned).

    Raises TypeError for texts that are not str (an array of bytes included), ValueError for an
    array that is not 1-D, for a time or duration outside what datetime64[ns] /
    timedelta64[ns] hold (about 1677-09-21 to 2262-04-11, +-292 years; the message names the
    first such text), and for a variable that left its container. ``var`` None gives
    NO_VARIABLE for every text.
    """
    np = _need("numpy")
    if isinstance(texts, np.ndarray):
        if texts.dtype.kind == "U" and texts.dtype.byteorder == ">":
            texts = texts.astype(texts.dtype.newbyteorder("="))
        arg: object = texts
    elif isinstance(texts, (str, bytes, bytearray, memoryview)):
        raise TypeError(f"texts: expected an iterable of str, got {type(texts).__name__}")
    elif isinstance(texts, (list, tuple)):
        arg = texts
    else:
        arg = list(texts)
    results, values, shown = _krstv._check_array(var, arg, bool(display))
    return CheckedArray(results, values, shown)


class ValueCheckProblem(NamedTuple):
    """One cell that was refused: its key (None for a whole column), the variable's name (or
    the column's), its handle (None when no variable has the name), the text (None where there
    is none), the check result (None where the cell was refused for another reason) and why."""

    key: Optional[int]
    variable: Optional[str]
    handle: Optional[int]
    text: Optional[str]
    result: Optional[CheckResult]
    message: str

    def __str__(self) -> str:
        where = f"key {self.key}, " if self.key is not None else ""
        text = f" {self.text!r}" if self.text is not None else ""
        result = f" ({self.result.name})" if self.result is not None else ""
        return f"{where}{self.variable!r}:{text}{result} {self.message}"


class ValueCheckError(ValueError):
    """Cells were refused; ``problems`` lists every one of them."""

    def __init__(self, problems: list[ValueCheckProblem]) -> None:
        self.problems = problems
        more = f" (and {len(problems) - 1} more)" if len(problems) > 1 else ""
        super().__init__(str(problems[0]) + more)


def _problem(raw: tuple[Any, ...]) -> ValueCheckProblem:
    key, handle, name, text, result, message = raw
    return ValueCheckProblem(key, name, handle, text, result, message)


# A column name that names its variable's handle too: "Speed [3]".
_WITH_HANDLE = _re.compile(r"^(.*) \[(-?\d+)\]$", _re.S)


def _column(name: str, h: int) -> str:
    return f"{name} [{h}]"


def to_dataframe(
    container: StorageVariableContainer,
    values: ValueContainer,
    mapping: KeyMapping,
    *,
    empty_as_missing: bool = False,
) -> "pd.DataFrame":
    """The values of ``mapping`` as a frame: one row per key (the index ``key``, ascending;
    entries without a key have key -1), one column per variable with an entry, in handle
    order, named by the variable's name ("name [handle]" for a name that several columns
    share), typed by the value type (module docstring), a nullable dtype where a cell is
    missing.

    Each cell is the value of its text (values[mapping[hstv, key]]) read as its variable's
    type. Raises ``ValueCheckError`` listing every entry that a cell cannot hold: a text that
    does not read as the type, a value handle that ``values`` lacks, a variable handle that
    ``container`` lacks, a time outside datetime64[ns], and the empty value of a type other
    than the text types (with ``empty_as_missing`` it shows as a missing cell instead, and
    ``from_dataframe`` does not give it back).
    """
    np = _need("numpy")
    pd = _need("pandas")
    keys, columns, raw = _krstv._frame_columns(container, values, mapping, bool(empty_as_missing))
    if raw:
        raise ValueCheckError([_problem(p) for p in raw])
    names = [c[1] for c in columns]
    shared = {n for n in names if names.count(n) > 1} if len(set(names)) < len(names) else set()
    data: dict[str, Any] = {}
    for h, name, vt, array, present in columns:
        label = _column(name, h) if name in shared else name
        if label in data:
            # A variable whose very name is another's "name [handle]": no column is lost.
            label = _column(label, h)
        data[label] = _cells(np, pd, ValueType(vt), array, present)
    index = pd.Index(keys.astype(np.int64), name="key")
    return pd.DataFrame(data, index=index, copy=False)


def _cells(np: Any, pd: Any, vt: ValueType, array: Any, present: Any) -> Any:
    whole = bool(present.all())
    if vt == ValueType.TIME:
        return pd.arrays.DatetimeArray(array, dtype=pd.DatetimeTZDtype(tz="UTC"))
    if vt == ValueType.DURATION:
        return pd.arrays.TimedeltaArray(array)
    if whole and not (vt == ValueType.DOUBLE and np.isnan(array).any()):
        return array
    # A NaN value stays a value in Float64, apart from its missing cells (which plain float64
    # would show as NaN too).
    missing = ~present
    if vt == ValueType.BOOL:
        return pd.arrays.BooleanArray(array, missing)
    if vt in (ValueType.INT, ValueType.INT_OR_NONE):
        return pd.arrays.IntegerArray(array, missing)
    if vt == ValueType.DOUBLE:
        return pd.arrays.FloatingArray(array, missing)
    array[missing] = pd.NA
    return pd.arrays.StringArray(array)


def from_dataframe(
    frame: "pd.DataFrame", container: StorageVariableContainer
) -> tuple[ValueContainer, KeyMapping]:
    """The values of a frame (as ``to_dataframe`` makes one) checked into a new value
    container and key mapping: each cell is checked by its column's variable (the variable of
    that name, or of "name [handle]") and kept as its canonical text; missing cells (NA, NaN
    of a nullable column, NaT, None) are left out. The index holds the keys (ints, -1 for no
    key). Values get handles 0, 1, ... row by row, column by column within a row.

    Raises ``ValueCheckError`` listing every refused cell (not ACCEPTED by ``check_text``, or
    no value of the type at all), every column whose name no variable has or several do, and
    every key that is no 32-bit int or comes twice; nothing is returned then.
    """
    np = _need("numpy")
    pd = _need("pandas")
    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"frame: expected a pandas.DataFrame, got {type(frame).__name__}")
    problems: list[ValueCheckProblem] = []
    by_name: dict[str, list[int]] = {}
    for h, var in container.items():
        by_name.setdefault(var.name, []).append(h)

    keys: list[int] = []
    seen: set[int] = set()
    for k in frame.index:
        if isinstance(k, (bool, np.bool_)) or not isinstance(k, (int, np.integer)):
            problems.append(ValueCheckProblem(None, None, None, repr(k), None,
                                              "a key is a 32-bit int"))
            keys.append(-1)
            continue
        k = int(k)
        if not -(2**31) <= k < 2**31:
            problems.append(ValueCheckProblem(k, None, None, None, None,
                                              "a key is a 32-bit int"))
        elif k in seen:
            problems.append(ValueCheckProblem(k, None, None, None, None,
                                              "the key comes twice in the index"))
        seen.add(k)
        keys.append(k)

    checked: list[tuple[int, list[Optional[str]]]] = []
    for label in frame.columns:
        h = _handle(label, by_name, container, problems)
        if h is None:
            continue
        var = container[h]
        texts = _texts(np, pd, var, frame[label])
        cells: list[Optional[str]] = [None] * len(texts)
        todo = [i for i, t in enumerate(texts) if isinstance(t, str)]
        rows = _krstv.check_texts(var, [texts[i] for i in todo]) if todo else []
        for i, (result, canonical, _) in zip(todo, rows):
            if result == CheckResult.ACCEPTED:
                cells[i] = canonical
            else:
                problems.append(ValueCheckProblem(keys[i], var.name, h, texts[i], result,
                                                  "the cell is not accepted"))
        for i, t in enumerate(texts):
            if isinstance(t, _Refused):
                problems.append(ValueCheckProblem(keys[i], var.name, h, t.shown, None, t.why))
        checked.append((h, cells))
    if problems:
        raise ValueCheckError(problems)

    values = ValueContainer()
    mapping = KeyMapping()
    for row, key in enumerate(keys):
        for h, cells in checked:
            text = cells[row]
            if text is not None:
                mapping.add(h, key, values.add(text))
    return values, mapping


def _handle(
    label: object,
    by_name: dict[str, list[int]],
    container: StorageVariableContainer,
    problems: list[ValueCheckProblem],
) -> Optional[int]:
    if not isinstance(label, str):
        problems.append(ValueCheckProblem(None, repr(label), None, None, None,
                                          "a column is named by its variable's name (a str)"))
        return None
    handles = by_name.get(label, [])
    if len(handles) == 1:
        return handles[0]
    if not handles:
        m = _WITH_HANDLE.match(label)
        if m and int(m.group(2)) in container and container[int(m.group(2))].name == m.group(1):
            return int(m.group(2))
        problems.append(ValueCheckProblem(None, label, None, None, CheckResult.NO_VARIABLE,
                                          "no variable has this name"))
        return None
    problems.append(ValueCheckProblem(
        None, label, None, None, None,
        f"variables {handles} have this name: name the column \"{_column(label, handles[0])}\""))
    return None


class _Refused:
    """A cell that is no value of its variable's type at all."""

    def __init__(self, shown: str, why: str) -> None:
        self.shown = shown
        self.why = why


def _texts(np: Any, pd: Any, var: StorageVariable, column: Any) -> list[Any]:
    """The text of each cell of ``column`` for ``var``'s type: a str, None for a missing cell,
    or a _Refused."""
    vt = var.value_type
    mask = np.asarray(column.isna())
    dtype = column.dtype
    out: list[Any] = [None] * len(column)
    if vt in (ValueType.TIME, ValueType.DURATION) and dtype.kind in "mM":
        # A naive datetime64 is UTC, as check_array makes it.
        if getattr(dtype, "tz", None) is not None:
            column = column.dt.tz_convert("UTC").dt.tz_localize(None)
        ns = np.asarray(column.to_numpy(dtype="int64", na_value=0)
                        if hasattr(column, "to_numpy") else column)
        ns = ns.astype(np.int64, copy=False)
        for i in np.flatnonzero(~mask):
            n = int(ns[i])
            if n % 100:
                out[i] = _Refused(str(column.iloc[i]), "not a whole number of 100 ns ticks")
            else:
                out[i] = Value._of_native(vt, n // 100).text
        return out
    for i, cell in enumerate(column.tolist()):
        if mask[i]:
            continue
        if isinstance(cell, str):
            out[i] = cell
            continue
        try:
            if vt in _TEXT_TYPES:
                raise TypeError(f"a {type(cell).__name__} is no text")
            if vt in (ValueType.TIME, ValueType.DURATION) and isinstance(
                    cell, (pd.Timestamp, pd.Timedelta)):
                # By its nanoseconds (UTC for a Timestamp): a datetime would drop them.
                want = pd.Timestamp if vt == ValueType.TIME else pd.Timedelta
                if not isinstance(cell, want):
                    raise TypeError(f"a {type(cell).__name__} cannot be a value of {vt!r}")
                if cell.value % 100:
                    raise ValueError("not a whole number of 100 ns ticks")
                out[i] = Value._of_native(vt, cell.value // 100).text
                continue
            if hasattr(cell, "item") and not isinstance(cell, (bool, int, float)):
                cell = cell.item()
            if vt in (ValueType.INT, ValueType.INT_OR_NONE) and type(cell) is int:
                # Its text, which check_text reads (UNREADABLE outside 32 bits).
                out[i] = str(cell)
                continue
            out[i] = Value.from_python(cell, vt).text
        except (TypeError, ValueError, OverflowError) as e:
            out[i] = _Refused(repr(cell), str(e))
    return out
