"""The C++ library's vocabulary in Python: the kinds of variables, the names of the enumerations'
members, the lookup of variables by name and the total order of values."""

from __future__ import annotations

import math

import pytest

import krstv

VT = krstv.ValueType


def props(name: str, vt: int = VT.INT) -> krstv.Properties:
    return krstv.Properties(name, "", 1, vt)


# --- Kinds -----------------------------------------------------------------------------------

def test_every_kind_of_variable_is_told() -> None:
    with krstv.register_system_kind(4242, 1, 2, 1, VT.INT) as registration:
        sysv = krstv.create_system_variable(registration.kind)
    assert sysv is not None
    made = [
        (krstv.UserDefinedVariable(props("u")), krstv.StvKind.USER),
        (krstv.create_user_defined_variable(props("u2")), krstv.StvKind.USER),
        (krstv.SystemVariable(7, props("s")), krstv.StvKind.SYSTEM),
        (sysv, krstv.StvKind.SYSTEM),
        (krstv.StreamVariable(1, props("t")), krstv.StvKind.STREAM),
        # A plain stream variable of stream type 3 is still no physical one.
        (krstv.StreamVariable(3, props("t3")), krstv.StvKind.STREAM),
        (krstv.PhysStreamVariable("p", "bar", props("p")), krstv.StvKind.PHYS_STREAM),
    ]
    c = krstv.StorageVariableContainer()
    for var, kind in made:
        assert var.stv_kind is kind
        c.add(var)
    assert [v.stv_kind for v in c.values()] == [kind for _, kind in made]
    # A system variable's kind attribute stays its system kind.
    assert c[2].kind == 7 and c[3].kind == 4242
    again = krstv.load_definitions(krstv.dump_definitions(_without_system(c)))
    assert [v.stv_kind for v in again.values()] == [
        krstv.StvKind.USER, krstv.StvKind.USER, krstv.StvKind.STREAM, krstv.StvKind.STREAM,
        krstv.StvKind.PHYS_STREAM]


def _without_system(c: krstv.StorageVariableContainer) -> krstv.StorageVariableContainer:
    out = krstv.StorageVariableContainer()
    for var in c.values():
        if var.stv_kind != krstv.StvKind.SYSTEM:
            out.add(type(var)(*_args(var)))
    return out


def _args(var: krstv.StorageVariable) -> tuple[object, ...]:
    if isinstance(var, krstv.PhysStreamVariable):
        return (var.phys_type, var.phys_unit, var.properties)
    if isinstance(var, krstv.StreamVariable):
        return (var.stream_type, var.properties)
    return (var.properties,)


def test_a_variable_that_left_its_container_has_no_kind() -> None:
    c = krstv.StorageVariableContainer()
    var = krstv.UserDefinedVariable(props("u"))
    c.add(var)
    del c[0]
    with pytest.raises(ValueError):
        var.stv_kind


# --- The names of the members ----------------------------------------------------------------

@pytest.mark.parametrize("enum,members", [
    (krstv.ValueType, [("INVALID", -1, "invalid"), ("BOOL", 0, "bool"), ("INT", 1, "int"),
                       ("DOUBLE", 2, "double"), ("STRING", 3, "string"), ("TIME", 4, "time"),
                       ("DURATION", 5, "duration"), ("STRING_FREE", 6, "string-free"),
                       ("INT_OR_NONE", 7, "int-or-none")]),
    (krstv.CheckResult, [("ACCEPTED", 0, "accepted"), ("UNREADABLE", 1, "unreadable"),
                         ("NOT_ALLOWED", 2, "not-allowed"), ("NO_VARIABLE", 3, "no-variable")]),
    (krstv.PredefType, [("INVALID", -1, "invalid"), ("NONE", 0, "none"), ("LIST", 2, "list"),
                        ("RANGE", 3, "range")]),
    (krstv.ValueUpdate, [("UNDEFINED", 0, "undefined"), ("DEFAULT", 3, "default"),
                         ("SYSTEM", 4, "system"), ("STREAM", 5, "stream")]),
    (krstv.StvKind, [("USER", 0, "user"), ("SYSTEM", 1, "system"), ("STREAM", 2, "stream"),
                     ("PHYS_STREAM", 3, "physStream")]),
])
def test_members_are_the_librarys_names(enum: type, members: list[tuple[str, int, str]]) -> None:
    assert [(m.name, m.value, m.text) for m in enum] == members  # type: ignore[attr-defined]
    for name, number, text in members:
        assert enum.from_text(text) is enum(number)  # type: ignore[attr-defined]
        assert str(enum(number)) == f"{enum.__name__}.{name}"
    with pytest.raises(ValueError, match="names no"):
        enum.from_text(members[0][2].upper() + "x")  # type: ignore[attr-defined]


@pytest.mark.parametrize("text", ["String-Free", "string_free", "STRING_FREE", " string-free", ""])
def test_from_text_matches_exactly(text: str) -> None:
    with pytest.raises(ValueError):
        krstv.ValueType.from_text(text)


def test_the_documents_write_the_same_names() -> None:
    c = krstv.StorageVariableContainer()
    for vt in krstv.ValueType:
        c.add(krstv.UserDefinedVariable(props(f"v{int(vt)}", vt)))
    c.add(krstv.PhysStreamVariable("p", "bar", props("p")))
    import json

    written = json.loads(krstv.dump_definitions(c))["variables"]
    assert [w["valueType"] for w in written[:-1]] == [vt.text for vt in krstv.ValueType]
    assert [krstv.StvKind.from_text(w["kind"]) for w in written] == (
        [krstv.StvKind.USER] * len(krstv.ValueType) + [krstv.StvKind.PHYS_STREAM])
    assert {w["update"] for w in written} == {"default", "stream"}


# --- find ------------------------------------------------------------------------------------

def test_find_gives_every_handle_of_a_name_ascending() -> None:
    c = krstv.StorageVariableContainer()
    c[9] = krstv.UserDefinedVariable(props("T"))
    c[2] = krstv.UserDefinedVariable(props("T"))
    c[5] = krstv.UserDefinedVariable(props("other"))
    c[4] = krstv.StreamVariable(1, props("T"))
    assert c.find("T") == [2, 4, 9]
    assert c.find("other") == [5]
    assert (c.find("t"), c.find("T "), c.find(""), c.find("nobody")) == ([], [], [], [])
    del c[4]
    assert c.find("T") == [2, 9]
    c[2] = krstv.UserDefinedVariable(props("new"))  # replaced: the old one left
    assert (c.find("T"), c.find("new")) == ([9], [2])
    c.clear()
    assert c.find("T") == [] and c.find("new") == []
    c.add(krstv.UserDefinedVariable(props("T")))
    assert c.find("T") == [0]  # handles put with c[h] = are not issued ones


def test_find_follows_a_renamed_variable() -> None:
    c = krstv.StorageVariableContainer()
    c.add(krstv.UserDefinedVariable(props("a")))
    c.add(krstv.UserDefinedVariable(props("b")))
    c[0].name = "b"
    assert (c.find("a"), c.find("b")) == ([], [0, 1])
    p = c[1].properties
    p.name = "c"
    c[1].properties = p
    assert (c.find("b"), c.find("c")) == ([0], [1])
    c[0].description = "same name"  # no rename: nothing to index again
    assert c.find("b") == [0] and c[0] is c[0]


def test_find_takes_any_str_and_only_a_str() -> None:
    c = krstv.StorageVariableContainer()
    for name in ("\U0001F30A", "a\x00b", "lone \ud800"):
        c.add(krstv.UserDefinedVariable(props(name)))
    assert [c.find(n) for n in ("\U0001F30A", "a\x00b", "lone \ud800", "a")] == [[0], [1], [2], []]
    with pytest.raises(TypeError):
        c.find(b"a")  # type: ignore[arg-type]
    with pytest.raises(TypeError):
        c.find(None)  # type: ignore[arg-type]


# --- total_order -----------------------------------------------------------------------------

def dbl(text: str) -> krstv.Value:
    return krstv.Value(VT.DOUBLE, text)


def test_total_order_puts_nan_after_every_number() -> None:
    values = [dbl("2"), dbl("nan"), dbl("-inf"), dbl("-1"), dbl("NaN"), dbl("inf"), dbl("0")]
    got = sorted(values, key=krstv.total_order)
    assert [v.text for v in got] == ["-inf", "-1", "0", "2", "inf", "nan", "nan"]
    # Without the key the NaN splits the list into runs that are each sorted.
    assert [v.text for v in sorted(values)] != [v.text for v in got]
    assert max(values, key=krstv.total_order).text == "nan"
    assert min(values, key=krstv.total_order).text == "-inf"


def test_total_order_is_the_typed_order_without_nan_and_stable() -> None:
    values = [krstv.Value(VT.INT, "10"), krstv.Value(VT.INT, "9"), dbl("1.5"),
              krstv.Value(VT.STRING, "b"), krstv.Value(VT.STRING, "a"), krstv.Value(VT.INT, "9")]
    got = sorted(values, key=krstv.total_order)
    assert got == sorted(values)
    assert [(int(v.type), v.text) for v in got] == [
        (1, "9"), (1, "9"), (1, "10"), (2, "1.5"), (3, "a"), (3, "b")]
    assert got[0] is values[1] and got[1] is values[5]  # equal values keep their order


def test_total_order_keys_compare_both_ways() -> None:
    k = krstv.total_order
    nan, one = k(dbl("nan")), k(dbl("1"))
    assert one < nan and nan > one and one <= nan and nan >= one
    assert not nan < one and not one > nan
    assert k(dbl("nan")) == k(dbl("NaN")) and not k(dbl("nan")) < k(dbl("nan"))
    assert k(dbl("1")) == k(dbl("1.0")) and k(dbl("1")) != k(dbl("2"))
    assert k(dbl("2")) != k(dbl("1")) and nan != one and one != nan
    assert k(dbl("1")).value == dbl("1")
    assert math.isnan(k(dbl("nan")).value.to_python())  # type: ignore[arg-type]
    with pytest.raises(TypeError):
        k(1.5)  # type: ignore[arg-type]
