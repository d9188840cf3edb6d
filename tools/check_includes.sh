#!/usr/bin/env bash
# Fails (exit 1, one line per offending include) when an include crosses a boundary of the
# layout:
#  - engine/<module>/internal/ holds the headers of a module that the game must not reach:
#    only engine/<module> itself includes them, the engine's own tests (tests/engine/), and the
#    engine modules listed in INTERNAL_USERS below, which build on that module;
#  - engine/ stands on nothing of ours: it never includes platform/, game/ or app/;
#  - platform/ never includes game/ or app/.
# Includes are resolved the way the compiler finds them (next to the including file, then
# from the repository's root, then from tests/), so a relative path is no way round.
set -euo pipefail
cd "$(dirname "$0")/.."

# "<engine module>:<module whose internals it may include>": the engine modules that build on
# another module's internals. ui draws and measures its images and labels through render's.
INTERNAL_USERS='ui:render'

files=$(find engine platform game app tests bench tools \
  -path tools/node -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print |
  sort)

# Every include of a file of ours as "file:line: target", the target relative to the root.
resolved=$(awk '
  function norm(path,   n, parts, out, i, k) {
    n = split(path, parts, "/"); k = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == "..") { if (k > 0) k--; continue }
      out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
  }
  function exists(path,   line, r) {
    r = (getline line < path)
    close(path)
    return r >= 0
  }
  /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
    sub(/[>"].*$/, "", target)
    dir = FILENAME; sub(/[^\/]*$/, "", dir)
    found = ""
    split(dir "/" target SUBSEP target SUBSEP "tests/" target, tries, SUBSEP)
    for (t = 1; t <= 3 && found == ""; t++) {
      p = norm(tries[t])
      if (p ~ /^(engine|platform|game|app|tests|bench|tools)\// && exists(p)) found = p
    }
    if (found != "") print FILENAME ":" FNR ": " found
  }
' $files)

# The folder a file belongs to, for the rules: engine/<module>, platform, game, app, tests/<area>...
failures=$(printf '%s\n' "$resolved" | awk -v users="$INTERNAL_USERS" '
  BEGIN {
    n = split(users, pairs, " ")
    for (i = 1; i <= n; i++) allowed[pairs[i]] = 1
  }
  NF == 0 { next }
  {
    where = $1; sub(/:[0-9]+:$/, "", where)
    target = $2
    split(where, w, "/"); split(target, t, "/")
    # engine/<module>/internal/: its module, the engine tests and the listed users only.
    if (t[1] == "engine" && t[3] == "internal") {
      ok = (w[1] == "engine" && w[2] == t[2]) || (w[1] == "tests" && w[2] == "engine") ||
           (w[1] == "engine" && (w[2] ":" t[2]) in allowed)
      if (!ok) print $0 ": engine/" t[2] "/internal/ is for engine/" t[2] " itself"
    }
    if (w[1] == "engine" && (t[1] == "platform" || t[1] == "game" || t[1] == "app"))
      print $0 ": engine/ stands on nothing of " t[1] "/"
    if (w[1] == "platform" && (t[1] == "game" || t[1] == "app"))
      print $0 ": platform/ stands on nothing of " t[1] "/"
  }
')

# game/'s own folders are checked by tools/check_game_layers.sh, in the order game/CMakeLists.txt
# builds them.

if [ -n "$failures" ]; then
  printf '%s\n' "$failures" >&2
  echo "check_includes: $(printf '%s\n' "$failures" | wc -l) include(s) cross the layout's boundaries" >&2
  exit 1
fi
