#!/bin/sh
# Times lancador-check --play and samples the PSS of its whole process tree (the checker,
# lancador-play and every renderer) once a second.
#   bench/play/run.sh [BUILD_DIR] [sample|big] [MOVIES] [JOBS]
# sample: the sample collection (lancador-sample); big: the generated collection of MOVIES
# movies (2000 by default, about 1 GB). CLIQUES=0 plays them without clicking (--sem-cliques).
# Prints the checker's summary, the wall time, the time per movie played and the peak PSS of the
# tree.
set -eu
build=${1:-build}
kind=${2:-sample}
movies=${3:-2000}
jobs=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$build/bin/lancador-check" ] && [ -x "$build/bin/lancador-play" ] ||
    { echo "build lancador-check and lancador-play first" >&2; exit 1; }
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$kind" = big ]; then
    [ -x "$build/bin/play_collection" ] || { echo "build the play_collection target first" >&2; exit 1; }
    "$build/bin/play_collection" "$work/colecao" "$movies"
else
    "$build/bin/lancador-sample" "$work/colecao" >/dev/null
fi
set -- --play --report "$work/relatorio"
[ -n "$jobs" ] && set -- "$@" --jobs "$jobs"
[ "${CLIQUES:-1}" = 0 ] && set -- "$@" --sem-cliques
start=$(date +%s.%N)
"$build/bin/lancador-check" "$@" "$work/colecao" >"$work/summary.txt" &
checker=$!
python3 "$here/treememory.py" "$checker" >"$work/memory.txt"
status=0
wait "$checker" || status=$?
end=$(date +%s.%N)
sed -n '/^Filmes tocados/p; /^Cliques:/p; /^== Resumo/,$p' "$work/summary.txt"
python3 - "$start" "$end" "$work/summary.txt" "$work/memory.txt" "$status" <<'PY'
import re, sys
start, end, summary, memory, status = sys.argv[1:]
wall = float(end) - float(start)
played = int(re.search(r"Filmes tocados: (\d+)", open(summary).read()).group(1))
peak = max((int(line) for line in open(memory) if line.strip()), default=0)
print(f"status {status}; {played} filmes em {wall:.0f} s; {wall / max(played, 1):.2f} s por filme; "
      f"PSS máximo da árvore {peak / 1024:.0f} MiB")
PY
