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
set -eu
build=${1:-build}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bin/windows_bench"
[ -x "$bench" ] || { echo "build the windows_bench target first ($bench)" >&2; exit 1; }
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
screen=${SCREEN:-1280x1024}
export LANCADOR_BENCH_ESCALA="${ESCALA:-1}"
echo "screen $screen, scale $LANCADOR_BENCH_ESCALA"
all=$(mktemp)
one=$(mktemp)
trap 'rm -f "$all" "$one"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    xvfb-run -a -s "-screen 0 ${screen}x24" "$bench" walk 2>/dev/null | grep '^{' | tee -a "$all" || true
    xvfb-run -a -s "-screen 0 ${screen}x24" taskset -c 0 "$bench" walk 2>/dev/null | grep '^{' | tee -a "$one" || true
    i=$((i + 1))
done
python3 "$here/medians.py" "all cores ($(nproc))" "$all" "one core (taskset -c 0)" "$one"
sh "$here/../movies/run.sh" "$build" anim "$rounds"
