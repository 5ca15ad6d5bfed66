#!/usr/bin/env bash
# Times the program's start on the bundled lexicon under Xvfb: from starting
# the process to the first paint of the entry named on the command line (the
# program reports the paint when LEXIKON_PAINT_LOG is set). Prints every run,
# then the minimum and the median. Goal: under 300 ms.
#   bench/startup_bench.sh [RUNS]      (default 10; builds the program first)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"
program="$root/build/app/lexikon"
lexicon="$root/Lexikon"

if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
fi
cmake --build "$root/build" --target lexikon >/dev/null

# The first entry with a document of its own after the overview.
entry="$(sed -n 2p "$lexicon/index.idx" | cut -d, -f1)"

xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$program" "$lexicon" "$entry" "$runs" <<'RUNS'
set -euo pipefail
program="$1" lexicon="$2" entry="$3" runs="$4"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
unset QT_QPA_PLATFORM
export LEXIKON_PAINT_LOG=1 LEXIKON_INSTANCE_SCOPE="bench-$$"
times=()
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%3N)
  "$program" "$lexicon" "$entry" 2>"$log" &
  pid=$!
  for ((w = 0; w < 500; w++)); do
    grep -q '^lexikon: painted' "$log" && break
    sleep 0.01
  done
  painted=$(sed -n 's/^lexikon: painted \([0-9]*\) .*/\1/p' "$log" | head -1)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$painted" ]; then
    echo "run $i: no paint reported" >&2
    continue
  fi
  times+=($((painted - start)))
  echo "run $i: ${times[-1]} ms"
done
[ ${#times[@]} -gt 0 ] || exit 1
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first paint: minimum ${sorted[0]} ms, median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms over ${#sorted[@]} runs"
RUNS
