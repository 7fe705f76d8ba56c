"""Medians of the movie benchmark rounds and the ratios of 8 movies against one."""
import json
import statistics
import sys

rows = [json.loads(line) for line in open(sys.argv[1]) if line.startswith("{")]
median = {}
for n in (1, 8):
    mine = [r for r in rows if r["movies"] == n]
    median[n] = {k: statistics.median(r[k] for r in mine) for k in mine[0] if k not in ("movies", "kind")}
    print(f"{n} movie(s), medians of {len(mine)}: " + ", ".join(f"{k} {v:.3f}" for k, v in median[n].items()))
on = median[8]["on_screen_s"] / median[1]["on_screen_s"]
pss = median[8]["pss_mib"] / median[1]["pss_mib"]
print(f"on screen 8/1: {on:.2f}x (target <= 1.3x)")
print(f"PSS 8/1: {pss:.2f}x (target <= 1.25x)")
kind = rows[0]["kind"]
if kind == "still":
    print(f"CPU, 8 still movies at rest: {median[8]['cpu_looping_cores']:.3f} cores (target <= 0.05)")
else:
    print(f"CPU, 8 looping: {median[8]['cpu_looping_cores']:.2f} cores (target <= 0.25)")
print(f"CPU, 8 hidden: {median[8]['cpu_hidden_cores']:.3f} cores (target ~0)")
