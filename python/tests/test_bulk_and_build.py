"""check_texts on every kind of iterable and on lengths no memory holds, its rows left to no
collection; enumeration numbers outside the members' tables; the versions; which path of the
bindings this build took."""

import collections
import gc
import os
import pathlib
import re
from typing import Callable, Iterable, Iterator

import pytest

import krstv
from conftest import temperature_properties
from krstv import CheckResult as R

TEXTS = ["21.50", "1e3", "", "warm", "-40"]


@pytest.fixture
def var() -> krstv.StorageVariable:
    return krstv.create_user_defined_variable(temperature_properties())


class _Iterable:
    def __init__(self, texts: list[str]) -> None:
        self.texts = texts

    def __iter__(self) -> Iterator[str]:
        return iter(self.texts)


class _List(list):  # type: ignore[type-arg]
    pass


class _Tuple(tuple):  # type: ignore[type-arg]
    pass


# How the same texts may come: each gives TEXTS in this order.
ITERABLES: list[Callable[[list[str]], Iterable[str]]] = [
    list, tuple, _List, _Tuple, collections.deque, _Iterable,
    lambda t: (x for x in t),
    lambda t: iter(t),
    lambda t: dict.fromkeys(t).keys(),
    lambda t: {i: x for i, x in enumerate(t)}.values(),
    lambda t: map(str, t),
]


@pytest.mark.parametrize("make", ITERABLES, ids=lambda f: getattr(f, "__name__", "?"))
def test_check_texts_reads_any_iterable_of_str(var: krstv.StorageVariable,
                                               make: Callable[[list[str]], Iterable[str]]) -> None:
    expected = krstv.check_texts(var, list(TEXTS))
    assert [r for r, _, _ in expected] == [R.ACCEPTED, R.NOT_ALLOWED, R.NOT_ALLOWED,
                                           R.UNREADABLE, R.ACCEPTED]
    assert krstv.check_texts(var, make(list(TEXTS))) == expected
    assert krstv.check_texts(var=var, texts=make(list(TEXTS))) == expected
    assert krstv.check_texts(var, make([])) == []


@pytest.mark.parametrize("texts", ["12", b"12", bytearray(b"12"), 12, None, [b"1"],
                                   ("1", 1), (x for x in ["1", None])],
                         ids=repr)
def test_what_is_no_iterable_of_str_is_a_type_error(texts: object) -> None:
    with pytest.raises(TypeError, match="incompatible"):
        krstv.check_texts(None, texts)  # type: ignore[arg-type]


def test_an_error_of_the_iteration_is_raised_as_it_is(var: krstv.StorageVariable) -> None:
    def texts() -> Iterator[str]:
        yield "1"
        raise LookupError("no more")

    with pytest.raises(LookupError, match="no more"):
        krstv.check_texts(var, texts())


class _Huge:
    """Claims 2**62 texts; has three."""

    def __len__(self) -> int:
        return 2**62

    def __getitem__(self, i: int) -> str:
        if i < 3:
            return "1"
        raise IndexError(i)


class _HugeHint:
    def __iter__(self) -> "_HugeHint":
        return self

    def __next__(self) -> str:
        raise StopIteration

    def __length_hint__(self) -> int:
        return 2**62


@pytest.mark.parametrize("texts", [_Huge(), _HugeHint()], ids=type)
def test_a_length_no_memory_holds_is_a_memory_error_before_anything_is_reserved(
        var: krstv.StorageVariable, texts: object) -> None:
    with pytest.raises(MemoryError):
        krstv.check_texts(var, texts)  # type: ignore[arg-type]


def test_a_length_that_lies_within_reason_costs_nothing(var: krstv.StorageVariable) -> None:
    class Lying(_Iterable):
        def __len__(self) -> int:
            return 2**40

    assert krstv.check_texts(var, Lying(TEXTS)) == krstv.check_texts(var, TEXTS)


@pytest.mark.parametrize("make", [list, tuple, lambda t: (x for x in t)],
                         ids=["list", "tuple", "generator"])
def test_the_rows_are_not_tracked_by_the_collector(var: krstv.StorageVariable,
                                                   make: Callable[[list[str]], Iterable[str]]
                                                   ) -> None:
    rows = krstv.check_texts(var, make(TEXTS * 300))
    assert len(rows) == 1500 and not any(gc.is_tracked(row) for row in rows)
    gc.collect()
    assert rows == krstv.check_texts(var, TEXTS * 300)
    assert rows[0][0] is R.ACCEPTED and isinstance(rows[0][0], R)


def _member_ranges() -> list[tuple[str, int]]:
    """Numbers just outside each enumeration's members, and the 32-bit ends."""
    cases = []
    for attr, enum in [("value_type", krstv.ValueType), ("predef_type", krstv.PredefType),
                       ("value_update", krstv.ValueUpdate)]:
        numbers = [int(m) for m in enum]
        for n in [min(numbers) - 1, max(numbers) + 1, -(2**31), 2**31 - 1]:
            cases.append((attr, n))
    cases.append(("value_update", 1))  # between members
    return cases


@pytest.mark.parametrize("attr,number", _member_ranges())
def test_a_number_outside_the_members_is_a_value_error(attr: str, number: int) -> None:
    p = temperature_properties()
    before = getattr(p, attr)
    with pytest.raises(ValueError, match=f"{number} is not a valid"):
        setattr(p, attr, number)
    assert getattr(p, attr) is before


@pytest.mark.parametrize("number", [-2, 8, 2**31 - 1])
def test_a_value_type_outside_the_members_is_a_value_error(number: int) -> None:
    with pytest.raises(ValueError, match="is not a valid ValueType"):
        krstv.Value(number, "1")
    assert krstv.Value(max(krstv.ValueType), "1").type is max(krstv.ValueType)
    assert krstv.Value(min(krstv.ValueType), "x").type is min(krstv.ValueType)


def test_the_versions_agree() -> None:
    assert re.fullmatch(r"\d+\.\d+\.\d+", krstv.__version__)
    assert krstv.library_version() == krstv.__version__
    header = os.environ.get("KRSTV_VERSION_HEADER")
    if header is None:
        pytest.skip("KRSTV_VERSION_HEADER names the version header of the build")
    found = re.search(r'^#define KRSTV_VERSION "([^"]*)"', pathlib.Path(header).read_text(),
                      re.M)
    assert found is not None and found.group(1) == krstv.__version__


def test_the_build_took_the_path_it_was_configured_for() -> None:
    expected = os.environ.get("KRSTV_DIRECT_PATH")
    if expected is None:
        pytest.skip("KRSTV_DIRECT_PATH says which path the build was configured for")
    assert krstv._krstv._direct_path is (expected == "ON")  # type: ignore[attr-defined]


@pytest.mark.parametrize("enabled", [True, False])
def test_the_collector_is_as_it_was_after_check_texts(var: krstv.StorageVariable,
                                                      enabled: bool) -> None:
    was = gc.isenabled()
    c = krstv.StorageVariableContainer()
    gone = c[c.add(krstv.create_user_defined_variable(temperature_properties()))]
    c.clear()
    try:
        (gc.enable if enabled else gc.disable)()
        krstv.check_texts(var, TEXTS)
        assert gc.isenabled() is enabled
        with pytest.raises(ValueError, match="left its container"):
            krstv.check_texts(gone, TEXTS)
        assert gc.isenabled() is enabled
    finally:
        (gc.enable if was else gc.disable)()


def test_a_collection_that_takes_the_variable_away_waits_for_check_texts() -> None:
    # Garbage whose finalizer deletes the variable from its container: a collection during
    # check_texts would leave it checking against a deleted variable.
    c = krstv.StorageVariableContainer()
    h = c.add(krstv.create_user_defined_variable(temperature_properties()))
    var = c[h]
    texts = TEXTS * 200
    expected = krstv.check_texts(var, texts)

    class Deleter:
        def __init__(self) -> None:
            self.cycle = self

        def __del__(self) -> None:
            c.delete(h)

    threshold = gc.get_threshold()
    gc.collect()
    try:
        gc.set_threshold(1)
        Deleter()
        rows = krstv.check_texts(var, texts)
    finally:
        gc.set_threshold(*threshold)
    gc.collect()
    assert rows == expected
    with pytest.raises(ValueError, match="left its container"):
        krstv.check_text(var, "1")


class _Str(str):
    pass


def test_a_text_that_is_its_own_canonical_text_is_handed_back(var: krstv.StorageVariable) -> None:
    texts = ["".join(["21", ".5"]), _Str("21.5"), "21.50"]
    rows = krstv.check_texts(var, texts)
    assert [r[1] for r in rows] == ["21.5", "21.5", "21.5"]
    assert rows[0][1] is texts[0]
    assert type(rows[1][1]) is str and type(rows[2][1]) is str
    assert all(r[:2] == krstv.check_texts(var, [t])[0][:2] for r, t in zip(rows, texts))
