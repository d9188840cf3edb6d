#!/usr/bin/env bash
# Fails when a folder of game/ includes a header from a folder that stands above it. The order,
# bottom first, is the one game/CMakeLists.txt builds in (whose link checks catch the calls).
set -euo pipefail
cd "$(dirname "$0")/.."
layers=$(sed -n '/^set(game_layers/,/)/p' game/CMakeLists.txt | tr -d '()' | sed 's/set game_layers//' | tr -s ' \n' '\n' | grep -v '^$')
rank() {
  local i=0 l
  for l in $layers; do
    [ "$l" = "$1" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo "unknown"
}
bad=0
while IFS=: read -r file _ line; do
  src=$(dirname "${file#game/}")
  dst=$(sed -E 's/.*"game\/(.*)\/[^/]*".*/\1/' <<<"$line")
  [ "$src" = "$dst" ] && continue
  rs=$(rank "$src")
  rd=$(rank "$dst")
  if [ "$rs" = unknown ] || [ "$rd" = unknown ]; then
    echo "$file: game/$src or game/$dst is not a folder listed in game/CMakeLists.txt" >&2
    bad=1
  elif [ "$rd" -gt "$rs" ]; then
    echo "$file includes game/$dst, which stands above game/$src" >&2
    bad=1
  fi
done < <(grep -rn '#include "game/' game --include=*.h --include=*.cpp)
exit $bad
