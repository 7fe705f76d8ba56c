#!/bin/sh
# A child's walk through the windows on the real engine under Xvfb, ROUNDS times (default 5), each
# in a fresh process, on all the machine's cores and on one (taskset -c 0, as on an old lab
# computer), the two alternating; then the medians of each, and the movie benchmark's window of 8
# looping movies.
#   bench/windows/run.sh [BUILD_DIR] [ROUNDS]
# Rows: the process's start to the year menu's movies on screen; a confirming entry on a year tile
# to the discipline menu's; OK to the activity list's; a double-click on a row to the activity's;
# CPU of the process tree with the year menu at rest; the PSS of the process tree with each
# window's movies on screen; then bench/movies/run.sh.
# SCREEN=WxH (1280x1024 by default) is the virtual screen's size; ESCALA the windows' scale: fit
# (as the launcher chooses it), or a number as --escala takes it (1 by default: the pixel sizes).
# ESCALA may name several scales ("1 fit"): each round then walks at each of them in turn, and
# the medians of each scale are set beside the first scale's.
set -eu
build=${1:-build}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bin/windows_bench"
[ -x "$bench" ] || { echo "build the windows_bench target first ($bench)" >&2; exit 1; }
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
screen=${SCREEN:-1280x1024}
scales=${ESCALA:-1}
echo "screen $screen, scale $scales"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    for scale in $scales; do
        export LANCADOR_BENCH_ESCALA="$scale"
        xvfb-run -a -s "-screen 0 ${screen}x24" "$bench" walk 2>/dev/null | grep '^{' |
            tee -a "$out/all-$scale" || true
        xvfb-run -a -s "-screen 0 ${screen}x24" taskset -c 0 "$bench" walk 2>/dev/null | grep '^{' |
            tee -a "$out/one-$scale" || true
    done
    i=$((i + 1))
done
set --
for scale in $scales; do
    set -- "$@" "all cores ($(nproc)), scale $scale" "$out/all-$scale" "one core (taskset -c 0), scale $scale" \
        "$out/one-$scale"
done
python3 "$here/medians.py" "$@"
ESCALA="$scales" sh "$here/../movies/run.sh" "$build" anim "$rounds"
