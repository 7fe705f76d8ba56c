#!/bin/sh
# A child's walk through the windows on the real engine under Xvfb, ROUNDS times (default 5), each
# in a fresh process, then the medians; and the movie benchmark's window of 8 looping movies.
#   bench/windows/run.sh [BUILD_DIR] [ROUNDS]
# Rows: start to the year menu's movies on screen; a confirming entry on a year tile to the
# discipline menu's; OK to the activity list's; a double-click on a row to the activity's; CPU of
# the process tree with the year menu at rest; PSS of the year menu; then bench/movies/run.sh.
set -eu
build=${1:-build}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bin/windows_bench"
[ -x "$bench" ] || { echo "build the windows_bench target first ($bench)" >&2; exit 1; }
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" walk 2>/dev/null | grep '^{' | tee -a "$out"
    i=$((i + 1))
done
python3 - "$out" <<'PY'
import json, statistics, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.startswith("{")]
if not rows:
    sys.exit("no rounds finished")
for key in rows[0]:
    values = [r[key] for r in rows if r[key] >= 0]
    print(f"{key}: median {statistics.median(values):.3f} of {len(values)} ({', '.join(f'{v:g}' for v in values)})")
PY
sh "$here/../movies/run.sh" "$build" anim "$rounds"
