#!/usr/bin/env bash
# Builds the benchmarks as the programs ship (static project libraries, no sanitizers) into
# build-bench/ and runs them; extra arguments go to each benchmark.
#   scripts/bench.sh [benchmark options...]
# The bulk jobs' benchmarks (year end, recalculation, scheme apply) build their sites at 1,000
# and 10,000 employees and print each job's ratio to its lower bound and the growth; with
# KESTRUM_BENCH_LARGE=1 the year end and the recalculation run at 100,000 too (minutes).
# The time-and-attendance day recalculation (bench_ta_recalc) runs a week of days at 1,000 and
# 10,000 employees, the payroll export (bench_payroll_export) at 1,000 and 9,999.
# The transfer (bench_transfer) moves a tenth of a site of 1,000 and of 10,000 employees into a
# new employee database, as the transfer tool moves them.
# The record save (bench_record_save) saves one employee through Employee Details' record
# session 300 times at 1,000 and 10,000 employees (and 100,000 with KESTRUM_BENCH_LARGE=1).
# KESTRUM_BENCH_ONLY="bench_year_end bench_scheme_apply" builds and runs only those.
# KESTRUM_BENCH_CPU=3 runs each benchmark pinned to that processor (taskset), so that a shared
# machine moves it less between processors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrum-ccache}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_SHARED_LIBS=OFF \
  -DKESTRUM_SANITIZE=OFF -DKESTRUM_BENCH=ON >/dev/null
if [ -n "${KESTRUM_BENCH_ONLY:-}" ]; then
  read -r -a benches <<< "$KESTRUM_BENCH_ONLY"
else
  mapfile -t benches < <(cd bench && ls bench_*.cpp | sed 's/\.cpp$//')
fi
cmake --build build-bench --target "${benches[@]}"
# The start is timed on the installed program as scripts/run.sh builds it.
if printf '%s\n' "${benches[@]}" | grep -qx bench_startup; then
  scripts/build.sh --programs
  cmake --install build-programs --prefix "$PWD/build-bench/installed" --component kestrum >/dev/null
fi
for b in "${benches[@]}"; do
  echo "== $b"
  if [ -n "${KESTRUM_BENCH_CPU:-}" ]; then
    taskset -c "$KESTRUM_BENCH_CPU" build-bench/bench/"$b" "$@"
  else
    build-bench/bench/"$b" "$@"
  fi
done
