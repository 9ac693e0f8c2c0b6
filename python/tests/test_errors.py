"""Errors that name what went wrong: an int outside its C type's range is an OverflowError that
names the argument, or an absent key where it is looked up; an attribute given the wrong type
names itself and the type it expects."""

import warnings
from typing import Any, Callable

import pytest

import krstv
from conftest import udv
from krstv import Properties, ValueType as VT

HUGE = 2**40
P = Properties("p", "", 1, VT.INT)


def _container() -> krstv.StorageVariableContainer:
    c = krstv.StorageVariableContainer()
    c.add(udv())
    return c


# What is made or stored with the int: OverflowError naming the argument.
OVERFLOWS: list[tuple[str, Callable[[], object]]] = [
    ("type", lambda: krstv.Value(HUGE)),
    ("type", lambda: krstv.Value.parse(-(2**31) - 1, "")),
    ("type", lambda: krstv.is_type(HUGE, "")),
    ("scope", lambda: Properties("a", "", HUGE)),
    ("value_type", lambda: Properties(value_type=HUGE)),
    ("precision", lambda: Properties(precision=2**31)),
    ("value_update", lambda: Properties(value_update=HUGE)),
    ("kind", lambda: krstv.SystemVariable(HUGE, P)),
    ("stream_type", lambda: krstv.StreamVariable(HUGE, P)),
    ("stream_type", lambda: krstv.create_stream_variable(HUGE, P)),
    ("h", lambda: _container().set(HUGE, udv())),
    ("h", lambda: _container().__setitem__(-HUGE, udv())),
    ("h", lambda: krstv.ValueContainer().insert(HUGE, "x")),
    ("h", lambda: krstv.ValueContainer().set(HUGE, "x")),
    ("hstv", lambda: krstv.KeyMapping().add(HUGE, 1, 1)),
    ("hvalue", lambda: krstv.KeyMapping().add(1, 1, HUGE)),
    ("id", lambda: krstv.set_text(-1, "x")),
    ("id", lambda: krstv.set_text(2**32, "x")),
    ("kind", lambda: krstv.register_system_kind(HUGE, 0, 0, 1, VT.INT)),
    ("name_text", lambda: krstv.register_system_kind(-900, -1, 0, 1, VT.INT)),
    ("precision", lambda: krstv.register_system_kind(-900, 0, 0, 1, VT.INT, precision=HUGE)),
]


@pytest.mark.parametrize("what,call", OVERFLOWS, ids=[f"{w}-{i}" for i, (w, _) in
                                                       enumerate(OVERFLOWS)])
def test_an_int_out_of_range_is_an_overflow_error_naming_the_argument(
        what: str, call: Callable[[], object]) -> None:
    with pytest.raises(OverflowError, match=rf"^{what}: -?\d+ does not fit into an? "
                                            r"(unsigned )?32-bit int$"):
        call()
    assert -900 not in krstv.system_kinds()


# Where the int is looked up: the answer for an absent key.
LOOKUPS: list[tuple[Callable[[], object], object]] = [
    (lambda: _container().get(HUGE), None),
    (lambda: HUGE in _container(), False),
    (lambda: _container().delete(-HUGE), False),
    (lambda: _container().sysv_handle(HUGE), None),
    (lambda: _container().strv_handles(HUGE), []),
    (lambda: krstv.ValueContainer().get(HUGE), None),
    (lambda: HUGE in krstv.ValueContainer(), False),
    (lambda: krstv.ValueContainer().delete(HUGE), False),
    (lambda: krstv.KeyMapping().get(HUGE, 0), None),
    (lambda: krstv.KeyMapping().has(0, HUGE), False),
    (lambda: krstv.KeyMapping().remove(HUGE, 0), False),
    (lambda: krstv.KeyMapping().entries(HUGE), []),
    (lambda: krstv.create_system_variable(HUGE), None),
    (lambda: krstv.get_text(-1), ""),
    (lambda: krstv.remove_text(2**32), False),
]


@pytest.mark.parametrize("call,answer", LOOKUPS)
def test_an_int_that_cannot_be_a_key_is_absent(call: Callable[[], object],
                                               answer: object) -> None:
    assert call() == answer


@pytest.mark.parametrize("lookup", [
    lambda: _container()[HUGE],
    lambda: _container().__delitem__(HUGE),
    lambda: krstv.ValueContainer()[-HUGE],
])
def test_a_handle_that_cannot_exist_is_a_key_error(lookup: Callable[[], object]) -> None:
    with pytest.raises(KeyError) as absent:
        lookup()
    assert abs(absent.value.args[0]) == HUGE


def _phys() -> Any:
    return krstv.PhysStreamVariable("t", "u", P)


@pytest.mark.parametrize("target", [Properties, lambda: krstv.UserDefinedVariable(P)],
                         ids=["Properties", "variable"])
@pytest.mark.parametrize("name,value,message", [
    ("value_type", "DOUBLE", "value_type: expected ValueType, got str"),
    ("predef_type", 1.0, "predef_type: expected PredefType, got float"),
    ("value_update", None, "value_update: expected ValueUpdate, got NoneType"),
    ("name", 1, "name: expected str, got int"),
    ("scope", "1", "scope: expected int, got str"),
    ("precision", 1.5, "precision: expected int, got float"),
    ("range", (1.0,), r"range: expected a pair of float \(low, high\), got tuple"),
    ("predefined_strings", "ab", "predefined_strings: expected a list of str, got str"),
    ("predefined_doubles", ["x"], "predefined_doubles: expected a list of float, got list"),
    ("other_values_allowed", "yes", "other_values_allowed: expected bool, got str"),
])
def test_a_setter_names_the_attribute_and_the_type(target: Callable[[], Any], name: str,
                                                   value: object, message: str) -> None:
    with pytest.raises(TypeError, match=f"^{message}$"):
        setattr(target(), name, value)


@pytest.mark.parametrize("target,name,value,message", [
    (lambda: krstv.UserDefinedVariable(P), "properties", "p",
     "properties: expected Properties, got str"),
    (_phys, "phys_type", 3, "phys_type: expected str, got int"),
    (_phys, "phys_unit", b"bar", "phys_unit: expected str, got bytes"),
])
def test_the_variables_own_setters_name_themselves(target: Callable[[], Any], name: str,
                                                   value: object, message: str) -> None:
    with pytest.raises(TypeError, match=f"^{message}$"):
        setattr(target(), name, value)


def test_a_registration_collected_while_registered_warns_and_unregisters() -> None:
    r = krstv.register_system_kind(-901, 0, 0, 1, VT.INT)
    with pytest.warns(ResourceWarning, match=r"system kind -901 was still registered"):
        del r
    assert -901 not in krstv.system_kinds()
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # a closed one, or one in a with block, is silent
        krstv.register_system_kind(-902, 0, 0, 1, VT.INT).close()
        with krstv.register_system_kind(-903, 0, 0, 1, VT.INT):
            pass


def test_a_resource_warning_made_an_error_is_reported_as_unraisable(
        monkeypatch: pytest.MonkeyPatch) -> None:
    reported: list[BaseException] = []
    monkeypatch.setattr("sys.unraisablehook", lambda u: reported.append(u.exc_value))
    r = krstv.register_system_kind(-904, 0, 0, 1, VT.INT)
    with warnings.catch_warnings():
        warnings.simplefilter("error", ResourceWarning)
        try:
            raise LookupError("pending")
        except LookupError:
            del r  # collected while an exception is being handled: that one stays
            assert isinstance(__import__("sys").exc_info()[1], LookupError)
    assert [type(e) for e in reported] == [ResourceWarning]
    assert -904 not in krstv.system_kinds()


@pytest.mark.parametrize("n", [-(2**31), 2**31 - 1])
def test_the_ends_of_a_32_bit_int_fit(n: int) -> None:
    p = Properties("a", "", n, precision=n)
    p.scope = n
    assert (p.scope, p.precision) == (n, n) and krstv.SystemVariable(n, P).kind == n
    c = krstv.StorageVariableContainer()
    c[n] = udv()
    assert n in c and c[n].name == "v" and c.get(n) is c[n]
    assert krstv.KeyMapping().add(n, n, n)


@pytest.mark.parametrize("n", [0, 2**32 - 1])
def test_the_ends_of_an_unsigned_32_bit_int_fit(n: int) -> None:
    krstv.set_text(n, "end")
    assert krstv.get_text(n) == "end" and krstv.remove_text(n)


@pytest.mark.parametrize("n", [2**31, -(2**31) - 1])
def test_just_outside_a_32_bit_int(n: int) -> None:
    with pytest.raises(OverflowError):
        Properties().scope = n
    assert n not in krstv.StorageVariableContainer()


class _Index:
    def __index__(self) -> int:
        return 5


def test_an_object_with_index_is_an_int() -> None:
    p = Properties()
    p.scope = _Index()  # type: ignore[assignment]
    assert p.scope == 5


def test_the_locale_is_an_unsigned_32_bit_int() -> None:
    with pytest.raises(OverflowError, match="^lcid: "):
        krstv.set_default_locale(-1)
