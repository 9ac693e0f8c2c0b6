"""Definitions, variables, the factory, the texts and system kinds registered from Python."""

import gc

import pytest

import krstv
from krstv import PredefType, ValueType as VT, ValueUpdate

ATTRIBUTES = {
    "name": "Tank",
    "description": "Fill level",
    "scope": 7,
    "value_type": VT.DOUBLE,
    "unit": "m³",
    "value_update": ValueUpdate.SYSTEM,
    "predef_type": PredefType.LIST,
    "predefined_strings": ["low", "\U0001f600"],
    "predefined_doubles": [1.5, -0.0],
    "range": (1.0, 2.0),
    "other_values_allowed": False,
    "precision": 3,
    "scientific": True,
    "format": "H:mm",
}


def test_enumerations_are_int_enums_with_the_cpp_numbers() -> None:
    assert VT(2) is VT.DOUBLE and int(VT.INT_OR_NONE) == 7 and int(VT.INVALID) == -1
    assert [int(r) for r in krstv.CheckResult] == [0, 1, 2, 3]
    assert [int(p) for p in PredefType] == [-1, 0, 2, 3]
    assert [int(u) for u in ValueUpdate] == [0, 3, 4, 5]
    assert repr(VT.DOUBLE) == "<ValueType.DOUBLE: 2>" and VT.__module__ == "krstv"


@pytest.mark.parametrize(
    "kwargs,update,predef,fmt,valid",
    [
        ({}, ValueUpdate.UNDEFINED, PredefType.INVALID, "", False),  # the undefined definition
        ({"name": "a", "scope": 1, "value_type": VT.BOOL}, ValueUpdate.DEFAULT, PredefType.NONE,
         "", True),
        ({"name": "a", "scope": 0, "value_type": VT.BOOL}, ValueUpdate.DEFAULT, PredefType.NONE,
         "", False),
        # the short constructor: the locale's default mask for times
        ({"scope": 1, "value_type": VT.TIME}, ValueUpdate.DEFAULT, PredefType.NONE, None, True),
        # the long constructor: the notation as given, also the empty mask of a time
        ({"scope": 1, "value_type": VT.TIME, "unit": ""}, ValueUpdate.DEFAULT, PredefType.NONE,
         "", True),
    ],
)
def test_properties_constructors(kwargs: dict, update: ValueUpdate, predef: PredefType,
                                 fmt: object, valid: bool) -> None:
    p = krstv.Properties(**kwargs)
    assert (p.value_update, p.predef_type, p.is_valid()) == (update, predef, valid)
    assert p.format != "" if fmt is None else p.format == fmt
    assert p.editable and p.other_values_allowed and p.precision == -1 and p.range == (0.0, 0.0)


def test_properties_long_constructor_and_flags() -> None:
    p = krstv.Properties("n", "d", 1, VT.DOUBLE, unit="s", precision=2, editable=False,
                         other_values_allowed=False)
    assert (p.unit, p.precision, p.scientific, p.editable, p.other_values_allowed) == (
        "s", 2, False, False, False)


@pytest.mark.parametrize("make", [
    lambda p: p,
    lambda p: krstv.create_user_defined_variable(krstv.Properties()),
])
def test_attributes_read_what_was_written(make) -> None:  # type: ignore[no-untyped-def]
    target = make(krstv.Properties())
    for name, value in ATTRIBUTES.items():
        setattr(target, name, value)
    for name, value in ATTRIBUTES.items():
        assert getattr(target, name) == value, name
    assert type(target.value_type) is VT and type(target.predef_type) is PredefType


@pytest.mark.parametrize("name,value,error", [
    ("value_type", 8, ValueError),
    ("predef_type", 1, ValueError),
    ("value_update", 2, ValueError),
    ("name", 1, TypeError),
    ("range", (1.0,), TypeError),
    ("predefined_strings", "ab", TypeError),
    ("scope", 2**40, OverflowError),
])
def test_attribute_errors(name: str, value: object, error: type) -> None:
    with pytest.raises(error):
        setattr(krstv.Properties(), name, value)


def test_variable_properties_are_copies() -> None:
    var = krstv.create_user_defined_variable(krstv.Properties("a", "", 1, VT.INT))
    p = var.properties
    p.name = "b"
    assert var.name == "a"
    var.properties = p
    assert var.name == "b" and var.is_valid() and var.visible and var.editable
    with pytest.raises(AttributeError):
        var.editable = False  # type: ignore[misc]
    assert var.is_valid_ascii() and not krstv.create_user_defined_variable(
        krstv.Properties("Grüße", "", 1, VT.INT)).is_valid_ascii()


def test_kinds_of_variables() -> None:
    p = krstv.Properties("s", "", 1, VT.INT)
    stream = krstv.create_stream_variable(5, p)
    phys = krstv.create_phys_stream_variable("pressure", "bar", p)
    sysv = krstv.SystemVariable(42, p, visible=False)
    assert type(stream) is krstv.StreamVariable and stream.stream_type == 5
    assert stream.value_type == VT.STRING_FREE and stream.value_update == ValueUpdate.STREAM
    assert isinstance(phys, krstv.StreamVariable) and phys.stream_type == 3
    assert (phys.phys_type, phys.phys_unit) == ("pressure", "bar")
    phys.phys_unit = "hPa"
    assert phys.phys_unit == "hPa"
    assert (sysv.kind, sysv.visible, sysv.value_update) == (42, False, ValueUpdate.SYSTEM)
    c = krstv.StorageVariableContainer()
    hs = [c.add(v) for v in (krstv.UserDefinedVariable(p), sysv, stream, phys)]
    assert (c.udv_handles(), c.sysv_handles(), c.strv_handles(), c.strv_handles(3)) == (
        [hs[0]], [hs[1]], hs[2:], [hs[3]])
    assert c.sysv_handle(42) == hs[1]


def test_texts() -> None:
    krstv.set_text(61001, "Grüße \U0001f600")
    assert krstv.get_text(61001) == "Grüße \U0001f600"
    assert krstv.remove_text(61001) and not krstv.remove_text(61001)
    assert krstv.get_text(61001) == ""


def test_registered_kinds() -> None:
    krstv.set_text(61011, "Level")
    before = krstv.system_kinds()
    with krstv.register_system_kind(-5, 61011, 0, 1, VT.DOUBLE, unit="m", precision=2) as r5:
        r2 = krstv.register_system_kind(2, 0, 0, 1, VT.TIME, visible=False)
        assert krstv.system_kinds() == sorted(before + [-5, 2])
        with pytest.raises(ValueError, match="registered already"):
            krstv.register_system_kind(2, 0, 0, 1, VT.INT)
        assert krstv.create_system_variable(2).visible is False  # type: ignore[union-attr]
        assert [v.kind for v in krstv.create_all_system_variables()] == krstv.system_kinds()
        level = krstv.create_system_variable(-5)
        assert level is not None
        assert (level.name, level.unit, level.precision) == ("Level", "m", 2)
        krstv.set_text(61011, "Height")  # looked up anew for each variable
        assert krstv.create_system_variable(-5).name == "Height"  # type: ignore[union-attr]
        assert not r5.closed and r5.kind == -5
        with pytest.warns(ResourceWarning, match="system kind 2 was still registered"):
            del r2
            gc.collect()  # collected: taken out
        assert 2 not in krstv.system_kinds()
    assert r5.closed and krstv.system_kinds() == before
    r5.close()  # again: nothing happens
    assert krstv.create_system_variable(-5) is None
