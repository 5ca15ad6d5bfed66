#!/usr/bin/env bash
# Times the program's start on the bundled lexicon under Xvfb, beside the
# peer browser's start on the same entry's HTML file when it is installed.
#
# Method, the same for both programs: bench/window-watch (built with the
# project when Xlib and libxdamage-dev are there) notes the X server's
# top-level windows, starts the program, waits for the first new window to be
# mapped and follows every change of its pixels through the server's DAMAGE
# reports (it reads nothing back meanwhile, so it takes no time from either
# program). The figure is "start to first paint": from just before the
# process starts to the last change of the window's pixels before they stayed
# still for 400 ms (and show more than one colour), i.e. when the whole first
# picture of the entry is on the screen; a program that shows an empty frame
# first and the page later is timed to the page. The time the window was
# mapped is printed too. Each program gets one untimed run first, so that
# both start with warm file caches (and the peer with its helper daemon
# running). For ours the program's own report of its first paint
# (LEXIKON_PAINT_LOG) is printed beside it.
# Both run in one D-Bus session of their own when dbus-run-session is there,
# as on a desktop (without one, the toolkit's accessibility bridge has the
# D-Bus library try to start a bus, which no desktop session needs); set
# STARTUP_BENCH_NO_DBUS=1 to time without a session bus.
#
#   bench/startup_bench.sh [RUNS]      (default 10; builds the program first)
#   STARTUP_BENCH_PROGRAM=/path/to/lexikon bench/startup_bench.sh [RUNS]
#
# Needs xvfb-run and libxdamage-dev (apt-get install libxdamage-dev, then
# cmake again); the peer, when missing, is named with its install command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"
# STARTUP_BENCH_PROGRAM times another build of the program (an A/B run).
program="${STARTUP_BENCH_PROGRAM:-$root/build/app/lexikon}"
watch="$root/build/bench/window-watch"
lexicon="$root/Lexikon"

if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
fi
cmake --build "$root/build" --target lexikon >/dev/null
if ! cmake --build "$root/build" --target window-watch >/dev/null 2>&1; then
  echo "bench/window-watch cannot be built: apt-get install libxdamage-dev, then run cmake again" >&2
  exit 1
fi

# The first entry with a document of its own after the overview.
line="$(sed -n 2p "$lexicon/index.idx")"
entry="$(printf '%s' "$line" | cut -d, -f1)"
file="$lexicon/$(printf '%s' "$line" | cut -d, -f2)"
dillo="$(command -v dillo || true)"
if [ -z "$dillo" ]; then
  echo "Dillo is not installed (apt-get install dillo): timing ours only"
fi

session=()
if [ -z "${STARTUP_BENCH_NO_DBUS:-}" ] && command -v dbus-run-session >/dev/null; then
  session=(dbus-run-session --)
  echo "in a D-Bus session of its own"
else
  echo "without a D-Bus session"
fi

xvfb-run -a -s "-screen 0 1024x768x24" "${session[@]}" bash -s "$program" "$lexicon" "$entry" "$runs" \
  "$watch" "$file" "$dillo" <<'RUNS'
set -euo pipefail
program="$1" lexicon="$2" entry="$3" runs="$4" watch="$5" file="$6" dillo="$7"
log="$(mktemp)"
home="$(mktemp -d)"
cleanup() {
  # The peer leaves its helper daemon running; its own client stops it.
  if [ -n "$dillo" ]; then HOME="$home" dpidc stop >/dev/null 2>&1 || true; fi
  rm -rf "$log" "$home"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM
export LEXIKON_PAINT_LOG=1 LEXIKON_INSTANCE_SCOPE="bench-$$"

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int(NR/2)+1]}'; }

# time NAME COMMAND...: prints each run and the median of each figure.
time_program() {
  local name="$1"
  shift
  local painted=() mapped=() own=()
  "$watch" "$@" >/dev/null 2>"$log" || true
  for ((i = 1; i <= runs; i++)); do
    local out start
    if ! out="$("$watch" "$@" 2>"$log")"; then
      echo "$name run $i: no window painted" >&2
      continue
    fi
    local p m
    p=$(printf '%s\n' "$out" | sed -n 's/^painted //p')
    m=$(printf '%s\n' "$out" | sed -n 's/^mapped //p')
    start=$(($(printf '%s\n' "$out" | sed -n 's/^started //p') / 1000))
    painted+=("$p")
    mapped+=("$m")
    local extra=""
    local o
    o=$(sed -n 's/^lexikon: painted \([0-9]*\) .*/\1/p' "$log" | head -1)
    if [ -n "$o" ]; then
      own+=($((o - start)))
      extra=", own report ${own[-1]} ms"
    fi
    echo "$name run $i: mapped $m ms, painted $p ms$extra"
  done
  [ ${#painted[@]} -gt 0 ] || return 1
  local summary="$name: start to first paint median $(median "${painted[@]}") ms (window mapped $(median "${mapped[@]}") ms) over ${#painted[@]} runs"
  [ ${#own[@]} -gt 0 ] && summary+="; own report median $(median "${own[@]}") ms"
  summaries+=("$summary")
}

summaries=()
time_program ours "$program" "$lexicon" "$entry"
if [ -n "$dillo" ]; then
  # A home of its own: no bookmarks, history or settings of the user's.
  HOME="$home" time_program Dillo "$dillo" "$file"
fi
printf '%s\n' "${summaries[@]}"
RUNS
