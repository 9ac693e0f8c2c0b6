"""Draws the table of krstv_bench as a chart: python3 bench/chart.py BENCH_JSON OUT_SVG.

One group of bars per row of the table, times per operation on a log scale: ours, the raw
limit and the alternative, each where it was measured. The goal is a tick on ours' bar: the
longest time ours may take (limit x the allowed ratio, or alternative / the speed-up asked for,
the smaller where both are set). A row missing its goal shows ours' bar hatched.
"""

import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SERIES = (("ours", "ours", "#1f6fb4"), ("limit", "limit", "#9aa5b1"),
          ("alternative", "alternative", "#e69f00"))


def goal_time(row):
    """The longest time per operation that meets the row's goal, or None without a goal."""
    bounds = []
    if row.get("max_ratio") and row.get("limit"):
        bounds.append(row["limit"] * row["max_ratio"])
    if row.get("min_speedup") and row.get("alternative"):
        bounds.append(row["alternative"] / row["min_speedup"])
    return min(bounds) if bounds else None


def short(text, width=62):
    return text if len(text) <= width else text[: width - 1] + "…"


def main(argv):
    if len(argv) != 3:
        print("usage: chart.py BENCH_JSON OUT_SVG", file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        table = json.load(f)
    rows = table["rows"]
    # No date and a fixed hash salt: the same table draws the same file.
    plt.rcParams["svg.hashsalt"] = "krstv"
    height = 0.27
    fig, ax = plt.subplots(figsize=(11, 0.62 * len(rows) + 1.6))
    for k, (key, label, colour) in enumerate(SERIES):
        ys, xs, hatches = [], [], []
        for i, row in enumerate(rows):
            if row.get(key):
                ys.append(i + (k - 1) * height)
                xs.append(row[key])
                hatches.append("//" if key == "ours" and row.get("met") is False else "")
        bars = ax.barh(ys, xs, height=height, color=colour, label=label)
        for bar, hatch in zip(bars, hatches):
            bar.set_hatch(hatch)
    goals = [(i, goal_time(row)) for i, row in enumerate(rows)]
    goals = [(i, g) for i, g in goals if g]
    if goals:
        ax.scatter([g for _, g in goals], [i - height for i, _ in goals], marker="|", s=260,
                   color="#c0392b", linewidths=2, label="goal: ours at most", zorder=3)
    ax.set_xscale("log")
    ax.set_yticks(range(len(rows)))
    ax.set_yticklabels([short(r["operation"]) for r in rows], fontsize=7)
    ax.invert_yaxis()
    ax.set_xlabel("ns per operation (log scale)")
    ax.set_title(f"krstv_bench, {table['date']}: goals met {table['goals_met']} of "
                 f"{table['goals_met'] + table['goals_missed']}", fontsize=10)
    ax.grid(axis="x", which="both", alpha=0.25)
    ax.legend(loc="lower right", fontsize=8)
    fig.tight_layout()
    fig.savefig(argv[2], format="svg", metadata={"Date": None})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
