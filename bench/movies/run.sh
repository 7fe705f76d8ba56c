#!/bin/sh
# Benchmarks a window with 8 movies against a window with one, on the real engine under Xvfb.
#   bench/movies/run.sh [BUILD_DIR] [tile|anim|still] [ROUNDS]
# Each scenario runs in a fresh process, alternating, ROUNDS times (default 3); prints every
# round and the medians with the ratios against their targets. SCREEN and ESCALA as for
# bench/windows/run.sh; ESCALA may name several scales ("1 fit"): each round then runs every
# scenario at each of them in turn, and the summary sets each scale's medians beside the first's.
set -eu
build=${1:-build}
kind=${2:-tile}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bin/movies_bench"
[ -x "$bench" ] || { echo "build the movies_bench target first ($bench)" >&2; exit 1; }
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
screen=${SCREEN:-1280x1024}
scales=${ESCALA:-1}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    for scale in $scales; do
        for n in 1 8; do
            LANCADOR_BENCH_ESCALA=$scale xvfb-run -a -s "-screen 0 ${screen}x24" "$bench" "$n" "$kind" 2>/dev/null |
                grep '^{' | tee -a "$out"
        done
    done
    i=$((i + 1))
done
python3 "$here/summary.py" "$out"
