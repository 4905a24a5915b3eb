#!/usr/bin/env bash
# Builds the benchmarks as the programs ship (static project libraries, no sanitizers) into
# build-bench/ and runs them; extra arguments go to each benchmark.
#   scripts/bench.sh [benchmark options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrum-ccache}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_SHARED_LIBS=OFF \
  -DKESTRUM_SANITIZE=OFF -DKESTRUM_BENCH=ON >/dev/null
mapfile -t benches < <(cd bench && ls bench_*.cpp | sed 's/\.cpp$//')
cmake --build build-bench --target "${benches[@]}"
for b in "${benches[@]}"; do
  echo "== $b"
  build-bench/bench/"$b" "$@"
done
