"""Values by key as a table: a values document read against its definitions, made a pandas
frame (one row per key, one column per variable), and one variable drawn over the keys."""
import matplotlib

matplotlib.use("svg")  # no display: the picture is a file
import matplotlib.pyplot as plt

import krstv

variables = krstv.load_definitions("station.json")
values, mapping = krstv.load_values("station-hours.json", variables)
frame = krstv.to_dataframe(variables, values, mapping)
print(frame.dtypes.to_string())
print(frame.to_string())

# The keys are the hours of the day here; the value without a key is the row -1. An hour
# without a value is <NA>, a gap in the line.
speed = frame["Wind speed"].drop(index=-1)
print(f"mean {speed.mean():.2f} m/s over {speed.count()} hours, highest at {speed.idxmax()}")
plt.rcParams["svg.hashsalt"] = "krstv"  # the same file for the same frame
figure, axes = plt.subplots(figsize=(6, 3))
axes.plot(speed.index, speed.astype("float64"), marker="o")
axes.set_xlabel("key (hour)")
axes.set_ylabel("Wind speed (m/s)")
axes.grid(True, alpha=0.3)
figure.tight_layout()
figure.savefig("wind-speed.svg", metadata={"Date": None})

# Back from the frame: every cell checked by its column's variable, the same values by key.
values2, mapping2 = krstv.from_dataframe(frame, variables)
same = sorted((h, k, values[v]) for h, k, v in mapping) == sorted(
    (h, k, values2[v]) for h, k, v in mapping2)
print(f"from_dataframe: {len(mapping2)} values, the same: {same}")
