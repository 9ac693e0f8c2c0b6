"""Checking and formatting incoming texts for a double with a range, from Python: krstv one
text at a time (check_text + format), krstv in bulk (check_texts) at batch sizes from 10 to
10**6, plain Python doing the same (float(), the bounds, an f-string with the unit) and pydantic
(a model with a constrained float field, one model a text). Every round handles the same texts
with the collector on, as a program runs; rows.py turns the medians into times per text. Run by
`make bench`, not by `make test`."""

import random
from typing import Optional

import pydantic
import pytest

import krstv

SIZES = [10, 100, 1000, 10_000, 100_000, 1_000_000]
# The size of the rows of one text at a time and of pydantic.
N = 1000
LOW, HIGH, UNIT = -40.0, 125.0, "°C"
ACCEPTED, NOT_ALLOWED, UNREADABLE = (krstv.CheckResult.ACCEPTED, krstv.CheckResult.NOT_ALLOWED,
                                     krstv.CheckResult.UNREADABLE)


def make_texts(n: int) -> list[str]:
    """Doubles of mixed lengths, signs and exponents, a tenth outside the range, a twentieth
    not numbers at all; fixed seed, so every size starts with the texts of the smaller ones."""
    rng = random.Random(18)
    texts = []
    for i in range(n):
        if i % 20 == 0:
            texts.append(rng.choice(["warm", "", "1,5", "n/a"]))
        elif i % 10 == 0:
            texts.append(repr(rng.uniform(126.0, 1e6)))
        else:
            x = rng.uniform(LOW, HIGH)
            texts.append(rng.choice([f"{x:.1f}", f"{x:.3f}", repr(x), f"{x:.2e}"]))
    return texts


TEXTS = make_texts(max(SIZES))


def make_variable() -> krstv.StorageVariable:
    p = krstv.Properties("Temperature", "Water temperature", 1, krstv.ValueType.DOUBLE,
                         unit=UNIT, precision=1, other_values_allowed=False)
    p.predef_type = krstv.PredefType.RANGE
    p.range = (LOW, HIGH)
    return krstv.create_user_defined_variable(p)


def plain(texts: list[str]) -> list[object]:
    out: list[object] = []
    for text in texts:
        if not text:  # the empty text reads as a double but no double is allowed
            out.append((NOT_ALLOWED, None))
            continue
        try:
            x = float(text)
        except ValueError:
            out.append((UNREADABLE, None))
            continue
        if LOW <= x <= HIGH:
            out.append((ACCEPTED, f"{x:.1f} {UNIT}"))
        else:
            out.append((NOT_ALLOWED, None))
    return out


class Reading(pydantic.BaseModel):
    value: pydantic.confloat(ge=LOW, le=HIGH)  # type: ignore[valid-type]


def with_pydantic(texts: list[str]) -> list[object]:
    out: list[object] = []
    for text in texts:
        if not text:
            out.append((NOT_ALLOWED, None))
            continue
        try:
            reading = Reading(value=text)
        except pydantic.ValidationError as e:
            kind = e.errors()[0]["type"]
            out.append((NOT_ALLOWED if kind.startswith("value_error.number") else UNREADABLE,
                        None))
            continue
        out.append((ACCEPTED, f"{reading.value:.1f} {UNIT}"))
    return out


def one_at_a_time(var: krstv.StorageVariable, texts: list[str]) -> list[object]:
    out: list[object] = []
    check_text, fmt = krstv.check_text, krstv.format
    for text in texts:
        result, value = check_text(var, text)
        shown: Optional[str] = fmt(var, value) if result == ACCEPTED and value is not None else None
        out.append((result, shown))
    return out


@pytest.mark.parametrize("n", SIZES)
def test_plain_python(benchmark, n: int) -> None:  # type: ignore[no-untyped-def]
    texts = TEXTS[:n]
    benchmark.extra_info["texts"] = n
    benchmark(plain, texts)


@pytest.mark.parametrize("n", SIZES)
def test_krstv_bulk(benchmark, n: int) -> None:  # type: ignore[no-untyped-def]
    var, texts = make_variable(), TEXTS[:n]
    benchmark.extra_info["texts"] = n
    got = benchmark(krstv.check_texts, var, texts)
    # the same decisions and display texts as plain Python on these texts
    assert [(r, shown) for r, _, shown in got] == plain(texts)


def test_krstv_one_at_a_time(benchmark) -> None:  # type: ignore[no-untyped-def]
    var, texts = make_variable(), TEXTS[:N]
    benchmark.extra_info["texts"] = N
    got = benchmark(one_at_a_time, var, texts)
    assert got == plain(texts)


def test_pydantic(benchmark) -> None:  # type: ignore[no-untyped-def]
    texts = TEXTS[:N]
    benchmark.extra_info["texts"] = N
    got = benchmark(with_pydantic, texts)
    assert got == plain(texts)
