#!/usr/bin/env bash
# Configures and builds into build/ with Ninja, unity sources, ccache and lld.
#   scripts/build.sh [--programs] [cmake options...]
# --programs builds only what the programs need (Kestrum, absences, the two libraries and the
# audit tool) as they ship, with static project libraries; without it, everything is built as
# the tests need it (the project's libraries shared, so each test links a small object, and
# the platform and core libraries built with the address and undefined-behaviour sanitizers).
# The benchmarks are left out unless asked (-DKESTRUM_BENCH=ON; scripts/bench.sh builds them).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrum-ccache}"
# Paths relative to the checkout, so several checkouts of one machine share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
targets=()
shared=ON
sanitize=ON
if [ "${1:-}" = "--programs" ]; then
  shift
  shared=OFF
  sanitize=OFF
  targets=(--target Kestrum absences Vasselin Crandor kestrum-audit)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_SHARED_LIBS=$shared \
  -DKESTRUM_SANITIZE=$sanitize -DKESTRUM_BENCH=OFF "$@" >/dev/null
cmake --build build "${targets[@]}"
