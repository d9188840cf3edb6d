#!/usr/bin/env bash
# Makes assets/replays afresh: the record of each level's solution, as the level checker plays
# it (the first start its solution wins). Run it after changing a level file or the physics on
# purpose, and commit the records with the change; tools/check_replays.sh tells which are stale.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/zorvane}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -rf assets/replays
ZORVANE_DATA_DIR="$data" "$bin" check-levels --write-replays assets/replays
echo "assets/replays: $(ls assets/replays | wc -l) records"
