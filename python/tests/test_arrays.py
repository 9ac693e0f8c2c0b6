"""check_array: many texts checked into numpy arrays, against check_text text by text."""

import _thread
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

import krstv
from conftest import temperature_properties
from krstv import CheckResult as R, ValueType as VT

NAT = np.datetime64("NaT")


def var(vt: VT, **kw: object) -> krstv.StorageVariable:
    p = krstv.Properties("v", "", 1, vt, **kw)  # type: ignore[arg-type]
    return krstv.create_user_defined_variable(p)


# value type, texts, results, values as written out
CASES = [
    (VT.BOOL, ["true", "0", "TRUE", "", "yes"], [0, 0, 0, 0, 1],
     np.array([True, False, True, False, False])),
    (VT.INT, ["-2147483648", "+7", "", "2147483648", "1.0"], [0, 0, 0, 1, 1],
     np.array([-2147483648, 7, 0, 0, 0], dtype=np.int32)),
    (VT.INT_OR_NONE, ["-1", "", "12", "x"], [0, 0, 0, 1],
     np.array([-1, -1, 12, 0], dtype=np.int32)),
    (VT.DOUBLE, ["0.1", "-0", "1e308", "1e309", "", "inf", "NaN"], [0, 0, 0, 1, 2, 0, 0],
     np.array([0.1, -0.0, 1e308, np.nan, np.nan, np.inf, np.nan])),
    (VT.TIME, ["2026-12-22T16:58:01.25Z", "1970-01-01 00:00:00+01:00", "", "2026-02-30T00:00:00",
               "2262-04-11T23:47:16.8547758Z", "1677-09-21T00:12:43.1452242Z"],
     [0, 0, 0, 1, 0, 0],
     np.array(["2026-12-22T16:58:01.25", "1969-12-31T23:00:00", "NaT", "NaT",
               "2262-04-11T23:47:16.8547758", "1677-09-21T00:12:43.1452242"],
              dtype="M8[ns]")),
    (VT.DURATION, ["01:30:00", "-2.03:04:05.5", "", "25:00", "0:00:00.0000001"], [0, 0, 0, 1, 0],
     np.array([5400 * 10**9, -(2 * 86400 + 3 * 3600 + 4 * 60 + 5) * 10**9 - 5 * 10**8,
               np.iinfo(np.int64).min, np.iinfo(np.int64).min, 100], dtype="m8[ns]")),
    (VT.STRING_FREE, ["a", " b ", "", "\u00e9"], [0, 0, 0, 0],
     np.array(["a", " b ", "", "\u00e9"], dtype=object)),
]


@pytest.mark.parametrize("vt,texts,results,values", CASES, ids=[c[0].name for c in CASES])
@pytest.mark.parametrize("make", [lambda t: np.array(t), lambda t: np.array(t, dtype=object),
                                  list, tuple, iter], ids=["U", "object", "list", "tuple", "iter"])
def test_values_by_type(vt, texts, results, values, make) -> None:
    got = krstv.check_array(var(vt), make(texts))
    assert got.results.dtype == np.int8
    assert got.results.tolist() == results
    assert got.values.dtype == values.dtype
    np.testing.assert_array_equal(got.values, values)
    # -0 stays -0, and NaT is NaT (not some number)
    if vt == VT.DOUBLE:
        assert np.signbit(got.values[1])
    assert got.display is None


def test_not_allowed_and_display() -> None:
    t = krstv.create_user_defined_variable(temperature_properties())
    got = krstv.check_array(t, np.array(["21.50", "125.0001", "warm", "-40"]), display=True)
    assert got.results.tolist() == [R.ACCEPTED, R.NOT_ALLOWED, R.UNREADABLE, R.ACCEPTED]
    np.testing.assert_array_equal(got.values, [21.5, np.nan, np.nan, -40.0])
    assert got.display is not None and got.display.dtype == object
    assert got.display.tolist() == ["21.5 °C", "", "", "-40.0 °C"]
    got = krstv.check_array(t, np.array(["125.0001", "21.5", "-1e3"]))
    assert got.results.tolist() == [R.NOT_ALLOWED, R.ACCEPTED, R.NOT_ALLOWED]
    np.testing.assert_array_equal(got.values, [np.nan, 21.5, np.nan])
    strings = var(VT.STRING, predefined_strings=["a", "b"], other_values_allowed=False)
    got = krstv.check_array(strings, ["a", "c"], display=True)
    assert got.results.tolist() == [R.ACCEPTED, R.NOT_ALLOWED]
    assert got.values.tolist() == ["a", ""]


def test_no_variable_and_empty() -> None:
    got = krstv.check_array(None, ["1", "x"])
    assert got.results.tolist() == [R.NO_VARIABLE] * 2
    assert got.values.tolist() == ["", ""]
    got = krstv.check_array(var(VT.DOUBLE), np.array([], dtype=str))
    assert got.results.shape == (0,) and got.values.dtype == np.float64


def texts_for(vt: VT) -> st.SearchStrategy[str]:
    edge = {
        VT.BOOL: st.sampled_from(["true", "False", "1", "0", "tRuE", " true", "2"]),
        VT.INT: st.one_of(st.integers(-2**32, 2**32).map(str),
                          st.sampled_from(["+0", "-0", "007", "1e3"])),
        VT.DOUBLE: st.one_of(st.floats().map(repr), st.floats().map(str),
                             st.sampled_from(["1e-400", "-1e309", ".5", "2.", "-nan", "Inf"])),
        VT.TIME: st.one_of(
            st.datetimes().map(lambda d: d.isoformat()),
            st.integers(-2**63, 2**63 - 1).map(lambda n: f"@{n}"),
            st.sampled_from(["9999-12-31T23:59:59.9999999Z", "0001-01-01T00:00:00Z",
                             "2262-04-11T23:47:16.8547759Z", "1677-09-21T00:12:43.1452241Z",
                             "2000-01-01T00:00:00-23:59"])),
        VT.DURATION: st.one_of(
            st.timedeltas().map(str), st.integers(-10**6, 10**6).map(lambda n: f"{n}:00:00"),
            st.sampled_from(["-10675199.02:48:05.4775808", "106751.23:47:16.8547758",
                             "106751.23:47:16.8547759", "-106751.23:47:16.8547758"])),
    }.get(vt, st.text(max_size=6))
    return st.one_of(edge, st.text(max_size=6))


def expected(v: krstv.StorageVariable, vt: VT, text: str) -> tuple[int, object]:
    """check_text's result and its value, converted by hand."""
    result, value = krstv.check_text(v, text)
    if result != R.ACCEPTED:
        return result, None
    assert value is not None
    if value.is_empty():
        return result, {VT.INT_OR_NONE: -1, VT.INT: 0, VT.BOOL: False}.get(vt, "empty")
    if vt in (VT.TIME, VT.DURATION):
        return result, value.ticks * 100
    return result, value.to_python()


@pytest.mark.parametrize("vt", [VT.BOOL, VT.INT, VT.INT_OR_NONE, VT.DOUBLE, VT.TIME,
                                VT.DURATION, VT.STRING, VT.STRING_FREE])
@settings(max_examples=60, deadline=None)
@given(data=st.data())
def test_same_as_check_text(vt: VT, data: st.DataObject) -> None:
    v = var(vt)
    texts = data.draw(st.lists(texts_for(vt), max_size=12))
    want = [expected(v, vt, t) for t in texts]
    span = 2**63 - 1
    if any(isinstance(w, int) and not isinstance(w, bool) and vt in (VT.TIME, VT.DURATION)
           and not -span <= w <= span for _, w in want):
        with pytest.raises(ValueError, match="outside"):
            krstv.check_array(v, texts)
        return
    got = krstv.check_array(v, np.array(texts, dtype=object), display=True)
    assert got.results.tolist() == [r for r, _ in want]
    for i, (result, w) in enumerate(want):
        x = got.values[i]
        if w is None:
            # the missing marker of the type
            if vt in (VT.TIME, VT.DURATION):
                assert np.isnat(x)
            elif vt == VT.DOUBLE:
                assert np.isnan(x)
            elif vt in (VT.STRING, VT.STRING_FREE):
                assert x == ""
            else:
                assert x == 0
        elif w == "empty":
            assert (np.isnat(x) if vt in (VT.TIME, VT.DURATION) else x == "")
        elif vt in (VT.TIME, VT.DURATION):
            assert int(x.astype(np.int64)) == w
        elif vt == VT.DOUBLE and np.isnan(w):
            assert np.isnan(x)
        else:
            assert x == w and type(x.item() if hasattr(x, "item") else x) is type(w)
        _, value = krstv.check_text(v, texts[i])
        shown = krstv.format(v, value) if result == R.ACCEPTED and value is not None else ""
        assert got.display[i] == shown


@pytest.mark.parametrize("text,kind", [
    ("2262-04-11T23:47:16.8547758Z", None),  # the highest that fits
    ("2262-04-11T23:47:16.8547759Z", "datetime64"),  # one tick past it
    ("1677-09-21T00:12:43.1452242Z", None),  # the lowest that fits
    ("1677-09-21T00:12:43.1452241Z", "datetime64"),
    ("9999-12-31T23:59:59Z", "datetime64"),
])
def test_times_outside_nanoseconds(text: str, kind: object) -> None:
    v = var(VT.TIME)
    if kind is None:
        assert krstv.check_array(v, [text]).values[0] == np.datetime64(text[:-1], "ns")
        return
    with pytest.raises(ValueError, match=r"texts\[1\]: .* datetime64\[ns\]"):
        krstv.check_array(v, ["2000-01-01T00:00:00Z", text])


@pytest.mark.parametrize("text,ok", [
    ("106751.23:47:16.8547758", True), ("106751.23:47:16.8547759", False),
    ("-106751.23:47:16.8547758", True), ("-106751.23:47:16.8547759", False)])
def test_durations_outside_nanoseconds(text: str, ok: bool) -> None:
    v = var(VT.DURATION)
    if ok:
        got = krstv.check_array(v, [text]).values[0].astype(np.int64)
        assert abs(int(got)) == 9223372036854775800
    else:
        with pytest.raises(ValueError, match=r"timedelta64\[ns\]"):
            krstv.check_array(v, [text])


def test_strided_readonly_and_padded_arrays() -> None:
    v = var(VT.INT)
    a = np.array(["1", "x", "22", "y", "333", "z", ""])
    a.setflags(write=False)
    got = krstv.check_array(v, a[::2])
    assert got.values.tolist() == [1, 22, 333, 0] and got.results.tolist() == [0, 0, 0, 0]
    assert krstv.check_array(v, a[::-3]).values.tolist() == [0, 0, 1]
    # stride 0, wide items padded with NULs, a big-endian array, a field of a record array
    assert krstv.check_array(v, np.broadcast_to(np.array(["5"], dtype="U9"), (3,))
                             ).values.tolist() == [5, 5, 5]
    assert krstv.check_array(v, np.array(["7", "8"], dtype=">U3")).values.tolist() == [7, 8]
    rec = np.array([(1, "41"), (2, "42")], dtype=[("n", "i1"), ("t", "U2")])
    assert krstv.check_array(v, rec["t"]).values.tolist() == [41, 42]
    # a NUL inside a text stays; trailing NULs are numpy's padding
    assert krstv.check_array(var(VT.STRING_FREE), np.array(["a\0b"])).values.tolist() == ["a\0b"]


@pytest.mark.parametrize("texts,error,match", [
    (np.array([b"1", b"2"]), TypeError, "dtype"),
    (np.array([["1"], ["2"]]), ValueError, "1-D"),
    (np.array("1"), ValueError, "1-D"),
    (np.array(["1", 2], dtype=object), TypeError, r"texts\[1\]: expected str, got int"),
    (["1", None], TypeError, r"texts\[1\]"),
    ([b"1"], TypeError, "bytes"),
    ("123", TypeError, "iterable of str"),
    (b"123", TypeError, "iterable of str"),
    (np.array([1.5]), TypeError, "dtype"),
])
def test_bad_texts(texts: object, error: type, match: str) -> None:
    with pytest.raises(error, match=match):
        krstv.check_array(var(VT.INT), texts)  # type: ignore[arg-type]


def test_variable_that_left_its_container() -> None:
    c = krstv.StorageVariableContainer()
    h = c.add(var(VT.INT))
    v = c[h]
    del c[h]
    with pytest.raises(ValueError):
        krstv.check_array(v, ["1"])


def test_the_check_runs_without_the_gil() -> None:
    # A thread counts while the check runs. With the GIL held throughout it could count only
    # in the switch interval before the call; released, it counts all along.
    v = var(VT.DOUBLE)
    texts = np.broadcast_to(np.array(["1.25"]), (3_000_000,))
    done = threading.Event()
    n = [0]

    def count() -> None:
        while not done.is_set():
            n[0] += 1

    before = sys.getswitchinterval()
    sys.setswitchinterval(0.05)
    t = threading.Thread(target=count)
    try:
        t.start()
        time.sleep(0.1)  # the counter alone for two intervals
        alone = n[0]
        got = krstv.check_array(v, texts)
        during = n[0] - alone
    finally:
        done.set()
        t.join()
        sys.setswitchinterval(before)
    assert got.values[-1] == 1.25
    assert during > 1.5 * alone


def test_ctrl_c_stops_a_long_check() -> None:
    # Ctrl-C while the check runs: the handler runs inside the engine's call (before it
    # returns or raises), not once it is done; nothing is returned.
    v = var(VT.DOUBLE)
    texts = np.broadcast_to(np.array(["1.25"]), (50_000_000,))
    events = []

    def profile(frame: object, event: str, arg: object) -> None:
        if event.startswith("c_") and getattr(arg, "__name__", "") == "_check_array":
            events.append(event)

    def handler(signum: int, frame: object) -> None:
        events.append("handler")
        raise KeyboardInterrupt

    got = None
    before = signal.signal(signal.SIGINT, handler)
    timer = threading.Timer(0.2, _thread.interrupt_main)
    try:
        with pytest.raises(KeyboardInterrupt):
            timer.start()
            sys.setprofile(profile)
            got = krstv.check_array(v, texts)
    finally:
        sys.setprofile(None)
        timer.join()
        signal.signal(signal.SIGINT, before)
    assert got is None
    assert events == ["c_call", "handler", "c_exception"]


def test_import_without_numpy_and_pandas() -> None:
    # An import blocker for numpy and pandas: krstv imports; the functions name what is missing.
    program = """
import sys
class Block:
    def find_spec(self, name, path=None, target=None):
        if name.split(".")[0] in ("numpy", "pandas"):
            raise ImportError("blocked: " + name)
sys.meta_path.insert(0, Block())
import krstv
assert "numpy" not in sys.modules and "pandas" not in sys.modules
assert krstv.check_text(None, "1")[0] == krstv.CheckResult.NO_VARIABLE
for call, missing in [(lambda: krstv.check_array(None, ["1"]), "numpy"),
                      (lambda: krstv.to_dataframe(krstv.StorageVariableContainer(),
                                                  krstv.ValueContainer(), krstv.KeyMapping()),
                       "numpy"),
                      (lambda: krstv.from_dataframe(None, krstv.StorageVariableContainer()),
                       "numpy")]:
    try:
        call()
    except ImportError as e:
        assert e.name == missing and "needs " + missing in str(e), e
    else:
        raise AssertionError("no ImportError")
print("ok")
"""
    out = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True)
    assert out.stdout == "ok\n", out.stderr
