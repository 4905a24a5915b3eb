#!/usr/bin/env bash
# Configures and builds into build/ with Ninja, unity sources, ccache and lld.
#   scripts/build.sh [--programs | --tree build | --tree build-asan] [cmake options...]
# --programs builds only what the programs need (Kestrum, absences, the two libraries and the
# audit tool) as they ship, with static project libraries, in build-programs/ (a tree of its
# own, so that the test trees never turn the programs a user runs and installs into the test
# build's shared libraries, nor the other way round). Without it, everything is built as
# the tests need it, the project's libraries shared (so each test links a small object), in
# two trees: build/ holds the programs and every test but those of the platform and core
# layers; build-asan/ holds the platform and core tests, with the platform and core libraries
# built with the address and undefined-behaviour sanitizers, and links the libraries above them
# from build/.
# --tree builds one of the two (build-asan/ after build/), so that scripts/test.sh can run the
# tests of build/ while build-asan/ is built.
# The benchmarks are left out unless asked (-DKESTRUM_BENCH=ON; scripts/bench.sh builds them).
# -DKESTRUM_TESTS=OFF configures the programs alone, without any test or test dependency; a
# new build/ is built that way first, so every run in a fresh checkout (CI) checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrum-ccache}"
# Paths relative to the checkout, so several checkouts of one machine share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# A CI machine that starts with an empty cache compiles without it: on a miss ccache
# preprocesses each source once more to hash it and stores the result, a tenth to a fifth more
# processor time per unity batch, for a cache that the machine does not keep. A CI that keeps
# its cache between runs sets KESTRUM_CCACHE=1.
if [ "${CI:-}" = "true" ] && [ "${KESTRUM_CCACHE:-}" != "1" ] && [ -z "$(ls -A "$CCACHE_DIR" 2>/dev/null)" ]; then
  export CCACHE_DISABLE=1
fi
configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_BENCH=OFF "${@:2}" >/dev/null
}
if [ "${1:-}" = "--programs" ]; then
  shift
  configure build-programs -DKESTRUM_SHARED_LIBS=OFF -DKESTRUM_SANITIZE=OFF -DKESTRUM_TESTS=OFF -DKESTRUM_TEST_LAYERS= \
    -DKESTRUM_SKIP_TEST_LAYERS= "$@"
  exec cmake --build build-programs --target Kestrum absences Vasselin Crandor kestrum-audit
fi
tree=""
if [ "${1:-}" = "--tree" ]; then
  tree="$2"
  shift 2
fi
# CI never debugs its build/: no debug information there (line tables otherwise).
debug_info=-g1
[ "${CI:-}" = "true" ] && debug_info=-g0
build_options=(-DKESTRUM_SHARED_LIBS=ON -DKESTRUM_SANITIZE=OFF -DKESTRUM_TEST_LAYERS=
  "-DKESTRUM_SKIP_TEST_LAYERS=platform;core" "-DKESTRUM_DEBUG_INFO=$debug_info")
# The programs build without the tests (no GoogleTest, no test target): a new build/ is first
# configured with the tests off and the programs built, then the same tree with the tests on,
# which builds no library again.
phase_start=$SECONDS
phase_cpu=0
# Processor seconds (user and system) of every finished child process so far.
cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d", ($14 + $15) / tick }' "/proc/$$/stat"
}
phase() {
  local cpu
  cpu=$(cpu_seconds)
  echo "build.sh: $1 took $(((SECONDS - phase_start) / 60)) min $(((SECONDS - phase_start) % 60)) s" \
    "($((cpu - phase_cpu)) s of processor time)" >&2
  phase_start=$SECONDS phase_cpu=$cpu
}
if [ "$tree" != "build-asan" ]; then
  if [ ! -f build/CMakeCache.txt ]; then
    configure build "${build_options[@]}" -DKESTRUM_TESTS=OFF "$@"
    cmake --build build --target Kestrum absences Vasselin Crandor kestrum-audit
    phase "the programs in build/"
  fi
  configure build "${build_options[@]}" -DKESTRUM_TESTS=ON "$@"
  cmake --build build
  phase "the tests in build/"
fi
[ "$tree" = "build" ] && exit 0
# The libraries above the platform and core layers are not sanitized: build-asan/ links those
# of build/ rather than compiling them a second time.
configure build-asan -DKESTRUM_SHARED_LIBS=ON -DKESTRUM_SANITIZE=ON "-DKESTRUM_TEST_LAYERS=platform;core" \
  -DKESTRUM_SKIP_TEST_LAYERS= "-DKESTRUM_LIBRARIES_FROM=$PWD/build" "$@"
cmake --build build-asan --target kestrum_tests
phase "build-asan/"
