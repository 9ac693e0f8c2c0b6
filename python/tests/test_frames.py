"""to_dataframe and from_dataframe: a key mapping as a table, and back."""

import pathlib

import numpy as np
import pandas as pd
import pytest

import krstv
from krstv import CheckResult as R, ValueType as VT

GUIDE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "guide"


def container(*defs: tuple[str, VT]) -> krstv.StorageVariableContainer:
    c = krstv.StorageVariableContainer()
    for name, vt in defs:
        c.add(krstv.create_user_defined_variable(krstv.Properties(name, "", 1, vt)))
    return c


def mapping_of(entries: list[tuple[int, int, str]]) -> tuple[krstv.ValueContainer,
                                                              krstv.KeyMapping]:
    values, mapping = krstv.ValueContainer(), krstv.KeyMapping()
    for h, key, text in entries:
        assert mapping.add(h, key, values.add(text))
    return values, mapping


def cells(values: krstv.ValueContainer, mapping: krstv.KeyMapping) -> list[tuple[int, int, str]]:
    return sorted((h, key, values[hv]) for h, key, hv in mapping)


ALL = (("b", VT.BOOL), ("i", VT.INT), ("d", VT.DOUBLE), ("s", VT.STRING), ("t", VT.TIME),
       ("u", VT.DURATION), ("f", VT.STRING_FREE), ("n", VT.INT_OR_NONE))


def test_every_type_with_and_without_missing_cells() -> None:
    c = container(*ALL)
    full = [(0, 3, "true"), (1, 3, "-5"), (2, 3, "0.1"), (3, 3, "x"),
            (4, 3, "2026-12-22T16:58:01.25Z"), (5, 3, "-01:30:00"), (6, 3, ""), (7, 3, "12")]
    frame = krstv.to_dataframe(c, *mapping_of(full))
    assert [str(t) for t in frame.dtypes] == [
        "bool", "int32", "float64", "object", "datetime64[ns, UTC]", "timedelta64[ns]",
        "object", "int32"]
    assert frame.index.name == "key" and frame.index.tolist() == [3]
    assert frame.iloc[0].tolist() == [
        True, -5, 0.1, "x", pd.Timestamp("2026-12-22T16:58:01.25Z"), pd.Timedelta("-01:30:00"),
        "", 12]
    # key 1 has only "i"; key -1 (no key) only "s": every other cell of theirs is missing
    sparse = full + [(1, 1, "7"), (3, -1, "no key")]
    frame = krstv.to_dataframe(c, *mapping_of(sparse))
    assert [str(t) for t in frame.dtypes] == [
        "boolean", "Int32", "Float64", "string", "datetime64[ns, UTC]", "timedelta64[ns]",
        "string", "Int32"]
    assert frame.index.tolist() == [-1, 1, 3]
    assert frame["i"].tolist() == [pd.NA, 7, -5]
    assert frame["s"].tolist() == ["no key", pd.NA, "x"]
    assert frame["f"].tolist() == [pd.NA, pd.NA, ""]
    assert frame["d"].isna().tolist() == [True, True, False]
    assert frame["t"].isna().tolist() == [True, True, False]
    assert frame["b"].tolist() == [pd.NA, pd.NA, True]
    assert frame.columns.tolist() == ["b", "i", "d", "s", "t", "u", "f", "n"]


def test_round_trip() -> None:
    c = container(*ALL)
    entries = [(0, 3, "false"), (1, 3, "-2147483648"), (2, 3, "-0"), (3, 3, ""),
               (4, 3, "1677-09-21T00:12:43.1452242Z"), (5, 3, "00:00:00.0000001"),
               (6, 3, " blank "), (7, 3, "-1"), (2, 5, "1e+100"),
               (4, 5, "2262-04-11T23:47:16.8547758Z"),
               (2, -1, "nan"), (2, 9, "-inf"), (6, 9, "\u00e9\U0001f600")]
    values, mapping = mapping_of(entries)
    back = krstv.from_dataframe(krstv.to_dataframe(c, values, mapping), c)
    assert cells(*back) == cells(values, mapping)
    # values are added row by row, column by column
    assert sorted(back[1], key=lambda e: e[2])[:3] == [(2, -1, 0), (0, 3, 1), (1, 3, 2)]
    # a NaN value is no missing cell
    frame = krstv.to_dataframe(c, *mapping_of([(2, 1, "nan")]))
    assert str(frame.dtypes["d"]) == "Float64" and not frame["d"].isna().any()


def test_the_guide_s_values_document() -> None:
    c = krstv.load_definitions(GUIDE / "station.json")
    values, mapping = krstv.load_values(GUIDE / "station-values.json", c)
    frame = krstv.to_dataframe(c, values, mapping)
    assert frame.columns.tolist() == ["Wind speed", "Beacon", "Sky", "Last reading", "Log"]
    assert frame["Wind speed"].tolist() == [pd.NA, 12.4, 17.0]
    assert cells(*krstv.from_dataframe(frame, c)) == cells(values, mapping)


def test_a_name_used_twice() -> None:
    c = container(("x", VT.INT), ("y", VT.INT), ("x", VT.DOUBLE))
    values, mapping = mapping_of([(0, 1, "1"), (1, 1, "2"), (2, 1, "3.5")])
    frame = krstv.to_dataframe(c, values, mapping)
    assert frame.columns.tolist() == ["x [0]", "y", "x [2]"]
    assert cells(*krstv.from_dataframe(frame, c)) == cells(values, mapping)
    with pytest.raises(krstv.ValueCheckError) as e:
        krstv.from_dataframe(pd.DataFrame({"x": [1]}), c)
    assert "x [0]" in str(e.value)
    # a variable named as another's column keeps its own column
    c.add(krstv.create_user_defined_variable(krstv.Properties("x [0]", "", 1, VT.INT)))
    mapping.add(3, 1, values.add("4"))
    frame = krstv.to_dataframe(c, values, mapping)
    assert frame.columns.tolist() == ["x [0]", "y", "x [2]", "x [0] [3]"]


def test_entries_a_frame_cannot_hold() -> None:
    c = container(("i", VT.INT), ("t", VT.TIME), ("s", VT.STRING))
    values, mapping = mapping_of([(0, 1, "4x"), (0, 2, ""), (1, 1, "9999-01-01T00:00:00Z"),
                                  (7, 1, "1"), (2, 1, "fine")])
    mapping.add(2, 2, 99)  # no such value
    with pytest.raises(krstv.ValueCheckError) as e:
        krstv.to_dataframe(c, values, mapping)
    got = sorted((p.key, p.handle, p.text, p.result) for p in e.value.problems)
    assert got == [(1, 0, "4x", R.UNREADABLE), (1, 1, "9999-01-01T00:00:00Z", None),
                   (1, 7, None, R.NO_VARIABLE), (2, 0, "", None), (2, 2, None, None)]
    assert isinstance(e.value, ValueError)


def test_empty_values_as_missing() -> None:
    c = container(("i", VT.INT_OR_NONE), ("s", VT.STRING_FREE))
    values, mapping = mapping_of([(0, 1, ""), (0, 2, "3"), (1, 1, "")])
    frame = krstv.to_dataframe(c, values, mapping, empty_as_missing=True)
    assert frame["i"].tolist() == [pd.NA, 3]
    assert frame["s"].tolist() == ["", pd.NA]
    assert cells(*krstv.from_dataframe(frame, c)) == [(0, 2, "3"), (1, 1, "")]


def test_refused_cells_are_reported_all_at_once() -> None:
    c = container(("d", VT.DOUBLE), ("i", VT.INT), ("s", VT.STRING))
    c[2].predefined_strings = ["a", "b"]
    c[2].other_values_allowed = False
    frame = pd.DataFrame({"d": ["1.5", "x", None], "i": pd.array([1, None, 2**31], dtype="Int64"),
                          "s": ["a", "c", "b"], "zz": [1, 2, 3]}, index=[5, 6, 7])
    with pytest.raises(krstv.ValueCheckError) as e:
        krstv.from_dataframe(frame, c)
    got = [(p.key, p.variable, p.text, p.result) for p in e.value.problems]
    assert got == [(6, "d", "x", R.UNREADABLE), (7, "i", "2147483648", R.UNREADABLE),
                   (6, "s", "c", R.NOT_ALLOWED), (None, "zz", None, R.NO_VARIABLE)]
    # the same frame without its faults
    good = pd.DataFrame({"d": ["1.5", None, None], "i": pd.array([1, None, 2], dtype="Int64"),
                         "s": ["a", None, "b"]}, index=[5, 6, 7])
    values, mapping = krstv.from_dataframe(good, c)
    assert cells(values, mapping) == [(0, 5, "1.5"), (1, 5, "1"), (1, 7, "2"), (2, 5, "a"),
                                      (2, 7, "b")]


@pytest.mark.parametrize("column,vt,texts", [
    (pd.Series([True, False]), VT.BOOL, ["true", "false"]),
    (pd.Series([1.0, np.nan]), VT.DOUBLE, ["1", None]),
    (pd.Series(pd.to_datetime(["2000-01-01T00:00:00.0000001", None])), VT.TIME,
     ["2000-01-01T00:00:00.0000001Z", None]),
    (pd.Series(pd.to_datetime(["2000-01-01T01:00:00+01:00"], utc=True)), VT.TIME,
     ["2000-01-01T00:00:00Z"]),
    (pd.Series(pd.to_timedelta(["1 days 00:00:01", None])), VT.DURATION, ["1.00:00:01", None]),
    (pd.Series(["17", "x"], dtype="string"), VT.INT_OR_NONE, ["17", None]),
    # Timestamps and Timedeltas in an object column, by their nanoseconds
    (pd.Series([pd.Timestamp("2000-01-01T00:00:00.0000001Z"), None], dtype=object), VT.TIME,
     ["2000-01-01T00:00:00.0000001Z", None]),
    (pd.Series([pd.Timedelta(300, "ns"), pd.Timedelta(1, "ns")], dtype=object), VT.DURATION,
     ["00:00:00.0000003", None]),
])
def test_cells_of_each_kind(column: pd.Series, vt: VT, texts: list) -> None:
    c = container(("v", vt))
    frame = pd.DataFrame({"v": column})
    want = [(0, i, t) for i, t in enumerate(texts) if t is not None]
    if "x" in column.tolist() or pd.Timedelta(1, "ns") in column.tolist():
        with pytest.raises(krstv.ValueCheckError):
            krstv.from_dataframe(frame, c)
        frame = frame.iloc[:1]
    assert cells(*krstv.from_dataframe(frame, c)) == want


@pytest.mark.parametrize("frame,match", [
    (pd.DataFrame({"v": [1, 2]}, index=[1, 1]), "twice"),
    (pd.DataFrame({"v": [1]}, index=[2**31]), "32-bit"),
    (pd.DataFrame({"v": [1]}, index=["a"]), "32-bit"),
    (pd.DataFrame({"v": [1.5]}), "float"),
    (pd.DataFrame({"v": pd.to_timedelta(["00:00:00.00000001"])}), "100 ns"),
    (pd.DataFrame({0: [1]}), "a str"),
])
def test_bad_frames(frame: pd.DataFrame, match: str) -> None:
    c = container(("v", VT.INT), ("t", VT.DURATION))
    frame = frame.rename(columns={"v": "v"})
    if "100 ns" in match:
        frame.columns = ["t"]
    with pytest.raises(krstv.ValueCheckError, match=match):
        krstv.from_dataframe(frame, c)


def test_not_a_frame() -> None:
    with pytest.raises(TypeError, match="DataFrame"):
        krstv.from_dataframe({"v": [1]}, container())  # type: ignore[arg-type]


USAGE = '''
    import numpy as np
    import numpy.typing as npt
    import pandas as pd  # type: ignore[import]
    import krstv
    from krstv import CheckedArray, ValueCheckError, ValueCheckProblem

    def use(c: krstv.StorageVariableContainer, v: krstv.StorageVariable,
            texts: npt.NDArray[np.str_]) -> int:
        got: CheckedArray = krstv.check_array(v, texts, display=True)
        results: npt.NDArray[np.int8] = got.results
        also = krstv.check_array(None, ["1", "2"]).values
        shown: list[str] = [] if got.display is None else list(got.display)
        values, mapping = krstv.load_values("{}", c)
        frame: pd.DataFrame = krstv.to_dataframe(c, values, mapping, empty_as_missing=True)
        try:
            back: tuple[krstv.ValueContainer, krstv.KeyMapping] = krstv.from_dataframe(frame, c)
        except ValueCheckError as e:
            problems: list[ValueCheckProblem] = e.problems
            first: krstv.CheckResult | None = problems[0].result
            return len(problems) + (0 if first is None else int(first))
        return int(results.sum()) + len(also) + len(shown) + len(back[0])
'''


def test_stubs_pass_mypy_strict(tmp_path: pathlib.Path) -> None:
    import os
    import subprocess
    import sys
    import textwrap

    pytest.importorskip("mypy")
    package = pathlib.Path(krstv.__file__).resolve().parent
    usage = tmp_path / "usage.py"
    usage.write_text(textwrap.dedent(USAGE), encoding="utf-8")
    env = {**os.environ, "MYPYPATH": str(package.parent)}
    got = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir=/dev/null",
         str(package / "_frames.pyi"), str(usage)],
        capture_output=True, text=True, env=env, check=False, timeout=300)
    assert got.returncode == 0, got.stdout + got.stderr
