"""Checking and formatting: check_text, its bulk form, check, format and the locale."""

import collections
import copy
import gc
import weakref

import pytest
from hypothesis import given, strategies as st

import krstv
from conftest import temperature_properties
from krstv import CheckResult as R, Value, ValueType as VT

# text, result, canonical text (None: no value), display text of an accepted value
TEMPERATURE_CASES = [
    ("21.50", R.ACCEPTED, "21.5", "21.5 °C"),
    ("-40", R.ACCEPTED, "-40", "-40.0 °C"),
    ("125.0001", R.NOT_ALLOWED, "125.0001", None),
    ("1e3", R.NOT_ALLOWED, "1000", None),
    ("", R.NOT_ALLOWED, "", None),
    ("warm", R.UNREADABLE, None, None),
    ("\ud800", R.UNREADABLE, None, None),
]


@pytest.mark.parametrize("text,result,canonical,display", TEMPERATURE_CASES)
def test_check_text(temperature: krstv.StorageVariable, text: str, result: R,
                    canonical: object, display: object) -> None:
    got, value = krstv.check_text(temperature, text)
    assert got is result
    assert (value.text if value is not None else None) == canonical
    if value is not None:
        assert value.type is VT.DOUBLE
        assert krstv.check(temperature, value) is (result == R.ACCEPTED)
    if display is not None:
        assert value is not None and krstv.format(temperature, value) == display


@given(st.lists(st.one_of(st.text(max_size=8), st.floats().map(str))))
def test_check_texts_is_check_text_and_format(texts: list[str]) -> None:
    var = krstv.create_user_defined_variable(temperature_properties())
    expected = []
    for text in texts:
        result, value = krstv.check_text(var, text)
        expected.append((result, value.text if value is not None else None,
                         krstv.format(var, value)
                         if value is not None and result == R.ACCEPTED else None))
    assert krstv.check_texts(var, texts) == expected


def test_no_variable() -> None:
    assert krstv.check_text(None, "1") == (R.NO_VARIABLE, None)
    assert krstv.check_texts(None, ["1"]) == [(R.NO_VARIABLE, None, None)]
    assert krstv.check(None, Value(VT.INT, "1")) is False
    assert krstv.format(None, Value(VT.INT, "1")) == ""
    assert krstv.is_format_valid(None) is False


@pytest.mark.parametrize("vt,props,text,shown", [
    (VT.BOOL, {"predefined_strings": ["off", "on"]}, "1", "on"),
    (VT.BOOL, {}, "1", ""),  # fewer than two labels
    (VT.INT, {}, "+7", "7"),
    (VT.DURATION, {"format": "H:mm"}, "-1.00:30:00", "-24:30"),
    (VT.TIME, {"format": "yyyy-MM-dd"}, "2026-03-01T08:30:00Z", "2026-03-01"),
    (VT.STRING_FREE, {}, "a\U0001f600", "a\U0001f600"),
])
def test_format(vt: VT, props: dict, text: str, shown: str) -> None:
    p = krstv.Properties("v", "", 1, vt)
    for name, value in props.items():
        setattr(p, name, value)
    var = krstv.create_user_defined_variable(p)
    result, value = krstv.check_text(var, text)
    assert result is R.ACCEPTED and value is not None
    assert krstv.format(var, value) == shown


def test_format_validity() -> None:
    var = krstv.create_user_defined_variable(
        krstv.Properties("v", "", 1, VT.TIME, format="yyyy-QQ-dd"))
    assert not krstv.is_format_valid(var)
    var.format = "yyyy"
    assert krstv.is_format_valid(var)


def test_default_locale() -> None:
    before = krstv.get_default_locale()
    try:
        krstv.set_default_locale(0x0407)
        assert krstv.get_default_locale() == 0x0407
    finally:
        krstv.set_default_locale(before)


@pytest.mark.parametrize("call", [
    lambda: krstv.check_text("var", "1"),
    lambda: krstv.check_text(None, 1),
    lambda: krstv.check_texts(None, "12"),
    lambda: krstv.check(None, "1"),
    lambda: krstv.format(None, None),
    lambda: Value(VT.INT, b"1"),
    lambda: Value("1"),
])
def test_wrong_types_are_type_errors_with_the_signature(call) -> None:  # type: ignore[no-untyped-def]
    with pytest.raises(TypeError, match="incompatible|supported"):
        call()


class _Text(str):
    pass


class _Udv(krstv.UserDefinedVariable):
    pass


class _Value(Value):
    pass


def _variables() -> list[krstv.StorageVariable]:
    """A variable of each class the module makes, a Python subclass, and one in a container."""
    p = temperature_properties()
    c = krstv.StorageVariableContainer()
    held = krstv.create_user_defined_variable(p)
    c.add(held)
    return [krstv.create_user_defined_variable(p), krstv.SystemVariable(42, p),
            krstv.StreamVariable(1, p), krstv.PhysStreamVariable("T", "°C", p), _Udv(p), held]


@pytest.mark.parametrize("var", _variables(), ids=lambda v: type(v).__name__)
@pytest.mark.parametrize("text", ["21.50", "1e3", "", "warm", _Text("-40")])
def test_positional_calls_are_the_keyword_calls(var: krstv.StorageVariable, text: str) -> None:
    # Positional calls on the module's own classes read their arguments directly; keyword
    # calls, subclasses and other sequences go through the general conversion.
    result, value = krstv.check_text(var, text)
    assert (result, value) == krstv.check_text(var=var, text=text)
    if value is not None:
        shown = krstv.format(var, value)
        assert shown == krstv.format(var=var, value=value)
        assert shown == krstv.format(var, _Value(value.type, value.text))
    rows = krstv.check_texts(var, [text, "7"])
    assert rows == krstv.check_texts(var=var, texts=[text, "7"])
    assert rows == krstv.check_texts(var, (text, "7"))
    assert rows == krstv.check_texts(var, collections.deque([text, "7"]))


def test_a_variable_that_left_its_container_is_refused_by_every_form() -> None:
    c = krstv.StorageVariableContainer()
    var = krstv.create_user_defined_variable(temperature_properties())
    _, value = krstv.check_text(var, "1")
    c.delete(c.add(var))
    for call in [lambda: krstv.check_text(var, "1"), lambda: krstv.check_texts(var, ["1"]),
                 lambda: krstv.check_texts(var, []), lambda: krstv.format(var, value)]:
        with pytest.raises(ValueError, match="left its container"):
            call()


def test_a_text_that_is_no_str_in_a_list_is_a_type_error() -> None:
    with pytest.raises(TypeError, match="incompatible"):
        krstv.check_texts(None, ["1", 1])


def test_values_die_with_their_weak_references_cleared() -> None:
    var = krstv.create_user_defined_variable(temperature_properties())
    died = []
    values = [krstv.check_text(var, "21.5")[1], Value(VT.DOUBLE, "1"), _Value(VT.INT, "2")]
    refs = [weakref.ref(v, died.append) for v in values]
    del values
    gc.collect()
    assert [r() for r in refs] == [None, None, None] and len(died) == 3


def test_values_of_check_text_are_values_like_any_other() -> None:
    var = krstv.create_user_defined_variable(temperature_properties())
    value = krstv.check_text(var, "21.50")[1]
    made = Value(VT.DOUBLE, "21.5")
    assert value == made and hash(value) == hash(made) and repr(value) == repr(made)
    assert copy.copy(value) == copy.deepcopy(value) == value and {value: 1}[made] == 1
    assert krstv.check(var, value) and krstv.format(var, copy.copy(value)) == "21.5 °C"
