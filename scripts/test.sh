#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/build.sh
jobs=$(nproc)
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
