"""The containers as Python collections: the storage variable container as a MutableMapping
that keeps the objects of its variables (and lets the garbage collector break the cycle), the
key mapping's iteration and lookups, reprs that tell objects apart, and variables that refuse
to be pickled."""

import collections.abc
import copy
import gc
import pickle
import re
import weakref
from typing import Callable

import pytest

import krstv
from conftest import udv

C = krstv.StorageVariableContainer


def test_the_container_is_a_mutable_mapping() -> None:
    c = C()
    assert isinstance(c, collections.abc.MutableMapping)
    a, b = udv("a"), udv("b")
    ha = c.add(a)
    c[7] = b
    assert len(c) == 2 and list(c) == [ha, 7] and list(c.keys()) == [ha, 7]
    assert list(c.values()) == [a, b] and list(c.items()) == [(ha, a), (7, b)]
    assert 7 in c and 7 in c.keys() and (7, b) in c.items() and b in c.values()
    assert c.get(8) is None and c.get(8, a) is a and c.setdefault(7, a) is b
    del c[ha]
    with pytest.raises(KeyError) as absent:
        del c[ha]
    assert absent.value.args == (ha,)
    c.update({9: udv("u")})
    assert c[9].name == "u" and list(c) == [7, 9]


def test_pop_gives_an_object_that_has_left() -> None:
    c = C()
    h = c.add(udv("p"))
    gone = c.pop(h)
    assert h not in c and isinstance(gone, krstv.UserDefinedVariable)
    with pytest.raises(ValueError, match="left its container"):
        gone.name
    assert c.pop(h, None) is None
    assert c.pop(h, "default") == "default"
    with pytest.raises(KeyError) as caught:
        c.pop(h)  # gone, and no default: as a dict's pop
    assert caught.value.args == (h,)
    c[4], c[2] = udv("four"), udv("two")
    h2, two = c.popitem()
    assert h2 == 2 and list(c) == [4]
    with pytest.raises(ValueError, match="left its container"):
        two.name
    c.clear()
    with pytest.raises(KeyError):
        c.popitem()


# Changes of the set of handles during an iteration; each gets the container and a handle in it.
CHANGES: dict[str, Callable[[C, int], object]] = {
    "add": lambda c, h: c.add(udv()),
    "set a new handle": lambda c, h: c.set(100, udv()),
    "setitem a new handle": lambda c, h: c.__setitem__(100, udv()),
    "delete": lambda c, h: c.delete(h),
    "del": lambda c, h: c.__delitem__(h),
    "clear": lambda c, h: c.clear(),
}


@pytest.mark.parametrize("change", CHANGES.values(), ids=CHANGES.keys())
@pytest.mark.parametrize("view", [lambda c: c, C.keys, C.values, C.items],
                         ids=["iter", "keys", "values", "items"])
def test_iteration_raises_once_the_handles_changed(change: Callable[[C, int], object],
                                                    view: Callable[[C], object]) -> None:
    c = C()
    hs = [c.add(udv(str(i))) for i in range(3)]
    it = iter(view(c))  # type: ignore[call-overload]
    next(it)
    change(c, hs[1])
    with pytest.raises(RuntimeError, match="changed during iteration"):
        next(it)


def test_iteration_goes_on_over_what_does_not_change_the_handles() -> None:
    c = C()
    hs = [c.add(udv(str(i))) for i in range(3)]
    seen = []
    for h in c:
        c[h] = udv(f"new {h}")  # replacing under a handle that is there, as a dict allows
        c.delete(99)  # absent: nothing changes
        seen.append(h)
    assert seen == hs and [v.name for v in c.values()] == ["new 0", "new 1", "new 2"]
    it = iter(C())
    with pytest.raises(StopIteration):
        next(it)


def test_the_container_keeps_the_objects_of_its_variables() -> None:
    class Tagged(krstv.UserDefinedVariable):
        pass

    c = C()
    var = Tagged(krstv.Properties("t", "", 1, krstv.ValueType.INT))
    var.tag = "mine"  # type: ignore[attr-defined]
    h = c.add(var)
    ref = weakref.ref(var)
    del var
    gc.collect()
    assert c[h] is ref() and c[h].tag == "mine"  # type: ignore[attr-defined]
    assert type(c[h]) is Tagged and c.get(h) is ref()
    c.delete(h)  # it leaves: the container lets go of the object
    assert ref() is None


@pytest.mark.parametrize("leave", [
    lambda c, h: c.delete(h),
    lambda c, h: c.set(h, udv("other")),
    lambda c, h: c.clear(),
], ids=["delete", "set over it", "clear"])
def test_an_object_that_left_is_let_go(leave: Callable[[C, int], object]) -> None:
    c = C()
    var = udv()
    h = c.add(var)
    ref = weakref.ref(var)
    del var
    leave(c, h)
    assert ref() is None


def test_a_container_and_its_variables_are_collected_together() -> None:
    c = C()
    var = udv("cycle")
    c.add(var)
    refs = [weakref.ref(c), weakref.ref(var)]
    del c, var
    assert all(r() is not None for r in refs)  # the cycle holds itself
    gc.collect()
    assert all(r() is None for r in refs)  # and the collector sees it: no leak


def test_a_variable_still_held_keeps_the_container_through_a_collection() -> None:
    c = C()
    var = udv("kept")
    c.add(var)
    other = udv("other")
    h_other = c.add(other)
    ref = weakref.ref(other)
    del c, other
    gc.collect()
    assert var.name == "kept" and ref() is not None and ref().name == "other"  # type: ignore
    assert krstv.check_text(var, "7")[0] == krstv.CheckResult.ACCEPTED
    assert h_other == 1


def test_garbage_with_a_finaliser_that_uses_the_variables() -> None:
    # The collector breaks the cycle in some order; a finaliser that runs then must find
    # working objects or ValueError, never freed memory (the ASan run checks the latter).
    seen = []

    class Noting(krstv.UserDefinedVariable):
        def __del__(self) -> None:
            try:
                seen.append(self.name)
            except ValueError:
                seen.append("left")

    c = C()
    for i in range(3):
        c.add(Noting(krstv.Properties(str(i), "", 1, krstv.ValueType.INT)))
    c.add(udv("plain"))
    del c
    gc.collect()
    assert len(seen) == 3 and set(seen) <= {"0", "1", "2", "left"}


def test_key_mapping_iterates_its_entries_and_looks_pairs_up() -> None:
    km = krstv.KeyMapping()
    km.add(3, 1, 10)
    km.add(3, 2, 12)
    km.add(4, 1, 13)
    assert sorted(km) == sorted(km.entries()) == [(3, 1, 10), (3, 2, 12), (4, 1, 13)]
    assert km[3, 2] == 12 and (3, 2) in km and (3, 9) not in km
    assert (3, 2, 12) in km and (3, 2, 11) not in km and (3, 9, -1) not in km
    assert 3 not in km and "x" not in km and (3,) not in km and (2**40, 1) not in km
    assert (3, "2") not in km and (3, 2, "12") not in km and (2**40, 1, 10) not in km
    with pytest.raises(KeyError) as absent:
        km[3, 9]
    assert absent.value.args == ((3, 9),)
    with pytest.raises(KeyError):
        km[2**40, 1]
    for bad in (3, (3,), (3, "1"), "3,1"):
        with pytest.raises(TypeError, match=r"\(hstv, key\)"):
            km[bad]  # type: ignore[index]
    it = iter(km)
    km.clear()
    assert len(list(it)) == 3  # the entries as they were when it began


ADDRESS = r"at 0x[0-9a-f]+>$"


def test_reprs_tell_objects_apart_and_show_state() -> None:
    c = C()
    p = krstv.Properties("Level", "", 1, krstv.ValueType.DOUBLE)
    free = krstv.UserDefinedVariable(p)
    assert re.fullmatch(
        r"<krstv\.UserDefinedVariable name='Level' value_type=DOUBLE handle=None " + ADDRESS,
        repr(free))
    twin = krstv.UserDefinedVariable(p)
    assert repr(free) != repr(twin)
    h = c.add(free)
    assert f"value_type=DOUBLE handle={h} at" in repr(free)
    assert re.fullmatch(r"<krstv\.SystemVariable name='Level' value_type=DOUBLE kind=42 "
                        r"handle=None " + ADDRESS, repr(krstv.SystemVariable(42, p)))
    assert " stream_type=5 " in repr(krstv.StreamVariable(5, p))
    assert re.fullmatch(r"<krstv\.StorageVariableContainer of 1 variable " + ADDRESS, repr(c))
    c.delete(h)
    assert re.fullmatch(rf"<krstv\.UserDefinedVariable handle={h}, left its container "
                        + ADDRESS, repr(free))
    values = krstv.ValueContainer()
    values.add("a")
    values.add("b")
    assert re.fullmatch(r"<krstv\.ValueContainer of 2 values " + ADDRESS, repr(values))
    assert re.fullmatch(r"<krstv\.KeyMapping of 0 entries " + ADDRESS, repr(krstv.KeyMapping()))


@pytest.mark.parametrize("how", [pickle.dumps, copy.copy, copy.deepcopy])
def test_variables_refuse_pickling_and_copies_with_a_reason(how: Callable[[object],
                                                                          object]) -> None:
    for var in (udv(), krstv.SystemVariable(1, krstv.Properties())):
        with pytest.raises(TypeError, match=r"cannot be pickled or copied: a variable has "
                                            r"identity.*pickle or copy its properties"):
            how(var)
    assert how(udv().properties) is not None  # what to do instead works


def test_an_iterator_never_initialised_is_refused() -> None:
    cls = type(iter(C()))
    with pytest.raises(TypeError):
        next(cls.__new__(cls))
