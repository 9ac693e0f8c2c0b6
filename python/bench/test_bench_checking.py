"""Checking and formatting incoming texts for a double with a range, from Python: krstv one
text at a time (check_text + format), krstv in bulk (check_texts), and plain Python doing the
same (float(), the bounds, an f-string with the unit). Each round handles the same N texts;
rows.py turns the medians into times per text. Run by `make bench`, not by `make test`."""

import random

import pytest

import krstv

N = 1000
LOW, HIGH, UNIT = -40.0, 125.0, "°C"


def make_texts() -> list[str]:
    """Doubles of mixed lengths, signs and exponents, a tenth outside the range, a twentieth
    not numbers at all; fixed seed."""
    rng = random.Random(18)
    texts = []
    for i in range(N):
        if i % 20 == 0:
            texts.append(rng.choice(["warm", "", "1,5", "n/a"]))
        elif i % 10 == 0:
            texts.append(repr(rng.uniform(126.0, 1e6)))
        else:
            x = rng.uniform(LOW, HIGH)
            texts.append(rng.choice([f"{x:.1f}", f"{x:.3f}", repr(x), f"{x:.2e}"]))
    return texts


TEXTS = make_texts()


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
            out.append((krstv.CheckResult.NOT_ALLOWED, None))
            continue
        try:
            x = float(text)
        except ValueError:
            out.append((krstv.CheckResult.UNREADABLE, None))
            continue
        if LOW <= x <= HIGH:
            out.append((krstv.CheckResult.ACCEPTED, f"{x:.1f} {UNIT}"))
        else:
            out.append((krstv.CheckResult.NOT_ALLOWED, None))
    return out


def one_at_a_time(var: krstv.StorageVariable, texts: list[str]) -> list[object]:
    out: list[object] = []
    check_text, fmt, accepted = krstv.check_text, krstv.format, krstv.CheckResult.ACCEPTED
    for text in texts:
        result, value = check_text(var, text)
        out.append((result, fmt(var, value) if result == accepted and value is not None else None))
    return out


def test_plain_python(benchmark) -> None:  # type: ignore[no-untyped-def]
    benchmark.extra_info["texts"] = N
    benchmark(plain, TEXTS)


def test_krstv_one_at_a_time(benchmark) -> None:  # type: ignore[no-untyped-def]
    var = make_variable()
    benchmark.extra_info["texts"] = N
    got = benchmark(one_at_a_time, var, TEXTS)
    # the same decisions and display texts as plain Python on these texts
    assert got == plain(TEXTS)


def test_krstv_bulk(benchmark) -> None:  # type: ignore[no-untyped-def]
    var = make_variable()
    benchmark.extra_info["texts"] = N
    got = benchmark(krstv.check_texts, var, TEXTS)
    assert [(r, shown) for r, _, shown in got] == plain(TEXTS)
