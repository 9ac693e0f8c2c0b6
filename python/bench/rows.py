"""Rows for docs/bench.md from the JSON that pytest-benchmark wrote (--benchmark-json)."""

import json
import sys


def main(path: str) -> None:
    runs = {b["name"]: b for b in json.load(open(path, encoding="utf-8"))["benchmarks"]}

    def per_text(name: str) -> float:
        b = runs[name]
        return b["stats"]["median"] / b["extra_info"]["texts"] * 1e9

    plain = per_text("test_plain_python")
    one = per_text("test_krstv_one_at_a_time")
    bulk = per_text("test_krstv_bulk")
    print("| operation (per text) | krstv | plain Python | plain/krstv | goal | met |")
    print("|---|---:|---:|---:|---|---|")
    for label, ours, goal, ok in [
        ("check_text + format, one text at a time", one, "no slower than plain Python",
         one <= plain),
        ("check_texts, 1000 texts in one call", bulk, "≥ 5× faster than plain Python",
         plain / bulk >= 5),
    ]:
        print(f"| {label} | {ours:.0f} ns | {plain:.0f} ns | {plain / ours:.2f}× | {goal} | "
              f"{'yes' if ok else '**no**'} |")


if __name__ == "__main__":
    main(sys.argv[1])
