"""Values into numpy arrays and pandas frames, per text at 10**6 texts: check_array of double
texts beside numpy's astype, pandas.to_numeric and check_texts; of ISO-8601 time texts beside
pandas.to_datetime; to_dataframe of 10**5 keys x 10 variables beside the frame a user builds
from Python lists; and the peak memory of check_array on 10**6 doubles (tracemalloc, which
numpy reports its arrays to). rows.py turns the medians into times per text. Run by
`make bench`, not by `make test`."""

import random
import tracemalloc

import numpy as np
import pandas as pd

import krstv

N = 1_000_000
KEYS, VARIABLES = 100_000, 10


def double_texts(n: int) -> "np.ndarray":
    """Doubles of mixed lengths, signs and exponents, all of them numbers (so that astype and
    to_numeric take them as they are); fixed seed."""
    rng = random.Random(18)
    texts = []
    for _ in range(n):
        x = rng.uniform(-40.0, 125.0)
        texts.append(rng.choice([f"{x:.1f}", f"{x:.3f}", repr(x), f"{x:.2e}"]))
    return np.array(texts)


def time_texts(n: int) -> "np.ndarray":
    """Times of 2020 to 2023 in whole seconds and with fractions, in UTC ("Z")."""
    rng = np.random.default_rng(18)
    span = 4 * 365 * 86400 * 1000
    seconds = np.datetime64("2020-01-01T00:00:00", "ms") + rng.integers(0, span, n).astype("m8[ms]")
    texts = np.datetime_as_string(seconds, unit="ms")
    texts[::2] = np.datetime_as_string(seconds[::2], unit="s")
    return np.char.add(texts, "Z")


DOUBLES = double_texts(N)
TIMES = time_texts(N)
DOUBLE = krstv.create_user_defined_variable(
    krstv.Properties("Temperature", "", 1, krstv.ValueType.DOUBLE))
TIME = krstv.create_user_defined_variable(krstv.Properties("Last reading", "", 1,
                                                           krstv.ValueType.TIME))


def texts_info(benchmark, n: int = N) -> None:
    benchmark.extra_info["texts"] = n


def test_check_array_doubles(benchmark) -> None:
    texts_info(benchmark)
    got = benchmark(krstv.check_array, DOUBLE, DOUBLES)
    assert (got.results == 0).all()


def test_numpy_astype_doubles(benchmark) -> None:
    texts_info(benchmark)
    benchmark(lambda: np.asarray(DOUBLES).astype(np.float64))


def test_pandas_to_numeric_doubles(benchmark) -> None:
    texts_info(benchmark)
    benchmark(pd.to_numeric, DOUBLES)


def test_check_texts_doubles(benchmark) -> None:
    texts_info(benchmark)
    texts = DOUBLES.tolist()
    benchmark(krstv.check_texts, DOUBLE, texts)


def test_check_array_times(benchmark) -> None:
    texts_info(benchmark)
    got = benchmark(krstv.check_array, TIME, TIMES)
    assert (got.results == 0).all()


def test_pandas_to_datetime_times(benchmark) -> None:
    texts_info(benchmark)
    benchmark(pd.to_datetime, TIMES, utc=True)


def mapping_of_keys() -> tuple:
    """10 variables of five types, a value for 10**5 keys each (a tenth of the cells empty)."""
    types = [krstv.ValueType.DOUBLE, krstv.ValueType.INT, krstv.ValueType.BOOL,
             krstv.ValueType.TIME, krstv.ValueType.STRING_FREE] * 2
    c = krstv.StorageVariableContainer()
    for i, vt in enumerate(types):
        c.add(krstv.create_user_defined_variable(krstv.Properties(f"v{i}", "", 1, vt)))
    text = {krstv.ValueType.DOUBLE: "21.5", krstv.ValueType.INT: "-7",
            krstv.ValueType.BOOL: "true", krstv.ValueType.TIME: "2026-12-22T16:30:00Z",
            krstv.ValueType.STRING_FREE: "gusts"}
    values, mapping = krstv.ValueContainer(), krstv.KeyMapping()
    for h, vt in enumerate(types):
        for key in range(KEYS):
            if (key + h) % 10:
                mapping.add(h, key, values.add(text[vt]))
    return c, values, mapping


FRAME_INPUT = None


def frame_input() -> tuple:
    global FRAME_INPUT
    if FRAME_INPUT is None:
        FRAME_INPUT = mapping_of_keys()
    return FRAME_INPUT


def by_hand(c, values, mapping) -> pd.DataFrame:
    """The frame as a user builds it without to_dataframe: each value read in Python, the
    columns as dicts by key, pandas does the rest."""
    columns: dict = {c[h].name: {} for h in c}
    names = {h: c[h].name for h in c}
    types = {h: c[h].value_type for h in c}
    for h, key, hv in mapping:
        columns[names[h]][key] = krstv.Value(types[h], values[hv]).to_python()
    frame = pd.DataFrame(columns).sort_index()
    frame.index.name = "key"
    return frame


def test_to_dataframe(benchmark) -> None:
    args = frame_input()
    benchmark.extra_info["texts"] = KEYS * VARIABLES
    frame = benchmark(krstv.to_dataframe, *args)
    assert frame.shape == (KEYS, VARIABLES)


def test_frame_by_hand(benchmark) -> None:
    args = frame_input()
    benchmark.extra_info["texts"] = KEYS * VARIABLES
    frame = benchmark.pedantic(by_hand, args, rounds=3)
    assert frame.shape == (KEYS, VARIABLES)


def test_check_array_peak_memory(benchmark) -> None:
    """Peak memory of one check_array of 10**6 doubles over the input and output arrays."""
    texts_info(benchmark)
    tracemalloc.start()
    tracemalloc.reset_peak()
    before = tracemalloc.get_traced_memory()[0]
    got = krstv.check_array(DOUBLE, DOUBLES)
    peak = tracemalloc.get_traced_memory()[1] - before
    tracemalloc.stop()
    outputs = got.results.nbytes + got.values.nbytes
    benchmark.extra_info.update(input=DOUBLES.nbytes, outputs=outputs, peak=peak)
    benchmark(lambda: None)
    assert DOUBLES.nbytes + peak <= 1.5 * (DOUBLES.nbytes + outputs)
