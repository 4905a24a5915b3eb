#!/usr/bin/env bash
# Installs (when missing) and starts a local Firebird 3 server for the database tests,
# and creates the system's database user and a server administrator for the tests that set a
# site up with a database user of its own. Safe to run again; never asks anything.
#
# Prints the variables the tests read, ready for `eval`:
#   KESTRUM_TEST_FIREBIRD=127.0.0.1 KESTRUM_TEST_FIREBIRD_USER=... KESTRUM_TEST_FIREBIRD_PASSWORD=...
#   KESTRUM_TEST_FIREBIRD_ADMIN_USER=... KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD=...
# Exits non-zero when the server cannot be installed or started.
set -euo pipefail

DB_USER="${KESTRUM_TEST_FIREBIRD_USER:-quivren}"
DB_PASSWORD="${KESTRUM_TEST_FIREBIRD_PASSWORD:-pomtalk}"
ADMIN_USER="${KESTRUM_TEST_FIREBIRD_ADMIN_USER:-kestrum_admin}"
ADMIN_PASSWORD="${KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD:-testadmin}"
HOST=127.0.0.1
PORT=3050
SYSDBA_FILE=/etc/firebird/3.0/SYSDBA.password
INIT=/etc/init.d/firebird3.0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

log() { echo "firebird-test-server: $*" >&2; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

port_open() { (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null; }

# 1. Packages. The SYSDBA password is preseeded so that the install asks nothing.
if ! installed firebird3.0-server || ! installed firebird3.0-utils || ! installed firebird3.0-server-core; then
  if [ ! -s "$SYSDBA_FILE" ]; then
    pw="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $pw" | $SUDO debconf-set-selections
  fi
  log "installing the Firebird 3 server"
  if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      firebird3.0-server firebird3.0-server-core firebird3.0-utils </dev/null >&2; then
    $SUDO apt-get update -qq </dev/null >&2
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      firebird3.0-server firebird3.0-server-core firebird3.0-utils </dev/null >&2
  fi
fi

# 2. Server. Started through its init script (no systemd on CI machines), in a session of its
#    own: the guardian does not leave the caller's process group, so a shell or job runner that
#    ends that group (a finished CI step, a stopped job) would take the server down with it.
if ! port_open; then
  log "starting the server"
  $SUDO setsid "$INIT" start </dev/null >/dev/null 2>&1 || true
  for _ in $(seq 1 60); do
    port_open && break
    sleep 0.5
  done
fi
if ! port_open; then
  log "the server does not listen on $HOST:$PORT"
  exit 1
fi

# 3. The database user of the system, allowed to create databases, and the test server's
#    administrator, who may add users (connecting with the role RDB$ADMIN).
if [ ! -r "$SYSDBA_FILE" ]; then
  log "cannot read $SYSDBA_FILE"
  exit 1
fi
# shellcheck disable=SC1090
ISC_USER=$(. "$SYSDBA_FILE"; echo "${ISC_USER:-SYSDBA}")
ISC_PASSWORD=$(. "$SYSDBA_FILE"; echo "${ISC_PASSWORD:-}")
# The security database refuses remote connections, so the statement runs while
# connected to a scratch database of SYSDBA's.
probe_dir="/tmp/kestrum-fb-probe"
mkdir -p "$probe_dir"
chmod 1777 "$probe_dir"
admin_db="$probe_dir/admin-$$.fdb"
if ! printf "create database '%s:%s' user '%s' password '%s';\ncreate or alter user %s password '%s';\ngrant create database to user %s;\ncreate or alter user %s password '%s' grant admin role;\ngrant create database to user %s;\ncommit;\ndrop database;\n" \
    "$HOST" "$admin_db" "$ISC_USER" "$ISC_PASSWORD" "$DB_USER" "$DB_PASSWORD" "$DB_USER" \
    "$ADMIN_USER" "$ADMIN_PASSWORD" "$ADMIN_USER" | timeout 60 isql-fb -q >&2; then
  log "could not create the database user $DB_USER"
  exit 1
fi

# 4. A quick check: the user can create and drop a database through the server.
probe="$probe_dir/probe-$$.fdb"
if ! printf "create database '%s:%s' user '%s' password '%s';\ndrop database;\n" \
    "$HOST" "$probe" "$DB_USER" "$DB_PASSWORD" | timeout 60 isql-fb -q >&2; then
  log "the user $DB_USER cannot create a database in $probe_dir"
  exit 1
fi

echo "KESTRUM_TEST_FIREBIRD=$HOST KESTRUM_TEST_FIREBIRD_USER=$DB_USER KESTRUM_TEST_FIREBIRD_PASSWORD=$DB_PASSWORD" \
  "KESTRUM_TEST_FIREBIRD_ADMIN_USER=$ADMIN_USER KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD=$ADMIN_PASSWORD"
