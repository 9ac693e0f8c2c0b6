"""Rows for docs/bench.md from the JSON that pytest-benchmark wrote (--benchmark-json)."""

import json
import sys


def main(path: str) -> None:
    runs = {b["name"]: b for b in json.load(open(path, encoding="utf-8"))["benchmarks"]}

    def per_text(name: str) -> float:
        b = runs[name]
        return b["stats"]["median"] / b["extra_info"]["texts"] * 1e9

    def sizes(prefix: str) -> list[int]:
        return sorted(int(name[len(prefix) + 1:-1]) for name in runs
                      if name.startswith(prefix + "["))

    rows = []
    for n in sizes("test_krstv_bulk"):
        ours, plain = per_text(f"test_krstv_bulk[{n}]"), per_text(f"test_plain_python[{n}]")
        # The goals: 2x plain Python at 10**3 texts, 2.5x at 10**5, faster at the others.
        factor = {1000: 2, 100_000: 2.5}.get(n, 1)
        rows.append((f"check_texts, {n:,} texts in one call", ours, "plain Python", plain,
                     f"≥ {factor}× faster than plain Python" if factor > 1
                     else "faster than plain Python",
                     plain / ours >= factor if factor > 1 else ours < plain))
    one = per_text("test_krstv_one_at_a_time")
    bulk = per_text("test_krstv_bulk[1000]")
    plain = per_text("test_plain_python[1000]")
    pydantic = per_text("test_pydantic")
    rows.insert(0, ("check_text + format, one text at a time", one, "plain Python", plain,
                    "no slower than plain Python", one <= plain))
    rows.append(("check_text + format, one text at a time", one, "pydantic model", pydantic,
                 "≥ 5× faster than pydantic", pydantic / one >= 5))
    rows.append(("check_texts, 1,000 texts in one call", bulk, "pydantic model", pydantic,
                 "≥ 5× faster than pydantic", pydantic / bulk >= 5))

    # A definitions document, per definition.
    def per_definition(name: str) -> float:
        b = runs[name]
        return b["stats"]["median"] / b["extra_info"]["definitions"] * 1e9

    if "test_load_definitions" in runs:
        ours = per_definition("test_load_definitions")
        theirs = per_definition("test_json_loads_and_a_loop")
        n = runs["test_load_definitions"]["extra_info"]["definitions"]
        rows.append((f"load_definitions of {n:,} definitions (per definition)", ours,
                     "json.loads and a loop of the package's calls", theirs,
                     "≥ 5× faster than json.loads and a loop", theirs / ours >= 5))

    # Values into numpy arrays and pandas frames (test_bench_arrays.py), per text or cell.
    if "test_check_array_doubles" in runs:
        ours = per_text("test_check_array_doubles")
        for alternative, name, factor in [
                ("numpy astype(float64)", "test_numpy_astype_doubles", 1),
                ("pandas.to_numeric", "test_pandas_to_numeric_doubles", 1),
                ("check_texts", "test_check_texts_doubles", 3)]:
            theirs = per_text(name)
            rows.append(("check_array of 1,000,000 double texts", ours, alternative, theirs,
                         f"≥ {factor}× {alternative}", theirs / ours >= factor))
        ours, theirs = per_text("test_check_array_times"), per_text("test_pandas_to_datetime_times")
        rows.append(("check_array of 1,000,000 ISO-8601 time texts", ours,
                     "pandas.to_datetime(utc=True)", theirs, "≥ 2× pandas.to_datetime",
                     theirs / ours >= 2))
        ours, theirs = per_text("test_to_dataframe"), per_text("test_frame_by_hand")
        rows.append(("to_dataframe, 100,000 keys × 10 variables (per cell)", ours,
                     "the frame from Python lists", theirs, "≥ 5× the frame from lists",
                     theirs / ours >= 5))

    print("| operation (per text) | krstv | alternative | alternative's | alternative/krstv "
          "| goal | met |")
    print("|---|---:|---|---:|---:|---|---|")
    for label, ours, alternative, theirs, goal, ok in rows:
        print(f"| {label} | {ours:.0f} ns | {alternative} | {theirs:.0f} ns | "
              f"{theirs / ours:.2f}× | {goal} | {'yes' if ok else '**no**'} |")
    if "test_check_array_peak_memory" in runs:
        info = runs["test_check_array_peak_memory"]["extra_info"]
        ratio = (info["input"] + info["peak"]) / (info["input"] + info["outputs"])
        print()
        print("Peak memory of check_array on 1,000,000 doubles: "
              f"input {info['input'] / 1e6:.1f} MB, "
              f"outputs {info['outputs'] / 1e6:.1f} MB, allocated at the peak of the call "
              f"{info['peak'] / 1e6:.1f} MB: {ratio:.2f}× the arrays (goal ≤ 1.5×, "
              f"{'met' if ratio <= 1.5 else '**not met**'})")

if __name__ == "__main__":
    main(sys.argv[1])
