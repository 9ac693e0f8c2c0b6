"""Values and definitions as Python records: truth, numbers, format specs, the strict parse,
equality, repr, pickling and copies, against Python's own natives where they exist."""

import copy
import datetime as dt
import math
import pickle

import pytest
from hypothesis import given, strategies as st

import krstv
from krstv import PredefType, Properties, Value, ValueType as VT, ValueUpdate

UTC = dt.timezone.utc
INT32 = st.integers(-(2**31), 2**31 - 1)
NUMBERS = st.one_of(st.booleans(), INT32, st.floats())
NATIVES = st.one_of(
    NUMBERS, st.text(),
    st.datetimes(timezones=st.just(UTC)),
    st.timedeltas(min_value=dt.timedelta(days=-10**6), max_value=dt.timedelta(days=10**6)))


@given(NATIVES)
def test_truth_is_the_truth_of_the_native(x: object) -> None:
    v = Value.from_python(x)  # type: ignore[arg-type]
    assert bool(v) is bool(v.to_python()) is bool(x)


@pytest.mark.parametrize("value,truth", [
    (Value(VT.BOOL, "false"), False),
    (Value(VT.BOOL, "true"), True),
    (Value(VT.INT, ""), False),  # empty: no value
    (Value(VT.INT_OR_NONE, "-1"), True),
    (Value(VT.DOUBLE, "nan"), True),  # as bool(float("nan"))
    (Value(VT.STRING, ""), False),
    (Value(VT.INVALID, "x"), True),
    (Value(VT.TIME, "1970-01-01T00:00:00Z"), True),  # a datetime is always true
    (Value._of_native(VT.TIME, 5), True),  # also where to_python() cannot make one
    (Value._of_native(VT.DURATION, 5), True),
    (Value(VT.DURATION, "00:00:00"), False),
])
def test_truth(value: Value, truth: bool) -> None:
    assert bool(value) is truth


@given(NUMBERS)
def test_numbers_are_the_natives_numbers(x: float) -> None:
    v = Value.from_python(x)
    assert math.isnan(float(v)) if math.isnan(x) else float(v) == float(x)
    if math.isfinite(x):
        assert int(v) == int(x)


@pytest.mark.parametrize("value,error", [
    (Value(VT.STRING, "1"), TypeError),
    (Value(VT.TIME, "1970-01-01T00:00:00Z"), TypeError),
    (Value(VT.DURATION, "00:00:01"), TypeError),
    (Value(VT.INVALID, "1"), TypeError),
    (Value(VT.INT, ""), ValueError),  # empty
    (Value(VT.DOUBLE, "nan"), ValueError),  # int() of NaN, as int(float("nan"))
])
def test_numbers_of_other_values(value: Value, error: type) -> None:
    with pytest.raises(error, match=r"int\(\)|NaN"):
        int(value)


@pytest.mark.parametrize("vt", [VT.STRING, VT.TIME])
def test_float_names_the_number_types(vt: VT) -> None:
    with pytest.raises(TypeError, match="only BOOL, INT, INT_OR_NONE and DOUBLE"):
        float(Value(vt, ""))


@given(st.one_of(INT32, st.floats(allow_nan=False)),
       st.sampled_from([".3f", ">12", "e", "+.2%", "_^20", "g"]))
def test_format_spec_goes_to_the_native(x: float, fmt: str) -> None:
    if isinstance(x, int) and fmt in ("e", "+.2%", ".3f", "g"):
        x = float(x)  # one of float's formats on an int is float's, as for the native
    v = Value.from_python(x)
    assert format(v, fmt) == format(v.to_python(), fmt) == format(x, fmt)
    assert f"{v:{fmt}}" == format(x, fmt)


def test_format_without_a_spec_is_the_canonical_text() -> None:
    t = Value(VT.TIME, "2026-12-22T16:30:00Z")
    assert f"{t}" == format(t, "") == str(t) == "2026-12-22T16:30:00Z"
    assert f"{t:%Y/%m/%d %H}" == "2026/12/22 16"
    # as format(True, ">6"), which formats the int
    assert f"{Value(VT.BOOL, '1')}|{Value(VT.BOOL, '1'):>6}" == "true|     1"
    with pytest.raises(TypeError):
        format(Value(VT.INT, ""), "d")  # the empty value has no native to format


@pytest.mark.parametrize("vt,text,canonical", [
    (VT.INT, "+042", "42"),
    (VT.INT, "", ""),  # the empty text reads as every type
    (VT.DOUBLE, "inf", "inf"),
    (VT.BOOL, "1", "true"),
    (VT.STRING, "4x", "4x"),
    (VT.INVALID, "any", "any"),
    (VT.DURATION, "26:03:04", "1.02:03:04"),
])
def test_parse_reads(vt: VT, text: str, canonical: str) -> None:
    v = Value.parse(vt, text)
    assert v == Value(vt, text) and v.text == canonical


@pytest.mark.parametrize("vt,text", [
    (VT.INT, "4x"), (VT.INT, "2147483648"), (VT.INT_OR_NONE, "none"), (VT.DOUBLE, "1,5"),
    (VT.BOOL, "yes"), (VT.TIME, "2026-02-30T08:00:00"), (VT.DURATION, "1 h"),
])
def test_parse_refuses_naming_the_type(vt: VT, text: str) -> None:
    with pytest.raises(ValueError, match=rf"^{text!r} does not read as ValueType\.{vt.name}$"):
        Value.parse(vt, text)
    Value(vt, text)  # the plain constructor keeps the library's reading


@given(NATIVES)
def test_values_pickle_and_copy(x: object) -> None:
    v = Value.from_python(x)  # type: ignore[arg-type]
    for back in (pickle.loads(pickle.dumps(v)), copy.copy(v), copy.deepcopy(v)):
        assert back == v and type(back) is Value and back.type is v.type


# --- Definitions ----------------------------------------------------------------------------

DOUBLES = st.floats(width=64)
TEXTS = st.text(max_size=6)
FIELDS = {
    "name": TEXTS,
    "description": TEXTS,
    "scope": INT32,
    "value_type": st.sampled_from(list(VT)),
    "unit": TEXTS,
    "value_update": st.sampled_from(list(ValueUpdate)),
    "predef_type": st.sampled_from(list(PredefType)),
    "predefined_strings": st.lists(TEXTS, max_size=3),
    "predefined_doubles": st.lists(DOUBLES, max_size=3),
    "range": st.tuples(DOUBLES, DOUBLES),
    "other_values_allowed": st.booleans(),
    "precision": INT32,
    "scientific": st.booleans(),
    "format": TEXTS,
    "editable": st.booleans(),
}


@st.composite
def definitions(draw: st.DrawFn) -> Properties:
    """A record from one of the constructors, some of its fields then set."""
    args = draw(st.sampled_from([(), ("n", "d", 1, VT.TIME), ("n", "", 2, VT.DURATION),
                                 ("a", "b", 0, VT.DOUBLE)]))
    kwargs = draw(st.sampled_from([{}, {"unit": "s"}, {"format": ""}, {"editable": False}]))
    p = Properties(*args, **kwargs)
    for name in draw(st.lists(st.sampled_from(sorted(FIELDS)), unique=True)):
        setattr(p, name, draw(FIELDS[name]))
    return p


@given(definitions())
def test_repr_evaluates_to_an_equal_record(p: Properties) -> None:
    text = repr(p)
    assert text.startswith("krstv.Properties(")
    assert eval(text, {"krstv": krstv}) == p


@given(definitions())
def test_definitions_pickle_and_copy(p: Properties) -> None:
    for back in (pickle.loads(pickle.dumps(p)), copy.copy(p), copy.deepcopy(p)):
        assert back == p and back is not p


@given(definitions(), st.sampled_from(sorted(FIELDS)), st.data())
def test_equality_is_field_by_field(p: Properties, name: str, data: st.DataObject) -> None:
    q = copy.copy(p)
    assert q == p and not q != p
    value = data.draw(FIELDS[name])
    setattr(q, name, value)
    before, after = getattr(p, name), getattr(q, name)
    same = repr(before) == repr(after) or before == after  # NaN as NaN, -0.0 as 0.0
    assert (q == p) is same


@pytest.mark.parametrize("a,b,equal", [
    ((float("nan"), 1.0), (float("nan"), 1.0), True),  # NaN equals NaN: a record equals its copy
    ((-0.0, 0.0), (0.0, 0.0), True),  # numbers as numbers
    ((1.0, 2.0), (1.0, 2.5), False),
])
def test_bounds_compare_as_numbers_nan_as_nan(a: tuple[float, float], b: tuple[float, float],
                                              equal: bool) -> None:
    p, q = Properties(range=a), Properties(range=b)
    assert (p == q) is equal
    p.predefined_doubles, q.predefined_doubles = list(a), list(b)
    assert (p == q) is equal


def test_definitions_are_unhashable_and_compare_only_with_definitions() -> None:
    with pytest.raises(TypeError, match="unhashable"):
        hash(Properties())
    assert Properties() != "krstv.Properties()" and Properties() != None  # noqa: E711


@pytest.mark.parametrize("p,expected", [
    (Properties(), "krstv.Properties()"),
    (Properties("a", "", 1, VT.INT),
     "krstv.Properties(name='a', scope=1, value_type=krstv.ValueType.INT)"),
    # the empty mask of a time, which the short constructor would fill in
    (Properties("a", "", 1, VT.TIME, format=""),
     "krstv.Properties(name='a', scope=1, value_type=krstv.ValueType.TIME, format='')"),
    # fields set on the undefined record keep its value_update and predef_type
    (Properties(name="x"), "krstv.Properties(name='x')"),
    (Properties("x", "", 1, VT.DOUBLE, predef_type=PredefType.RANGE, range=(float("-inf"), 0.5)),
     "krstv.Properties(name='x', scope=1, value_type=krstv.ValueType.DOUBLE, "
     "predef_type=krstv.PredefType.RANGE, range=(-float('inf'), 0.5))"),
])
def test_repr_shows_what_differs(p: Properties, expected: str) -> None:
    assert repr(p) == expected
    assert eval(expected, {"krstv": krstv}) == p


def test_repr_of_a_field_set_on_the_undefined_record() -> None:
    p = Properties()
    p.name = "x"  # value_update stays UNDEFINED, predef_type INVALID: not what name= makes
    assert repr(p) == ("krstv.Properties(name='x', value_update=krstv.ValueUpdate.UNDEFINED, "
                       "predef_type=krstv.PredefType.INVALID)")
