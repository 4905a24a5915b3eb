#!/usr/bin/env bash
# Installs what is missing, builds, starts a local Firebird server for the database tests,
# and runs every test (database tests on SQLite and on Firebird, but for the executables
# declared with kestrum_test_drivers(... sqlite): README, "Set-up", says which and why).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase's wall time, so that a CI log shows where the budget goes.
phase_start=$SECONDS
phase_cpu=0
# Processor seconds (user and system) of every finished child process so far.
cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d", ($14 + $15) / tick }' "/proc/$$/stat"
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
scripts/build.sh
phase "building"
# The most recently changed sources and headers compile alone (a unity batch or a precompiled
# header can hide a missing include);
# scripts/check-sources.sh without arguments checks them all (README, "Set-up", says why not in CI).
scripts/check-sources.sh --recent 40
phase "check-sources"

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

# One job more than the cores: a database test spends part of its time waiting for the Firebird
# server or for the disk (on 2 cores, every test of build/: 440 s with 2 jobs, 394 s with 3).
jobs=$(($(nproc) + 1))
# The platform and core tests under the sanitizers, then every other test; both run whatever
# the first gives.
status=0
phase "the Firebird server"
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
phase "the tests of build-asan"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
phase "the tests of build"
echo "test.sh: $((SECONDS / 60)) min $((SECONDS % 60)) s in all" >&2
exit $status
