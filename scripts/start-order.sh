#!/usr/bin/env bash
# Writes core/app/start-functions.txt: the program's own functions that its start runs up to a
# usable main window, one mangled name a line. The program's link puts them together at the
# head of its code (core/app/CMakeLists.txt), so that a start maps a small range of the
# program's pages instead of pages all over its code.
#   scripts/start-order.sh [output file]
# The names come from two runs of the start benchmark's program (bench/startup_program.cpp,
# linked as the program is) under callgrind, up to the moment it says "ready" (then what its
# window runs right after, its first paint, in a second group), on a site of
# KESTRUM_BENCH_EMPLOYEES employees (100,000 by default) made by bench_startup in the bench
# tree (build-bench/, scripts/bench.sh's, or KESTRUM_BENCH_TREE; brought up to date first). It
# runs on $DISPLAY, or on the offscreen platform without one. Run it again once the start's code
# has changed much: a stale list only costs speed (a name no longer there is ignored, a new
# function is placed where the link puts it otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-core/app/start-functions.txt}"
command -v valgrind >/dev/null || { echo "start-order.sh: valgrind is needed" >&2; exit 1; }
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrum-ccache}"
tree="${KESTRUM_BENCH_TREE:-build-bench}"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_SHARED_LIBS=OFF \
  -DKESTRUM_SANITIZE=OFF -DKESTRUM_BENCH=ON >/dev/null
cmake --build "$tree" --target bench_startup >/dev/null
bench=$PWD/$tree/bench
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d)"
site=""
cleanup() {
  rm -rf "$work"
  [ -z "$site" ] || rm -rf "$site"
}
trap cleanup EXIT
# A site of the benchmark's size, kept after the benchmark's bare starts (the quickest part).
KESTRUM_BENCH_EMPLOYEES="${KESTRUM_BENCH_EMPLOYEES:-100000}" KESTRUM_BENCH_KEEP_SITE=1 \
  "$bench/bench_startup" --benchmark_filter=BareWindow >"$work/bench.log" 2>&1
site="$(sed -n 's/^Site kept in //p' "$work/bench.log" | tail -1)"
[ -d "$site/site" ] || { cat "$work/bench.log" >&2; echo "start-order.sh: no site kept" >&2; exit 1; }

# The program's data folder (its private folders) of its own too, so that no other program's
# start changes the path this one takes.
export KESTRUM_WINDOWS_DIR="$site/win" KESTRUM_SITE_DIR="$site/site" KESTRUM_SYSTEM_DRIVE="$site/home" \
  XDG_RUNTIME_DIR="$site/run" XDG_DATA_HOME="$work/data"
# The site's first start upgrades its databases once; the start profiled is the next one, as a
# user starts the program every day.
(cd "$work" && "$bench/startup_program" --program-start >"$work/first.log" 2>&1) ||
  { cat "$work/first.log" >&2; exit 1; }
# The profile is dumped when the start says it is ready (PeakMemoryKib, which it calls), again
# after it has waited idle a moment (the window's first paint and what the start left queued),
# and at the end (the close, not listed). Two starts, so that a function run only when a timer
# or an event comes a little earlier or later is listed too.
for run in 1 2; do
  (cd "$work" && KESTRUM_BENCH_IDLE_MS=2000 valgrind --tool=callgrind --demangle=no \
    --dump-before='*PeakMemoryKib*' --callgrind-out-file="$work/start$run.cg" "$bench/startup_program" \
    --program-start >"$work/run.log" 2>&1) || { cat "$work/run.log" >&2; exit 1; }
  grep -q '^ready$' "$work/run.log" || { cat "$work/run.log" >&2; echo "start-order.sh: the start did not complete" >&2; exit 1; }
  if [ ! -f "$work/start$run.cg.1" ]; then
    echo "start-order.sh: warning: no dump at the ready moment; the whole run is listed" >&2
    cp "$work/start$run.cg" "$work/start$run.cg.1"
  fi
  touch "$work/start$run.cg.2"
done

# The functions callgrind saw run in startup_program itself. Its names are compressed: "(id) name"
# defines an id, "(id)" refers to it; recursion levels are marked name'2.
functions() {
  for profile; do
    awk '
      function name(s, map,   id, rest) {
        if (match(s, /^\([0-9]+\)/)) {
          id = substr(s, 2, RLENGTH - 2)
          rest = substr(s, RLENGTH + 1)
          sub(/^ /, "", rest)
          if (rest != "") map[id] = rest
          return map[id]
        }
        return s
      }
      /^ob=/ { ob = name(substr($0, 4), objects); next }
      /^cob=/ { name(substr($0, 5), objects); next }
      /^cfn=/ { name(substr($0, 5), functions); next }
      /^fn=/ { fn = name(substr($0, 4), functions); if (ob ~ /\/startup_program$/) print fn }
    ' "$profile"
  done | sed "s/'[0-9]*\$//" | grep -v -e '^0x' -e '^(' | LC_ALL=C sort -u
}
functions "$work"/start[12].cg.1 >"$work/to-ready"
functions "$work"/start[12].cg.2 >"$work/after-ready"
# Those run up to "ready" first, then those run only after it.
{
  echo "# The program's functions run by its start (scripts/start-order.sh, from startup_program under callgrind)."
  cat "$work/to-ready"
  LC_ALL=C comm -13 "$work/to-ready" "$work/after-ready"
} >"$work/list"
count=$(($(wc -l <"$work/list") - 1))
[ "$count" -gt 100 ] || { echo "start-order.sh: only $count functions found" >&2; exit 1; }
mv "$work/list" "$out"
echo "start-order.sh: $count functions in $out"
