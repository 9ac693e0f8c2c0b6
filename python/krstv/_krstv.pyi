# Types of the extension krstv._krstv (with what krstv/_python.py adds to its classes). Every
# call holds the GIL throughout.
import datetime
import enum
from collections.abc import MutableMapping
from types import TracebackType
from typing import ClassVar, Iterable, Iterator, Literal, NoReturn, Optional, TypeVar, Union

_Native = Union[bool, int, float, str, datetime.datetime, datetime.timedelta, None]

__version__: str

def library_version() -> str: ...

_E = TypeVar("_E", bound="_Named")

# What every enumeration of the package has (at run time it is set on each of them).
class _Named(enum.IntEnum):
    @property
    def text(self) -> str:
        """The member as the C++ library and the JSON documents name it: ValueType.STRING_FREE
        is "string-free", CheckResult.NOT_ALLOWED "not-allowed", StvKind.PHYS_STREAM
        "physStream"."""
    @classmethod
    def from_text(cls: type[_E], text: str) -> _E:
        """The member that the library names `text` (exactly: case counts); ValueError when
        none is."""

class ValueType(_Named):
    """The value type of a definition and of a value (Stv::EValueType; JSON's "valueType":
    "string-free" is STRING_FREE). INVALID holds any text unchanged; STRING and STRING_FREE
    hold texts, STRING with a predefined list to check against; INT_OR_NONE is an INT whose
    -1 means none."""

    INVALID = -1
    BOOL = 0
    INT = 1
    DOUBLE = 2
    STRING = 3
    TIME = 4
    DURATION = 5
    STRING_FREE = 6
    INT_OR_NONE = 7

# str() and print() of a member show its name (CheckResult.ACCEPTED); f"{m:d}" the number.
class CheckResult(_Named):
    """What check_text and check_texts found for a text: ACCEPTED (it reads as the variable's
    type and the checker takes it), UNREADABLE (it does not read as the type), NOT_ALLOWED (it
    reads, but the checker refuses it: outside the range, not in the list), NO_VARIABLE (the
    variable was None)."""

    ACCEPTED = 0
    UNREADABLE = 1
    NOT_ALLOWED = 2
    NO_VARIABLE = 3

class PredefType(_Named):
    """Which predefinition of a definition the checker of a DOUBLE uses: NONE, LIST (the
    predefined numbers with their labels) or RANGE; INVALID is the undefined definition's."""

    INVALID = -1
    NONE = 0
    LIST = 2
    RANGE = 3

class ValueUpdate(_Named):
    """How a variable's value is updated (JSON's "update"): DEFAULT for a user-defined
    variable, SYSTEM and STREAM as system and stream variables set it for themselves,
    UNDEFINED for the undefined definition."""

    UNDEFINED = 0
    DEFAULT = 3
    SYSTEM = 4
    STREAM = 5

class StvKind(_Named):
    """The kind of a variable (Stv::EStvKind; JSON's "kind": "physStream" is PHYS_STREAM), as
    var.stv_kind gives it: USER, SYSTEM, STREAM (a stream variable that is not a physical one)
    and PHYS_STREAM."""

    USER = 0
    SYSTEM = 1
    STREAM = 2
    PHYS_STREAM = 3

class Value:
    """A value type with the canonical text of that type. Immutable; <, <=, >, >= are the
    typed order, == and hash() go by type and text; picklable and copyable.

    The empty text is the empty value of every type (is_empty() is True): to_python() gives
    None for it, but "" for STRING, STRING_FREE and INVALID; bool() is False. check_text()
    accepts the empty text for every type but DOUBLE (NOT_ALLOWED: the double checker wants a
    number) and, for STRING, a closed list of predefined strings without "".
    """

    def __init__(self, type: int = ..., text: str = "") -> None:
        """The value of `type` holding the canonical text of `text`: the text unchanged for
        INVALID and the text types; for a text that does not read as the type, the canonical
        text of what the reading left (Value(INT, "4x") is 0). Value.parse refuses such a
        text."""
    @staticmethod
    def parse(type: int, text: str) -> Value:
        """Like Value(type, text), but ValueError, naming the type, when `text` does not read
        as `type`; the empty text reads as every type (the empty value)."""
    @property
    def type(self) -> ValueType: ...
    @property
    def text(self) -> str: ...
    @property
    def ticks(self) -> int: ...
    def is_empty(self) -> bool: ...
    def to_python(self) -> _Native: ...
    @staticmethod
    def from_python(obj: _Native, type: Optional[int] = None) -> Value: ...
    @staticmethod
    def _of_native(type: int, obj: object) -> Value: ...
    def __bool__(self) -> bool:
        """The truth of to_python(): False for the empty value, a BOOL false, a zero number or
        duration."""
    def __int__(self) -> int:
        """For BOOL, INT, INT_OR_NONE and DOUBLE (truncated); TypeError for the other types,
        ValueError for the empty value."""
    def __float__(self) -> float:
        """For BOOL, INT, INT_OR_NONE and DOUBLE; TypeError for the other types, ValueError
        for the empty value."""
    def __format__(self, format_spec: str) -> str:
        """The empty format: str(v), the canonical text; any other:
        format(v.to_python(), format_spec)."""
    def __lt__(self, other: Value) -> bool: ...
    def __le__(self, other: Value) -> bool: ...
    def __gt__(self, other: Value) -> bool: ...
    def __ge__(self, other: Value) -> bool: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def is_type(type: int, text: str) -> bool: ...

class _TotalOrderKey:
    @property
    def value(self) -> Value: ...
    def __lt__(self, other: _TotalOrderKey) -> bool: ...
    def __gt__(self, other: _TotalOrderKey) -> bool: ...
    def __le__(self, other: _TotalOrderKey) -> bool: ...
    def __ge__(self, other: _TotalOrderKey) -> bool: ...

def total_order(value: Value) -> _TotalOrderKey:
    """A key for sorted(), min(), max() and list.sort() on values:
    ``sorted(values, key=krstv.total_order)``. The order of < (the typed order within a type,
    values of different types by type number), except that every DOUBLE that is NaN sorts
    after every number and all NaNs are equivalent.

    Use it wherever a NaN may be among the values. < of a NaN is False both ways, as for
    float, so sorted() without the key leaves the numbers around a NaN unsorted; with it the
    numbers come in order and the NaNs last, and equal values keep their order (sorted() is
    stable). Without NaNs both orders are the same."""

class _Definition:
    """The fields of a definition.

    What the checkers enforce (check(), check_text()): for DOUBLE, with predef_type RANGE the
    range (both bounds inclusive) unless it is (0.0, 0.0) or inverted or has a NaN bound; with
    predef_type LIST and other_values_allowed False, predefined_doubles, but only when
    predefined_strings (the labels) is not empty: a double's list without labels is not
    enforced; the empty text is NOT_ALLOWED. For STRING, with other_values_allowed False and
    a non-empty predefined_strings, that list, whatever predef_type says. For every other type
    (INT, INT_OR_NONE, BOOL, TIME, DURATION, STRING_FREE) any text that reads as the type: an
    int's predefined list or range is not enforced.

    Display (format()): a BOOL is shown by predefined_strings[0] (false) and [1] (true), and
    as the empty text while it has fewer than two labels. The mask (`format`) of a TIME or
    DURATION made by Properties(...) without notation arguments is the default locale's
    default mask when the definition is made; it stays when the locale changes later.
    """

    name: str
    description: str
    scope: int
    unit: str
    predefined_strings: list[str]
    predefined_doubles: list[float]
    range: tuple[float, float]
    other_values_allowed: bool
    precision: int
    scientific: bool
    format: str
    # The JSON documents' names of format, predefined_doubles and value_update: the same fields.
    mask: str
    predefined_numbers: list[float]
    @property
    def update(self) -> ValueUpdate: ...
    @update.setter
    def update(self, value: int) -> None: ...
    @property
    def value_type(self) -> ValueType: ...
    @value_type.setter
    def value_type(self, value: int) -> None: ...
    @property
    def value_update(self) -> ValueUpdate: ...
    @value_update.setter
    def value_update(self, value: int) -> None: ...
    @property
    def predef_type(self) -> PredefType: ...
    @predef_type.setter
    def predef_type(self, value: int) -> None: ...
    def is_valid(self) -> bool: ...

class Properties(_Definition):
    """The definition of a storage variable: a plain record, copied wherever it is passed.
    == compares field by field, the numbers as numbers (-0.0 equals 0.0) except that NaN
    equals NaN, so that a record equals its copy; unhashable (mutable). repr() gives
    krstv.Properties(...) with every field that differs from Properties(), which eval()s (with
    krstv imported) to an equal record. Picklable and copyable."""

    editable: bool
    _fields: ClassVar[tuple[str, ...]]
    _json_names: ClassVar[dict[str, str]]
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __init__(
        self,
        name: Optional[str] = None,
        description: Optional[str] = None,
        scope: Optional[int] = None,
        value_type: Optional[int] = None,
        *,
        unit: Optional[str] = None,
        precision: Optional[int] = None,
        scientific: Optional[bool] = None,
        format: Optional[str] = None,
        editable: Optional[bool] = None,
        other_values_allowed: Optional[bool] = None,
        value_update: Optional[int] = None,
        predef_type: Optional[int] = None,
        predefined_strings: Optional[list[str]] = None,
        predefined_doubles: Optional[list[float]] = None,
        range: Optional[tuple[float, float]] = None,
        mask: Optional[str] = None,
        update: Optional[int] = None,
        predefined_numbers: Optional[list[float]] = None,
    ) -> None:
        """With none of the arguments before value_update: the undefined definition
        (value_update UNDEFINED, predef_type INVALID). Otherwise value_update DEFAULT and
        predef_type NONE, and: without unit, precision, scientific and format, no unit and for
        a TIME or DURATION the default mask of the default locale in force now; with any of
        them the notation as given (precision -1, scientific False, the empty mask when not
        given). value_update, predef_type, the lists and range are set last. mask, update and
        predefined_numbers are the JSON documents' names of format, value_update and
        predefined_doubles; giving one field by both names is a TypeError."""
    def __eq__(self, other: object) -> bool: ...

class StorageVariable(_Definition):
    """A storage variable. Free, the object owns its variable; added to a container, the
    container keeps this very object (and a subclass's attributes) while the variable is in
    it, and the object keeps the container alive; once the variable has left the container
    every use raises ValueError. repr() shows the class, name, value type, handle (None while
    free) and whether it has left. Not picklable or copyable (TypeError): it has identity."""

    # Made only as one of the four kinds (UserDefinedVariable(...), create_...): the class
    # itself has no constructor (TypeError), which the argument no call can give says.
    def __init__(self, *, construct_one_of_the_subclasses: NoReturn) -> None: ...
    @property
    def editable(self) -> bool: ...
    @property
    def visible(self) -> bool: ...
    properties: Properties
    @property
    def stv_kind(self) -> StvKind:
        """The kind of variable, as the library tells it (a SystemVariable's kind attribute
        is its system kind, an int)."""
    def is_valid_ascii(self) -> bool: ...

class UserDefinedVariable(StorageVariable):
    def __init__(self, properties: Properties) -> None: ...

class SystemVariable(StorageVariable):
    def __init__(self, kind: int, properties: Properties, visible: bool = True) -> None: ...
    @property
    def kind(self) -> int: ...

class StreamVariable(StorageVariable):
    def __init__(self, stream_type: int, properties: Properties) -> None: ...
    @property
    def stream_type(self) -> int: ...

class PhysStreamVariable(StreamVariable):
    def __init__(self, phys_type: str, phys_unit: str, properties: Properties) -> None: ...
    phys_type: str
    phys_unit: str

def create_user_defined_variable(properties: Properties) -> UserDefinedVariable: ...
def create_system_variable(kind: int) -> Optional[SystemVariable]: ...
def create_all_system_variables() -> list[SystemVariable]: ...
def system_kinds() -> list[int]: ...
def create_stream_variable(stream_type: int, properties: Properties) -> StreamVariable:
    """A new free stream variable of `stream_type` with the definition, made free text
    (STRING_FREE, update STREAM) whatever the definition says."""
def create_phys_stream_variable(
    phys_type: str, phys_unit: str, properties: Properties
) -> PhysStreamVariable:
    """A new free physical stream variable (stream type 3) with the physical type and unit, free
    text whatever the definition says."""
def set_text(id: int, text: str) -> None: ...
def get_text(id: int) -> str: ...
def remove_text(id: int) -> bool: ...

class SystemKindRegistration:
    """A system kind registered from Python: registered until close() or the end of a with
    block. Keep it alive while the kind is needed: once it is collected the kind is taken out,
    with a ResourceWarning when it was not closed."""

    # Made only by register_system_kind (TypeError otherwise).
    def __init__(self, *, made_by_register_system_kind: NoReturn) -> None: ...
    @property
    def kind(self) -> int: ...
    @property
    def closed(self) -> bool: ...
    def close(self) -> None: ...
    def __enter__(self) -> SystemKindRegistration: ...
    def __exit__(
        self,
        exc_type: Optional[type[BaseException]],
        exc: Optional[BaseException],
        tb: Optional[TracebackType],
    ) -> Literal[False]: ...

def register_system_kind(
    kind: int,
    name_text: int,
    description_text: int,
    scope: int,
    value_type: int,
    *,
    unit: Optional[str] = None,
    precision: Optional[int] = None,
    scientific: Optional[bool] = None,
    format: Optional[str] = None,
    editable: bool = True,
    other_values_allowed: bool = True,
    visible: bool = True,
) -> SystemKindRegistration:
    """Registers a system kind; ValueError when it is registered already. The kind stays
    registered only while the returned registration is alive and not closed: keep it."""

class StorageVariableContainer(MutableMapping[int, StorageVariable]):
    """A MutableMapping from handle to variable that owns its variables. add() issues handles
    from 0 upward; c[h] = var puts a variable under h (ValueError for -1, which is no handle);
    del c[h] deletes it. A variable that
    leaves (deleted, replaced, cleared) no longer exists: its object raises ValueError on every
    use (also the one pop() returns). c[h] is the very object that was added. Iteration is
    ascending by handle; RuntimeError once a handle entered or left since it began. An int
    that cannot be a handle is absent (KeyError, None, False). Compared by identity; not
    picklable or copyable (TypeError), nor are its iterator, ValueContainer and KeyMapping."""

    def __init__(self) -> None: ...
    def add(self, var: StorageVariable) -> int: ...
    def set(self, h: int, var: StorageVariable) -> bool: ...
    def delete(self, h: int) -> bool: ...
    def clear(self) -> None: ...
    def __getitem__(self, h: int) -> StorageVariable: ...
    def __setitem__(self, h: int, var: StorageVariable) -> None: ...
    def __delitem__(self, h: int) -> None: ...
    def __contains__(self, h: object) -> bool: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[int]: ...
    def handles(self) -> list[int]: ...
    def udv_handles(self) -> list[int]: ...
    def sysv_handles(self) -> list[int]: ...
    def strv_handles(self, stream_type: Optional[int] = None) -> list[int]: ...
    def sysv_handle(self, kind: int) -> Optional[int]: ...
    def find(self, name: str) -> list[int]: ...

class _HandleIterator(Iterator[int]):
    def __next__(self) -> int: ...

class ValueContainer:
    def __init__(self) -> None: ...
    def add(self, text: str) -> int: ...
    def insert(self, h: int, text: str) -> bool: ...
    def set(self, h: int, text: str) -> bool: ...
    def __getitem__(self, h: int) -> str: ...
    def get(self, h: int) -> Optional[str]: ...
    def delete(self, h: int) -> bool: ...
    def clear(self) -> None: ...
    def __len__(self) -> int: ...
    def __contains__(self, h: object) -> bool: ...
    def __iter__(self) -> Iterator[int]: ...
    def handles(self) -> list[int]: ...

class KeyMapping:
    """Where the values of variables are kept by key: entries (hstv, key, hvalue), each the
    handle of a variable in a StorageVariableContainer, a key of the caller's (any int32; -1
    where a value has none, as load_values makes it) and the handle of the value in a
    ValueContainer. A pair (hstv, key) has at most one entry.

    km[hstv, key] is the value handle (KeyError when the pair has no entry); km.get(hstv, key)
    the same or None. Iteration and entries() give the entries as tuples, as they were when it
    began, in the order they were added; entries(hstv) those of one variable. (hstv, key) in
    km asks for the pair, (hstv, key, hvalue) in km for the entry. The mapping only holds
    handles: deleting a variable or a value leaves its entries, which the caller removes
    (remove(hstv, key)). dump_values writes one document entry per mapping entry, in
    value-handle order. Not locked: every call holds the GIL throughout."""

    def __init__(self) -> None: ...
    def add(self, hstv: int, key: int, hvalue: int) -> bool: ...
    def get(self, hstv: int, key: int) -> Optional[int]: ...
    def has(self, hstv: int, key: int) -> bool: ...
    def remove(self, hstv: int, key: int) -> bool: ...
    def clear(self) -> None: ...
    def entries(self, hstv: Optional[int] = None) -> list[tuple[int, int, int]]: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[tuple[int, int, int]]: ...
    def __contains__(self, entry: object) -> bool: ...
    def __getitem__(self, pair: tuple[int, int]) -> int: ...

def check_text(
    var: Optional[StorageVariable], text: str
) -> tuple[CheckResult, Optional[Value]]:
    """(result, value): the value when the text reads as the variable's type (ACCEPTED or
    NOT_ALLOWED). The empty text reads as every type, as the empty value; see Value and the
    definition's fields for what the checkers accept."""
def check_texts(
    var: Optional[StorageVariable], texts: Iterable[str]
) -> list[tuple[CheckResult, Optional[str], Optional[str]]]: ...
def check(var: Optional[StorageVariable], value: Value) -> bool: ...
def format(var: Optional[StorageVariable], value: Value) -> str: ...
def is_format_valid(var: Optional[StorageVariable]) -> bool:
    """Whether the formatter of the variable's value type can show values with its notation
    (a TIME's or DURATION's mask that it reads, a precision it takes); False for None."""
def set_default_locale(lcid: int) -> None:
    """Sets the process's default locale (a Windows LCID such as 0x0409); 0 removes it."""
def get_default_locale() -> int:
    """The process's default locale (a Windows LCID), 0 when none is set."""

# The documents' entry points behind krstv._documents.
def _read_definitions(
    document: bytes, container: Optional[StorageVariableContainer]
) -> tuple[bool, list[tuple[int, int, str, str, str]]]: ...
def _read_values(
    document: bytes,
    container: StorageVariableContainer,
    values: Optional[ValueContainer],
    mapping: Optional[KeyMapping],
) -> tuple[bool, list[tuple[int, int, str, str, str]]]: ...
def _write_definitions(container: StorageVariableContainer) -> str: ...
def _write_values(
    container: StorageVariableContainer, values: ValueContainer, mapping: KeyMapping
) -> str: ...
def _problem_text(line: int, column: int, pointer: str, severity: str, message: str) -> str: ...
def _check_properties(properties: Properties) -> list[tuple[int, int, str, str, str]]: ...
def _initialised(obj: object) -> bool: ...
