#!/usr/bin/env bash
# The difficulty curve of all fifty levels: `zorvane check-levels --difficulty` on every core.
#
#   bash tools/difficulty.sh            the full count (2000 random layouts and 200 runs per
#                                       margin a level); exits 1 when any gate fails
#   bash tools/difficulty.sh --ci       300 layouts a level (a few minutes on two cores); fails
#                                       only on a failure that tools/difficulty-known.txt does
#                                       not list, and names the listed ones that now pass
#   bash tools/difficulty.sh --readme   the full count, then writes docs/difficulty.png and the
#                                       table into the README's "## Levels" section
#
# Needs build/zorvane (cmake --build build --target zorvane). ZORVANE_JOBS caps the processes.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-full}
layouts=2000
plot=build/difficulty.png
case "$mode" in
  full) ;;
  --ci) layouts=300 ;;
  --readme) plot=docs/difficulty.png ;;
  *) echo "usage: bash tools/difficulty.sh [--ci|--readme]" >&2; exit 2 ;;
esac

data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
status=0
ZORVANE_DATA_DIR="$data" build/zorvane check-levels --difficulty --layouts "$layouts" \
  --plot "$plot" > "$out" || status=$?
cat "$out"
failures=$(sed -n 's/^failures: *//p' "$out" | tr ' ' '\n' | grep -v '^none$' | grep . | sort -u || true)

if [ "$mode" = --readme ]; then
  table=$(mktemp)
  {
    echo "<!-- difficulty: made by bash tools/difficulty.sh --readme -->"
    echo
    echo "![The difficulty curve](docs/difficulty.png)"
    echo
    sed -n '/^| level/,/^$/p' "$out"
    sed -n '/^block medians:/p' "$out"
    echo
    sed -n '/^\(pass\|FAIL\) /s/^/    /p' "$out"
    echo
    echo "<!-- /difficulty -->"
  } > "$table"
  awk -v table="$table" '
    /^<!-- difficulty/ { while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- \/difficulty -->/ { skip = 0; next }
    !skip { print }
  ' README.md > README.md.new && mv README.md.new README.md
  rm -f "$table"
fi

if [ "$mode" = --ci ]; then
  known=$(grep -v '^#' tools/difficulty-known.txt | grep . | sort -u || true)
  new=$(comm -23 <(printf '%s\n' "$failures" | grep . || true) <(printf '%s\n' "$known" | grep . || true))
  fixed=$(comm -13 <(printf '%s\n' "$failures" | grep . || true) <(printf '%s\n' "$known" | grep . || true))
  if [ -n "$fixed" ]; then
    echo "difficulty: these listed failures now pass; take them off tools/difficulty-known.txt:"
    printf '  %s\n' $fixed
  fi
  if [ -n "$new" ]; then
    echo "difficulty: new gate failures:"
    printf '  %s\n' $new
    exit 1
  fi
  if [ "$status" -ne 0 ] && [ -z "$failures" ]; then exit "$status"; fi
  echo "difficulty: no gate failure beyond the $(printf '%s\n' "$known" | grep -c . || true) listed"
  exit 0
fi
exit "$status"
