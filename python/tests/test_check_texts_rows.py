"""check_texts row by row for every value type, written out: the result, the canonical text and
the display text that one reading of each text gives, equal to check_text and format."""

from __future__ import annotations

import time
from typing import Iterator

import pytest

import krstv

VT = krstv.ValueType
A, U, N = krstv.CheckResult.ACCEPTED, krstv.CheckResult.UNREADABLE, krstv.CheckResult.NOT_ALLOWED


@pytest.fixture(autouse=True)
def utc(monkeypatch: pytest.MonkeyPatch) -> Iterator[None]:
    """Times are shown in the local zone: UTC here, whatever the machine's is."""
    monkeypatch.setenv("TZ", "UTC")
    time.tzset()
    yield
    monkeypatch.undo()
    time.tzset()


def labelled_bool() -> krstv.Properties:
    p = krstv.Properties("b", "", 1, VT.BOOL)
    p.predefined_strings = ["off", "on"]
    return p


def closed_string() -> krstv.Properties:
    p = krstv.Properties("s", "", 1, VT.STRING, other_values_allowed=False)
    p.predefined_strings = ["Auto", "Manual"]
    return p


CASES = [
    (labelled_bool(), [("1", A, "true", "on"), ("0", A, "false", "off"), ("true", A, "true", "on"),
                       ("x", U, None, None), ("", A, "", "")]),
    (krstv.Properties("i", "", 1, VT.INT),
     [("42", A, "42", "42"), ("+7", A, "7", "7"), ("007", A, "7", "7"), ("x", U, None, None),
      ("2147483648", U, None, None)]),
    (krstv.Properties("d", "", 1, VT.DOUBLE, unit="°C", precision=1),
     [("21.45", A, "21.45", "21.4 °C"), ("1e2", A, "100", "100.0 °C"), ("nan", A, "nan", "nan °C"),
      ("x", U, None, None), ("", N, "", None)]),
    (krstv.Properties("t", "", 1, VT.TIME, mask="yyyy-MM-dd HH:mm"),
     [("2024-02-29T13:05:00", A, "2024-02-29T13:05:00Z", "2024-02-29 13:05"), ("x", U, None, None)]),
    (krstv.Properties("u", "", 1, VT.DURATION, mask="H:mm"),
     [("01:30:00", A, "01:30:00", "1:30"), ("x", U, None, None)]),
    (closed_string(), [("Auto", A, "Auto", "Auto"), ("auto", N, "auto", None)]),
    (krstv.Properties("f", "", 1, VT.STRING_FREE), [("any \ud800", A, "any \ud800", "any \ud800"),
                                                     ("", A, "", "")]),
    (krstv.Properties("n", "", 1, VT.INT_OR_NONE), [("", A, "", ""), ("-1", A, "-1", "-1"),
                                                     ("5", A, "5", "5")]),
]


@pytest.mark.parametrize("properties,rows", CASES, ids=[p.value_type.name for p, _ in CASES])
def test_rows_of_every_value_type(properties: krstv.Properties,
                                  rows: list[tuple[str, krstv.CheckResult, object, object]]) -> None:
    var = krstv.UserDefinedVariable(properties)
    texts = [text for text, *_ in rows]
    got = krstv.check_texts(var, texts)
    assert [(text, *row) for text, row in zip(texts, got)] == rows
    one = []
    for text in texts:
        result, value = krstv.check_text(var, text)
        one.append((result, None if value is None else value.text,
                    krstv.format(var, value) if result == A and value is not None else None))
    assert got == one


def test_a_text_that_is_its_canonical_text_is_the_same_str() -> None:
    var = krstv.UserDefinedVariable(krstv.Properties("i", "", 1, VT.INT))
    texts = ["".join(["4", "2"]), "".join(["0", "07"])]  # made at run time: not interned
    rows = krstv.check_texts(var, texts)
    assert rows[0][1] is texts[0] and rows[1][1] == "7" and rows[1][1] is not texts[1]


def test_no_variable_gives_rows_of_none() -> None:
    assert krstv.check_texts(None, ["1", ""]) == [(krstv.CheckResult.NO_VARIABLE, None, None)] * 2
