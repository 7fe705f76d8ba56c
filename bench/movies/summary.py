"""Medians of the movie benchmark rounds and the ratios of 8 movies against one; with rounds at
more than one scale, each scale's medians and their ratios to the first scale's."""
import json
import statistics
import sys

rows = [json.loads(line) for line in open(sys.argv[1]) if line.startswith("{")]
kind = rows[0]["kind"]
scales = list(dict.fromkeys(r.get("scale", 1.0) for r in rows))
medians = {}
for scale in scales:
    if len(scales) > 1:
        print(f"== scale {scale:g}")
    median = {}
    for n in (1, 8):
        mine = [r for r in rows if r["movies"] == n and r.get("scale", 1.0) == scale]
        keys = [k for k in mine[0] if k not in ("movies", "kind", "scale")]
        median[n] = {k: statistics.median(r[k] for r in mine) for k in keys}
        print(f"{n} movie(s), medians of {len(mine)}: " + ", ".join(f"{k} {v:.3f}" for k, v in median[n].items()))
    medians[scale] = median
    on = median[8]["on_screen_s"] / median[1]["on_screen_s"]
    pss = median[8]["pss_mib"] / median[1]["pss_mib"]
    print(f"on screen 8/1: {on:.2f}x (target <= 1.3x)")
    print(f"PSS 8/1: {pss:.2f}x (target <= 1.25x)")
    if kind == "still":
        print(f"CPU, 8 still movies at rest: {median[8]['cpu_looping_cores']:.3f} cores (target <= 0.05)")
    else:
        print(f"CPU, 8 looping: {median[8]['cpu_looping_cores']:.2f} cores (target <= 0.25)")
    print(f"CPU, 8 hidden: {median[8]['cpu_hidden_cores']:.3f} cores (target ~0)")

# Each scale against the first, from rounds taken side by side.
first = scales[0]
for scale in scales[1:]:
    print(f"== scale {scale:g} against scale {first:g}")
    for n in (1, 8):
        ratios = ", ".join(
            f"{k} {medians[scale][n][k] / medians[first][n][k]:.2f}x"
            for k in medians[first][n]
            if medians[first][n][k] > 0
        )
        print(f"{n} movie(s): {ratios}")
