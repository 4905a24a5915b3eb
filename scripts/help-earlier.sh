#!/usr/bin/env bash
# Writes core/help-earlier/shipped-before.txt from the history of core/help/: the SHA-256 of
# every earlier version of each page and every kHelp.ini entry an earlier version named that
# the current one names differently. A site's copy still exactly as an earlier version shipped
# it is then given the current page or entry at its next start (InstallSiteHelp). Run it after
# changing a page or an entry, and commit the list with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
out=core/help-earlier/shipped-before.txt
current_entries=$(mktemp)
trap 'rm -f "$current_entries"' EXIT
# section key document, one a line, of a kHelp.ini on standard input.
entries() {
  awk '/^[ \t]*;/ || /^[ \t]*$/ {next}
       /^\[.*\][ \t\r]*$/ {s=$0; sub(/^\[/, "", s); sub(/\][ \t\r]*$/, "", s); next}
       index($0, "=") > 1 {k=substr($0, 1, index($0, "=") - 1); d=substr($0, index($0, "=") + 1);
         gsub(/[ \t\r]/, "", k); gsub(/^[ \t]+|[ \t\r]+$/, "", d); print toupper(s), toupper(k), d}'
}
entries < core/help/kHelp.ini | sort -u > "$current_entries"
{
  echo "# Written by scripts/help-earlier.sh: what earlier versions gave a site (see core/dHelp.h)."
  for commit in $(git rev-list HEAD -- core/help); do
    for blob in $(git ls-tree --name-only "$commit" core/help/); do
      page=${blob#core/help/}
      [ "$page" = kHelp.ini ] && continue
      sum=$(git show "$commit:$blob" | sha256sum | cut -d' ' -f1)
      if [ ! -f "$blob" ] || [ "$sum" != "$(sha256sum < "$blob" | cut -d' ' -f1)" ]; then
        echo "page $page $sum"
      fi
    done
    if git cat-file -e "$commit:core/help/kHelp.ini" 2>/dev/null; then
      git show "$commit:core/help/kHelp.ini" | entries | sort -u | comm -23 - "$current_entries" | sed 's/^/entry /'
    fi
  done | sort -u
} > "$out"
