#!/usr/bin/env bash
# Compiles every source file alone (-fsyntax-only), with the flags of the unity batch or
# precompiled-header target it belongs to, so that an include that a unity batch or a
# precompiled header happens to provide cannot hide a missing one; and every header alone
# (included into an empty source, with the flags of a source of its folder), so that a header
# includes what it uses.
#   scripts/check-sources.sh [--recent N] [build-dir]
# Every file takes about two seconds of processor time alone (eight on a busy machine), so CI
# checks the N sources and headers that the most recent commits changed (--recent N); without
# it every one is checked. A header whose own source is checked too and includes it before
# anything else is not compiled a second time: that source's compile shows it complete alone.
# Runs on as many cores as nproc reports; exits non-zero and lists the files that fail.
set -euo pipefail
cd "$(dirname "$0")/.."
only=""
if [ "${1:-}" = "--recent" ]; then
  n="$2"
  shift 2
  only="$(git log --name-only --pretty=format: -- '*.cpp' '*.h' | awk 'NF && !seen[$0]++' |
          while read -r f; do [ -f "$f" ] && echo "$(pwd)/$f"; done | head -n "$n" | tr '\n' ' ')" || true
  [ -n "$only" ] || { echo "check-sources: no source in the history"; exit 0; }
else
  # Every header of the project (the sources come from the compile commands).
  headers="$(git ls-files '*.h' | while read -r f; do echo "$(pwd)/$f"; done | tr '\n' ' ')"
fi
build="${1:-build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "error: $build/compile_commands.json is missing; build first (scripts/build.sh)" >&2
  exit 2
fi
exec /usr/bin/python3 - "$build" "$(nproc)" "$only" "${headers:-}" <<'EOF'
import json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

build, jobs = sys.argv[1], int(sys.argv[2])
only = set(sys.argv[3].split())
headers = [h for h in only if h.endswith(".h")] if only else sys.argv[4].split()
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

every = {}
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
        if "_autogen/" in s or os.path.basename(s).startswith("moc_"):
            continue
        every.setdefault(s, (e["directory"], alone(args, f, s)))
checks = {s: c for s, c in every.items() if not only or s in only}

# A header alone: included into an empty source, with the flags of its own source, else of a
# source that includes it, else of the source of its folder with the most include folders (the
# folder's main library rather than its table declarations), else of one that has its folder on
# the include path.
def includes(cmd):
    return sum(1 for a in cmd if a.startswith(("-I", "-isystem")))
by_folder, by_include = {}, {}
for s, (directory, cmd) in sorted(every.items()):
    flags = (directory, cmd[:-2])
    folder = os.path.dirname(s)
    if folder not in by_folder or includes(cmd) > includes(by_folder[folder][1]):
        by_folder[folder] = flags
    for a in cmd:
        if a.startswith("-I"):
            by_include.setdefault(os.path.normpath(os.path.join(directory, a[2:])), flags)
# A header-only file (a test helper, say) takes the flags of a source that includes it, which
# has the libraries it needs on its include path.
texts = {}
def user_of(h):
    name = '"' + os.path.basename(h) + '"'
    for s in sorted(every):
        if s not in texts:
            try:
                texts[s] = open(s, errors="replace").read()
            except OSError:
                texts[s] = ""
        if "#include " + name in texts[s]:
            return every[s]
    return None
# Whether a source's first directive includes the header, so that compiling the source alone
# compiles the header alone first.
def opens_with(source, header):
    try:
        text = open(source, errors="replace").read()
    except OSError:
        return False
    text = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
    first = next((line.strip() for line in text.splitlines() if line.strip()), "")
    return re.fullmatch(r'#\s*include\s*"' + re.escape(os.path.basename(header)) + '"', first) is not None
unplaced = []
with_source = 0
for h in headers:
    if "/_deps/" in h or os.path.basename(h) in ("UnityId.h",):
        continue
    folder = os.path.dirname(h)
    source = h[:-2] + ".cpp"
    if source in checks and opens_with(source, h):
        with_source += 1
        continue
    own = every.get(source) or user_of(h)
    flags = (own[0], own[1][:-2]) if own else by_folder.get(folder) or by_include.get(folder)
    if not flags:
        unplaced.append(h)
        continue
    directory, cmd = flags
    checks[h] = (directory, cmd + ["-fsyntax-only", "-x", "c++", "-include", h, "/dev/null"])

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
print(f"check-sources: {len(checks)} sources and headers compiled alone, {len(failed)} failed"
      + (f"; {with_source} headers alone as the first include of their own source" if with_source else "")
      + (f"; {len(unplaced)} headers without a source to take flags from" if unplaced else ""))
for f in failed:
    print(f"  {f}")
sys.exit(1 if failed else 0)
EOF
