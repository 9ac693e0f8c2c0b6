"""Checks the numpy and pandas functions of an installed krstv: with numpy and pandas there
(check_array, to_dataframe and from_dataframe on a small document), or, with --absent, that
krstv imports without them and says which package a function needs. --block hides numpy and
pandas from an interpreter that has them (Debian's), as an installation without them would."""

import sys


class Block:
    def find_spec(self, name: str, path: object = None, target: object = None) -> None:
        if name.split(".")[0] in ("numpy", "pandas"):
            raise ImportError(f"No module named {name!r}")


def absent() -> list[str]:
    import krstv

    failures = []
    if "numpy" in sys.modules or "pandas" in sys.modules:
        failures.append("import krstv imported numpy or pandas")
    try:
        krstv.check_array(None, ["1"])
        failures.append("check_array ran without numpy")
    except ImportError as e:
        if e.name != "numpy" or "numpy" not in str(e):
            failures.append(f"check_array without numpy: {e!r}")
    return failures


def present() -> list[str]:
    import numpy as np
    import pandas as pd

    import krstv

    failures = []
    c = krstv.StorageVariableContainer()
    c.add(krstv.create_user_defined_variable(krstv.Properties("Speed", "", 1,
                                                              krstv.ValueType.DOUBLE)))
    c.add(krstv.create_user_defined_variable(krstv.Properties("Seen", "", 1,
                                                              krstv.ValueType.TIME)))
    got = krstv.check_array(c[0], np.array(["1.5", "x"]), display=True)
    shown = krstv.format(c[0], krstv.Value(krstv.ValueType.DOUBLE, "1.5"))
    if got.results.tolist() != [0, 1] or got.values[0] != 1.5 or got.display[0] != shown:
        failures.append(f"check_array: {got!r}")
    values, mapping = krstv.load_values(
        '{"format": "krstv-values", "version": 1, "values": ['
        '{"variable": "Speed", "value": "12.5", "key": 1},'
        '{"variable": "Seen", "value": "2026-12-22T16:30:00Z", "key": 2}]}', c)
    frame = krstv.to_dataframe(c, values, mapping)
    if (frame.index.tolist() != [1, 2] or str(frame.dtypes["Speed"]) != "Float64"
            or frame["Seen"].iloc[1] != pd.Timestamp("2026-12-22T16:30:00Z")):
        failures.append(f"to_dataframe:\n{frame}")
    v2, m2 = krstv.from_dataframe(frame, c)
    if sorted((h, k, v2[x]) for h, k, x in m2) != sorted((h, k, values[x]) for h, k, x in mapping):
        failures.append("from_dataframe does not give the values back")
    return failures


def main() -> int:
    if "--block" in sys.argv:
        sys.meta_path.insert(0, Block())
    failures = absent() if "--absent" in sys.argv else present()
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("numpy and pandas: " + ("absent, krstv imports" if "--absent" in sys.argv
                                      else "check_array, to_dataframe, from_dataframe work"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
