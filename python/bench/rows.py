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

    print("| operation (per text) | krstv | alternative | alternative's | alternative/krstv "
          "| goal | met |")
    print("|---|---:|---|---:|---:|---|---|")
    for label, ours, alternative, theirs, goal, ok in rows:
        print(f"| {label} | {ours:.0f} ns | {alternative} | {theirs:.0f} ns | "
              f"{theirs / ours:.2f}× | {goal} | {'yes' if ok else '**no**'} |")


if __name__ == "__main__":
    main(sys.argv[1])
