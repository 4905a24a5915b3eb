#!/usr/bin/env bash
# Installs what is missing, builds, starts a local Firebird server for the database tests,
# and runs every test (database tests on SQLite and on Firebird, but for the executables
# declared with kestrum_test_drivers(... sqlite): README, "Set-up", says which and why).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase's wall time, so that a CI log shows where the budget goes.
phase_start=$SECONDS
phase_cpu=0
# Processor seconds (user and system) of every finished child process so far of the shell
# with the given process id (this script's by default).
cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d", ($14 + $15) / tick }' "/proc/${1:-$$}/stat"
}
phase() {
  local cpu
  cpu=$(cpu_seconds)
  echo "test.sh: $1 took $(((SECONDS - phase_start) / 60)) min $(((SECONDS - phase_start) % 60)) s" \
    "($((cpu - phase_cpu)) s of processor time)" >&2
  phase_start=$SECONDS phase_cpu=$cpu
}
scripts/install-deps.sh --test
phase "installing"
scripts/build.sh --tree build
phase "building build/"

# Database tests run on Firebird too. In CI a server that cannot be set up fails the run;
# elsewhere the tests fall back to SQLite alone (or KESTRUM_NO_FIREBIRD=1 skips the server).
if [ "${KESTRUM_NO_FIREBIRD:-}" != "1" ]; then
  if fb_env="$(scripts/firebird-test-server.sh)"; then
    for assignment in $fb_env; do
      export "${assignment?}"
    done
    echo "Database tests run on SQLite and on Firebird ($KESTRUM_TEST_FIREBIRD), those labelled sqlite-only on SQLite alone"
  elif [ "${CI:-}" = "true" ]; then
    echo "error: the Firebird test server could not be set up" >&2
    exit 1
  else
    echo "warning: no Firebird test server; database tests run on SQLite only" >&2
  fi
fi
phase "the Firebird server"

# One job more than the cores: a database test spends part of its time waiting for the Firebird
# server or for the disk (on 2 cores, every test of build/: 440 s with 2 jobs, 394 s with 3).
jobs=$(($(nproc) + 1))
# The tests of build/ wait for the server and the disk a third of their time: they run in the
# background while build-asan/ is built, the sources are checked and the sanitized tests run,
# which use the processors meanwhile. Their log is printed once they end.
build_log="$(mktemp)"
(
  start=$SECONDS
  self=$BASHPID
  rc=0
  (cd build && ctest --output-on-failure -j "$jobs" --timeout 600) >"$build_log" 2>&1 || rc=1
  echo "test.sh: the tests of build took $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s" \
    "($(cpu_seconds "$self") s of processor time), beside the steps below" >>"$build_log"
  exit $rc
) &
build_tests=$!
status=0
# Waits for the tests of build/ and prints their log (also when a step below fails).
finish_build_tests() {
  [ -n "$build_tests" ] || return 0
  wait "$build_tests" || status=1
  build_tests=""
  cat "$build_log"
  grep "^test.sh: the tests of build" "$build_log" >&2 || true
  rm -f "$build_log"
}
trap finish_build_tests EXIT

scripts/build.sh --tree build-asan
phase "building build-asan/"
# The most recently changed sources and headers compile alone (a unity batch or a precompiled
# header can hide a missing include);
# scripts/check-sources.sh without arguments checks them all (README, "Set-up", says why not in CI).
scripts/check-sources.sh --recent 40
phase "check-sources"
# The platform and core tests under the sanitizers.
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
phase "the tests of build-asan"
finish_build_tests
phase "waiting for the tests of build"
echo "test.sh: $((SECONDS / 60)) min $((SECONDS % 60)) s in all ($(cpu_seconds) s of processor time)" >&2
exit $status
