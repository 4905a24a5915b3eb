#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --programs
exec build-programs/bin/Kestrum "$@"
