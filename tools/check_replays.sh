#!/usr/bin/env bash
# Plays each level's kept record (assets/replays) with `zorvane replay --check`, each in a
# process of its own, so that a physics or level change that alters how a solution ends shows
# up. FRESH is a folder of records the level checker has just made from the current level files
# (check-levels --write-replays FRESH): a kept record made on another version of its level's
# file cannot be expected to end the same, so the fresh one is checked in its place (and the
# line says to run tools/make_replays.sh). The fresh records are checked as well: made in the
# checker's process after other attempts, they must end the same in a new one.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:?usage: check_replays.sh ZORVANE FRESH}
fresh=${2:?usage: check_replays.sh ZORVANE FRESH}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

levelFile() { grep -o '"levelFile":"[0-9a-f]*"' "$1" | head -n 1; }

todo=()
for f in "$fresh"/level-*.json; do
  [ -e "$f" ] || continue
  kept="assets/replays/$(basename "$f")"
  todo+=("$f")
  if [ -e "$kept" ] && [ "$(levelFile "$kept")" = "$(levelFile "$f")" ]; then
    todo+=("$kept")
  elif [ -e "$kept" ]; then
    echo "$kept: its level file has changed since it was made; the fresh record stands in (tools/make_replays.sh keeps it)"
  else
    echo "$kept: missing; the fresh record stands in (tools/make_replays.sh keeps it)"
  fi
done
for kept in assets/replays/level-*.json; do
  [ -e "$kept" ] || continue
  [ -e "$fresh/$(basename "$kept")" ] || echo "$kept: no level of this number was checked"
done
[ "${#todo[@]}" -gt 0 ] || { echo "check_replays: no records in $fresh" >&2; exit 1; }

# One process per record, as many at a time as there are cores; each prints its one line.
printf '%s\0' "${todo[@]}" |
  ZORVANE_DATA_DIR="$data" xargs -0 -n 1 -P "$(nproc)" sh -c \
    'line=$("$0" replay "$1" --check) && echo "ok    $1: $line" || { echo "FAIL  $1: $line"; exit 1; }' "$bin"
echo "check_replays: ${#todo[@]} records ended as recorded"
