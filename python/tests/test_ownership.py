"""Ownership: a variable object owns its variable until a container takes it, then names the
container's entry while it stays there, and raises ValueError once it has left. No sequence
of calls may crash or touch freed memory (the ASan run of this suite checks the latter)."""

import gc
from typing import Any, Callable

import pytest

import krstv
from conftest import udv

C = krstv.StorageVariableContainer


def test_the_added_object_is_the_containers_entry() -> None:
    c = C()
    var = udv("a")
    h = c.add(var)
    assert c[h] is var and c.get(h) is var and dict(c.items())[h] is var
    var.name = "b"
    assert c[h].name == "b"


# Ways a variable leaves its container; each gets the container and the handle.
LEAVING: dict[str, Callable[[krstv.StorageVariableContainer, int], None]] = {
    "delete": lambda c, h: c.delete(h) and None,
    "set over it": lambda c, h: c.set(h, udv("new")) and None,
    "clear": lambda c, h: c.clear(),
}


@pytest.mark.parametrize("leave", LEAVING.values(), ids=LEAVING.keys())
def test_every_use_after_leaving_raises(leave: Callable[[C, int], None]) -> None:
    c = C()
    var = udv()
    h = c.add(var)
    looked_up = c[h]
    leave(c, h)
    for obj in (var, looked_up):
        for use in (
            lambda: obj.name,
            lambda: setattr(obj, "name", "x"),
            lambda: obj.properties,
            lambda: obj.is_valid(),
            lambda: krstv.check_text(obj, "1"),
            lambda: krstv.format(obj, krstv.Value()),
            lambda: C().add(obj),
            lambda: c.set(h + 1, obj),
        ):
            with pytest.raises(ValueError, match="left its container"):
                use()


def test_a_python_subclass_stays_itself() -> None:
    class Tagged(krstv.UserDefinedVariable):
        pass

    c = C()
    var = Tagged(krstv.Properties("t", "", 1, krstv.ValueType.INT))
    h = c.add(var)
    assert c[h] is var and list(c.items()) == [(h, var)]
    c.delete(h)
    with pytest.raises(ValueError):
        var.name


def test_set_puts_a_new_variable_and_keeps_the_others() -> None:
    c = C()
    a, b = udv("a"), udv("b")
    ha, hb = c.add(a), c.add(b)
    new = udv("new")
    assert c.set(ha, new) is True
    assert c[ha] is new and b.name == "b" and c[hb] is b
    assert c.set(ha, new) is True  # already there: nothing changes
    assert c.set(100, udv("far")) and c[100].name == "far"
    assert c.add(udv()) == hb + 1  # issue goes on after the last issued handle


def test_a_variable_belongs_to_one_container() -> None:
    c, d = C(), C()
    var = udv()
    c.add(var)
    for add in (lambda: c.add(var), lambda: d.add(var), lambda: d.set(0, var)):
        with pytest.raises(ValueError, match="belongs to a container"):
            add()
    assert len(c) == 1 and len(d) == 0


def test_a_variable_keeps_its_container_alive() -> None:
    c = C()
    var = udv("kept")
    c.add(var)
    other = c[c.add(udv("other"))]
    del c
    gc.collect()
    assert var.name == "kept" and other.name == "other"
    assert krstv.check_text(var, "7")[0] == krstv.CheckResult.ACCEPTED


def test_free_variables_and_factory_results_are_owned() -> None:
    variables = [udv() for _ in range(3)]
    del variables
    gc.collect()
    assert krstv.create_system_variable(-12345) is None


def test_lookups() -> None:
    c = C()
    hs = [c.add(udv(str(i))) for i in range(3)]
    c.delete(hs[1])
    assert list(c) == c.handles() == [hs[0], hs[2]] and len(c) == 2
    assert hs[0] in c and hs[1] not in c and "x" not in c
    assert c.get(hs[1]) is None
    with pytest.raises(KeyError) as absent:
        c[hs[1]]
    assert absent.value.args == (hs[1],)  # the handle itself, as a dict names its key
    assert c.delete(hs[1]) is False
    assert c.sysv_handle(12345) is None


def test_wrong_argument_types_are_type_errors() -> None:
    c = C()
    with pytest.raises(TypeError, match="incompatible function arguments"):
        c.add("not a variable")  # type: ignore[arg-type]
    with pytest.raises(TypeError, match="incompatible function arguments"):
        c.add(None)  # type: ignore[arg-type]
    with pytest.raises(TypeError):
        c["0"]  # type: ignore[index]
    with pytest.raises(TypeError):
        krstv.StorageVariable()  # the base has no constructor


def test_value_container_and_key_mapping() -> None:
    values = krstv.ValueContainer()
    h = values.add("21.5")
    assert values[h] == "21.5" and values.get(h + 1) is None and h in values
    assert values.insert(h, "x") is False and values.insert(7, "\U0001f600") is True
    assert list(values) == [h, 7] and len(values) == 2 and values[7] == "\U0001f600"
    assert values.delete(h) and h not in values
    with pytest.raises(KeyError):
        values[h]

    mapping = krstv.KeyMapping()
    assert mapping.add(3, 1, 10) and not mapping.add(3, 1, 11) and mapping.add(3, 2, 12)
    assert mapping.add(4, 1, 13)
    assert mapping.get(3, 1) == 10 and mapping.get(9, 9) is None and mapping.has(3, 2)
    assert mapping.entries(3) == [(3, 1, 10), (3, 2, 12)]
    assert sorted(mapping.entries()) == [(3, 1, 10), (3, 2, 12), (4, 1, 13)] and len(mapping) == 3
    assert mapping.remove(3, 1) and not mapping.remove(3, 1)
    mapping.clear()
    assert len(mapping) == 0


# An object made by X.__new__(X) holds no C++ object (its __init__ never ran): every use of it
# as an argument, itself included, is a TypeError, never a read of uninitialised memory.
@pytest.mark.parametrize(
    "cls, use",
    [
        (krstv.Value, lambda o: o.text),
        (krstv.Value, lambda o: krstv.Value() < o),
        (krstv.Properties, lambda o: o.name),
        (krstv.Properties, lambda o: krstv.create_user_defined_variable(o)),
        (krstv.UserDefinedVariable, lambda o: krstv.StorageVariableContainer().add(o)),
        (krstv.PhysStreamVariable, lambda o: krstv.check_text(o, "1")),
        (krstv.PhysStreamVariable, lambda o: krstv.check_texts(o, ["1"])),
        (krstv.StorageVariableContainer, lambda o: len(o)),
        (krstv.ValueContainer, lambda o: len(o)),
        (krstv.ValueContainer, lambda o: o.add("x")),
        (krstv.KeyMapping, lambda o: o.add(1, 2, 3)),
        (krstv.SystemKindRegistration, lambda o: o.close()),
    ],
)
def test_objects_never_initialised_are_refused(cls: type, use: Any) -> None:
    o = cls.__new__(cls)
    with pytest.raises(TypeError):
        use(o)
