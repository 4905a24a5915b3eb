#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing).
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache lld pkg-config g++
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev
  libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc tdsodbc
  libsqlite3-dev sqlite3 firebird-dev
  libcurl4-openssl-dev libsodium-dev libsane-dev sane-utils libtiff-dev libxlsxwriter-dev libminizip-dev
  # Loaded by their sonames at first use rather than linked (platform/lazy/LazyLibrary.h): named
  # here so that they stay installed whatever the -dev packages above come to depend on.
  libcurl4 libsodium23 libsane1 libtiff6 libxlsxwriter4 libminizip1 libfbclient2
  fonts-dejavu-core xvfb xauth
)
if [ "${1:-}" = "--test" ]; then
  PACKAGES+=(python3-aiosmtpd python3-pyftpdlib xlsx2csv openssl poppler-utils)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
