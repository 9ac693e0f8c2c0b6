"""Values: the round trips to and from Python's objects, the typed order against Python's own
order of the same objects, and the exactness rules."""

import datetime as dt
import math
import struct

import pytest
from hypothesis import given, settings, strategies as st

import krstv
from krstv import Value, ValueType as VT

UTC = dt.timezone.utc
INT32 = st.integers(-(2**31), 2**31 - 1)
# datetime's years, whole microseconds, in several zones
TIMES = st.datetimes(timezones=st.sampled_from([UTC, dt.timezone(dt.timedelta(hours=-5, minutes=-30))]))
# durations whose 100 ns count fits into 64 bits
DURATIONS = st.timedeltas(
    min_value=dt.timedelta(microseconds=-(2**63 // 10)),
    max_value=dt.timedelta(microseconds=(2**63 - 1) // 10),
)
TEXTS = st.text()  # surrogates included
# Texts without surrogates, whose UTF-16 code unit order encode() gives
PLAIN_TEXTS = st.text(st.characters(blacklist_categories=("Cs",)))
NATIVES = st.one_of(st.booleans(), INT32, st.floats(), TIMES, DURATIONS, TEXTS)


def same(a: object, b: object) -> bool:
    if isinstance(a, float) and isinstance(b, float):
        return (math.isnan(a) and math.isnan(b)) or struct.pack("<d", a) == struct.pack("<d", b)
    return type(a) is type(b) and a == b


@given(NATIVES)
def test_from_python_to_python_round_trip(x: object) -> None:
    v = Value.from_python(x)  # type: ignore[arg-type]
    back = v.to_python()
    assert same(back, x) or (isinstance(x, dt.datetime) and back == x and back.tzinfo == UTC)


@given(NATIVES)
def test_text_round_trip(x: object) -> None:
    v = Value.from_python(x)  # type: ignore[arg-type]
    assert Value(v.type, v.text) == v
    assert hash(Value(v.type, v.text)) == hash(v)


def utf16(s: str) -> bytes:
    return s.encode("utf-16-be")


ORDERED = [
    (st.booleans(), lambda x: x),
    (INT32, lambda x: x),
    (st.floats(allow_nan=False), lambda x: x),  # NaN below
    (TIMES, lambda x: x),
    (DURATIONS, lambda x: x),
    (PLAIN_TEXTS, utf16),
]


@pytest.mark.parametrize("strategy,key", ORDERED)
@settings(max_examples=60)
@given(data=st.data())
def test_typed_order_is_python_order(strategy, key, data) -> None:  # type: ignore[no-untyped-def]
    a, b = data.draw(strategy), data.draw(strategy)
    va, vb = Value.from_python(a), Value.from_python(b)
    ka, kb = key(a), key(b)
    assert (va < vb, va <= vb, va > vb, va >= vb) == (ka < kb, ka <= kb, ka > kb, ka >= kb)


@pytest.mark.parametrize(
    "value,expected",
    [
        (Value(VT.DOUBLE, "6.02E23"), "krstv.Value(krstv.ValueType.DOUBLE, '6.02e+23')"),
        (Value(), "krstv.Value(krstv.ValueType.INVALID, '')"),
        (Value(VT.STRING, "it's"), 'krstv.Value(krstv.ValueType.STRING, "it\'s")'),
    ],
)
def test_repr(value: Value, expected: str) -> None:
    assert repr(value) == expected
    assert eval(expected, {"krstv": krstv}) == value


@pytest.mark.parametrize(
    "vt,text,canonical,native",
    [
        (VT.INT, "+042", "42", 42),
        (VT.INT, "4x", "0", 0),  # what the parse left
        (VT.INT_OR_NONE, "", "", None),
        (VT.TIME, "", "", None),
        (VT.STRING_FREE, "", "", ""),  # the empty text is a text
        (VT.STRING, "", "", ""),
        (VT.INVALID, "", "", ""),
        (VT.BOOL, "1", "true", True),
        (VT.DURATION, "26:03:04", "1.02:03:04", dt.timedelta(hours=26, minutes=3, seconds=4)),
        (VT.TIME, "2026-12-22 17:30:00.250+01:00", "2026-12-22T16:30:00.25Z",
         dt.datetime(2026, 12, 22, 16, 30, 0, 250000, tzinfo=UTC)),
        (VT.STRING, " a ", " a ", " a "),
        (VT.INVALID, "x", "x", "x"),
    ],
)
def test_canonical_text_and_native(vt: VT, text: str, canonical: str, native: object) -> None:
    v = Value(vt, text)
    assert (v.type, v.text, str(v), v.is_empty()) == (vt, canonical, canonical, canonical == "")
    assert v.type is VT(int(vt))
    assert same(v.to_python(), native)


def test_texts_keep_non_bmp_and_lone_surrogates() -> None:
    for text in ["\U0001f600", "\ud800", "a\udfffb", "\ud83d\ude00"]:
        assert Value(VT.STRING, text).text == text
    # ordered by UTF-16 code units: U+10000 is D800 DC00, below U+FFFF
    assert Value(VT.STRING, "\U00010000") < Value(VT.STRING, "\uffff")
    assert Value(VT.STRING, "B") < Value(VT.STRING, "a")
    # a pair spelled as two lone surrogates is another text than the character
    assert Value(VT.STRING, "\ud800\udc00") != Value(VT.STRING, "\U00010000")


@pytest.mark.parametrize(
    "vt,ticks,what",
    [
        (VT.TIME, 5, "microseconds"),
        (VT.DURATION, -15, "microseconds"),
        (VT.TIME, -(10**18), "outside"),
        (VT.TIME, 9 * 10**18, "outside"),
    ],
)
def test_inexact_times_and_durations_raise(vt: VT, ticks: int, what: str) -> None:
    v = Value._of_native(vt, ticks)
    assert v.ticks == ticks
    with pytest.raises(ValueError, match=rf"v\.ticks.*{what}"):
        v.to_python()


@pytest.mark.parametrize(
    "obj,vt,error",
    [
        (2**31, None, OverflowError),
        (-(2**31) - 1, VT.INT_OR_NONE, OverflowError),
        (dt.timedelta(days=999999999), None, OverflowError),
        (dt.datetime(2026, 1, 1), None, ValueError),  # naive
        (2**53 + 1, VT.DOUBLE, ValueError),  # no exact double
        (None, None, TypeError),
        (b"x", None, TypeError),
        (dt.date(2026, 1, 1), None, TypeError),
        ("1", VT.INT, TypeError),
        (1.5, VT.INT, TypeError),
        (1, VT.BOOL, TypeError),
        (1, 8, ValueError),  # no value type
    ],
)
def test_from_python_errors(obj: object, vt: object, error: type) -> None:
    with pytest.raises(error):
        Value.from_python(obj, vt)  # type: ignore[arg-type]


@pytest.mark.parametrize(
    "obj,vt,text",
    [
        (None, VT.INT_OR_NONE, ""),
        (None, VT.TIME, ""),
        (3, VT.DOUBLE, "3"),
        (True, VT.INT, "1"),
        (-1, VT.INT_OR_NONE, "-1"),
        ("x", VT.STRING, "x"),
        ("x", VT.INVALID, "x"),
        ("", VT.INVALID, ""),
        (dt.datetime(1970, 1, 1, 1, tzinfo=dt.timezone(dt.timedelta(hours=1))), VT.TIME,
         "1970-01-01T00:00:00Z"),
    ],
)
def test_from_python_with_a_type(obj: object, vt: VT, text: str) -> None:
    v = Value.from_python(obj, vt)  # type: ignore[arg-type]
    assert (v.type, v.text) == (vt, text)


def test_ticks_only_for_times_and_durations() -> None:
    assert Value(VT.DURATION, "00:00:01").ticks == 10_000_000
    with pytest.raises(TypeError):
        Value(VT.INT, "1").ticks
    with pytest.raises(ValueError):
        Value(VT.TIME, "").ticks


def test_equality_and_order_with_other_objects() -> None:
    v = Value(VT.INT, "1")
    assert v != 1 and not (v == "1")
    assert v == Value(VT.INT, "01") and v != Value(VT.INT_OR_NONE, "1")
    with pytest.raises(TypeError):
        v < 1  # type: ignore[operator]
    assert Value(VT.INVALID, "b") < Value(VT.BOOL, "")  # by type number first
    # NaN is neither less nor greater than any double, so <= and >= hold (unlike float's)
    nan, one = Value(VT.DOUBLE, "nan"), Value(VT.DOUBLE, "1")
    assert (nan < one, one < nan, nan <= one, nan >= one) == (False, False, True, True)
    assert len({Value(VT.INT, "1"), Value(VT.INT, "+1"), Value(VT.DOUBLE, "1")}) == 2


@pytest.mark.parametrize(
    "vt,text,expected",
    [(VT.INT, "4x", False), (VT.INT, "", True), (VT.STRING, "any", True), (VT.INVALID, "x", True),
     (VT.TIME, "2026-02-30T08:00:00", False), (VT.DOUBLE, "inf", True)],
)
def test_is_type(vt: VT, text: str, expected: bool) -> None:
    assert krstv.is_type(vt, text) is expected


# --- The edges of the conversions -----------------------------------------------------------


class NoOffset(dt.tzinfo):
    """A time zone that knows no offset: its datetimes are naive."""

    def utcoffset(self, d: object) -> None:
        return None


@pytest.mark.parametrize(
    "obj,vt,expected",
    [
        # the ends of a 32-bit int, and just outside
        (2**31 - 1, None, (VT.INT, "2147483647")),
        (-(2**31), None, (VT.INT, "-2147483648")),
        (2**31 - 1, VT.INT_OR_NONE, (VT.INT_OR_NONE, "2147483647")),
        (-(2**31), VT.INT_OR_NONE, (VT.INT_OR_NONE, "-2147483648")),
        (-(2**31) - 1, None, OverflowError),
        (2**31, VT.INT_OR_NONE, OverflowError),
        # a bool is a BOOL by its class, a number where a number type is given
        (True, None, (VT.BOOL, "true")),
        (False, VT.INT, (VT.INT, "0")),
        (True, VT.DOUBLE, (VT.DOUBLE, "1")),
        # doubles: NaN, the infinities, the ends of exact ints
        (float("nan"), None, (VT.DOUBLE, "nan")),
        (float("inf"), None, (VT.DOUBLE, "inf")),
        (-float("inf"), VT.DOUBLE, (VT.DOUBLE, "-inf")),
        (2**53, VT.DOUBLE, (VT.DOUBLE, "9007199254740992")),
        (-(2**53) - 1, VT.DOUBLE, ValueError),
        (10**400, VT.DOUBLE, OverflowError),  # as float(10**400)
        # times: aware, in any zone; a zone without an offset is none
        (dt.datetime(1970, 1, 1, 5, 30, tzinfo=dt.timezone(dt.timedelta(hours=5, minutes=30))),
         None, (VT.TIME, "1970-01-01T00:00:00Z")),
        (dt.datetime(2026, 1, 1, tzinfo=NoOffset()), None, ValueError),
        (dt.datetime(2026, 1, 1, tzinfo=NoOffset()), VT.TIME, ValueError),
    ],
)
def test_from_python_edges(obj: object, vt: object, expected: object) -> None:
    if isinstance(expected, type):
        with pytest.raises(expected):
            Value.from_python(obj, vt)  # type: ignore[arg-type]
    else:
        v = Value.from_python(obj, vt)  # type: ignore[arg-type]
        assert (v.type, v.text) == expected


def test_a_naive_datetime_is_named() -> None:
    with pytest.raises(ValueError, match=r"is naive: a TIME needs an aware datetime$"):
        Value.from_python(dt.datetime(2026, 1, 1, tzinfo=NoOffset()))


@pytest.mark.parametrize(
    "obj,ticks",
    [
        (dt.timedelta(microseconds=1), 10),
        (dt.timedelta(microseconds=-1), -10),
        (dt.timedelta(days=1, seconds=1), 864_010_000_000),
        # the ends of 64-bit ticks in whole microseconds, and a microsecond beyond them
        (dt.timedelta(microseconds=922_337_203_685_477_580), 9_223_372_036_854_775_800),
        (dt.timedelta(microseconds=-922_337_203_685_477_580), -9_223_372_036_854_775_800),
        (dt.timedelta(microseconds=922_337_203_685_477_581), OverflowError),
        (dt.timedelta(microseconds=-922_337_203_685_477_581), OverflowError),
        (dt.datetime(1970, 1, 1, 0, 0, 0, 1, tzinfo=UTC), 10),
        (dt.datetime(1969, 12, 31, 23, 59, 59, 999999, tzinfo=UTC), -10),
        (dt.datetime(1, 1, 1, tzinfo=UTC), -621_355_968_000_000_000),
        (dt.datetime(9999, 12, 31, 23, 59, 59, 999999, tzinfo=UTC), 2_534_023_007_999_999_990),
    ],
)
def test_ticks_from_python(obj: object, ticks: object) -> None:
    if isinstance(ticks, type):
        with pytest.raises(ticks, match="does not fit into 64-bit ticks"):
            Value.from_python(obj)  # type: ignore[arg-type]
    else:
        assert Value.from_python(obj).ticks == ticks  # type: ignore[arg-type]


@pytest.mark.parametrize(
    "vt,ticks,native",
    [
        (VT.DURATION, 10, dt.timedelta(microseconds=1)),
        (VT.DURATION, -10, dt.timedelta(microseconds=-1)),
        (VT.DURATION, 9_223_372_036_854_775_800,
         dt.timedelta(microseconds=922_337_203_685_477_580)),
        (VT.DURATION, -9_223_372_036_854_775_800,
         dt.timedelta(microseconds=-922_337_203_685_477_580)),
        (VT.DURATION, 2**63 - 1, "microseconds"),
        (VT.DURATION, -(2**63), "microseconds"),
        (VT.TIME, -10, dt.datetime(1969, 12, 31, 23, 59, 59, 999999, tzinfo=UTC)),
        # datetime's first and last microsecond, and one beyond each
        (VT.TIME, -621_355_968_000_000_000, dt.datetime(1, 1, 1, tzinfo=UTC)),
        (VT.TIME, -621_355_968_000_000_010, "outside"),
        (VT.TIME, 2_534_023_007_999_999_990,
         dt.datetime(9999, 12, 31, 23, 59, 59, 999999, tzinfo=UTC)),
        (VT.TIME, 2_534_023_008_000_000_000, "outside"),
        (VT.TIME, 2**63 - 1, "microseconds"),
    ],
)
def test_ticks_to_python(vt: VT, ticks: int, native: object) -> None:
    v = Value._of_native(vt, ticks)
    if isinstance(native, str):
        with pytest.raises(ValueError, match=rf"v\.ticks is {ticks} \(100 ns\).*{native}"):
            v.to_python()
    else:
        back = v.to_python()
        assert back == native and type(back) is type(native)
        assert not isinstance(back, dt.datetime) or back.tzinfo is UTC


@pytest.mark.parametrize(
    "value,as_int,as_float",
    [
        (Value(VT.INT_OR_NONE, "-1"), -1, -1.0),
        (Value(VT.INT, "-2147483648"), -2147483648, -2147483648.0),
        (Value(VT.INT, "2147483647"), 2147483647, 2147483647.0),
        (Value(VT.BOOL, "true"), 1, 1.0),
        (Value(VT.DOUBLE, "-2.5"), -2, -2.5),
        (Value(VT.DOUBLE, "-inf"), OverflowError, -math.inf),
        (Value(VT.DOUBLE, "nan"), ValueError, math.nan),
    ],
)
def test_numbers(value: Value, as_int: object, as_float: float) -> None:
    if isinstance(as_int, type):
        with pytest.raises(as_int):
            int(value)
    else:
        assert int(value) == as_int and type(int(value)) is int
    assert same(float(value), as_float)


def test_format_goes_through_a_subclass() -> None:
    class Celsius(Value):
        def __str__(self) -> str:
            return self.text + " C"

        def to_python(self) -> float:
            return float(self.text) + 273.15

    v = Celsius(VT.DOUBLE, "21.5")
    assert (f"{v}", f"{v:.2f}") == ("21.5 C", "294.65")
