#!/usr/bin/env bash
# Compiles every source file alone (-fsyntax-only), with the flags of the unity batch or
# precompiled-header target it belongs to, so that an include that a unity batch or the
# tests' shared header happens to provide cannot hide a missing one.
#   scripts/check-sources.sh [--recent N] [build-dir]
# Every source takes about two seconds alone, so CI checks the N sources that the most recent
# commits changed (--recent N); without it every source is checked. Runs on as many cores as
# nproc reports; exits non-zero and lists the files that fail.
set -euo pipefail
cd "$(dirname "$0")/.."
only=""
if [ "${1:-}" = "--recent" ]; then
  n="$2"
  shift 2
  only="$(git log --name-only --pretty=format: -- '*.cpp' | awk 'NF && !seen[$0]++' |
          while read -r f; do [ -f "$f" ] && echo "$(pwd)/$f"; done | head -n "$n" | tr '\n' ' ')" || true
  [ -n "$only" ] || { echo "check-sources: no source in the history"; exit 0; }
fi
build="${1:-build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "error: $build/compile_commands.json is missing; build first (scripts/build.sh)" >&2
  exit 2
fi
exec /usr/bin/python3 - "$build" "$(nproc)" "$only" <<'EOF'
import json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

build, jobs = sys.argv[1], int(sys.argv[2])
only = set(sys.argv[3].split())
entries = json.load(open(os.path.join(build, "compile_commands.json")))
include_re = re.compile(r'^#include\s+"(.+\.(?:cpp|cxx|cc))"', re.M)

def alone(args, entry_file, source):
    # The entry's command for one source: no output file, no precompiled header.
    out, skip = [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD", "-Winvalid-pch") or a.startswith("-gsplit-dwarf"):
            continue
        if a == entry_file:
            continue
        out.append(a)
    return out + ["-fsyntax-only", source]

checks = {}
for e in entries:
    f = e["file"]
    if f.endswith((".c",)) or "/_deps/" in f or "_autogen/" in f or "cmake_pch" in f:
        continue
    args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
    if "/Unity/unity_" in f:
        sources = include_re.findall(open(f).read())
    else:
        sources = [f]
    for s in sources:
        if "_autogen/" in s or os.path.basename(s).startswith("moc_") or (only and s not in only):
            continue
        checks.setdefault(s, (e["directory"], alone(args, f, s)))

def run(item):
    source, (directory, cmd) = item
    p = subprocess.run(cmd, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return source, p.returncode, p.stdout

failed = []
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for source, rc, output in pool.map(run, sorted(checks.items())):
        if rc != 0:
            failed.append(source)
            sys.stdout.write(output)
print(f"check-sources: {len(checks)} sources compiled alone, {len(failed)} failed")
for f in failed:
    print(f"  {f}")
sys.exit(1 if failed else 0)
EOF
