"""Medians of the benchmark's rounds: one JSON line per round in each file, given with a label.

    medians.py LABEL FILE [LABEL FILE]...

Files whose labels differ only after ", scale " are the same walk at other scales: their medians
are then also given as ratios to the first scale's.
"""
import json
import statistics
import sys

medians = {}
for label, path in zip(sys.argv[1::2], sys.argv[2::2]):
    rows = [json.loads(line) for line in open(path) if line.startswith("{")]
    print(f"{label}: {len(rows)} rounds")
    if not rows:
        continue
    medians[label] = {}
    for key in rows[0]:
        values = [r[key] for r in rows if key in r and r[key] >= 0]
        if values:
            shown = ", ".join(f"{v:g}" for v in values)
            medians[label][key] = statistics.median(values)
            print(f"  {key}: median {medians[label][key]:.3f} of {len(values)} ({shown})")

firsts = {}
for label, median in medians.items():
    walk, _, scale = label.partition(", scale ")
    if not scale:
        continue
    if walk not in firsts:
        firsts[walk] = (scale, median)
        continue
    first_scale, first = firsts[walk]
    print(f"{walk}, scale {scale} against scale {first_scale}:")
    for key, value in median.items():
        if key != "scale" and first.get(key, 0) > 0:
            print(f"  {key}: {value:.3f} against {first[key]:.3f}, {value / first[key]:.2f}x")
