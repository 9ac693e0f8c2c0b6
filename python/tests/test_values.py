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
    min_value=dt.timedelta(microseconds=-(2**63) // 10),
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
