#!/usr/bin/env bash
# Builds Zorvane (installing what it needs to build and run) and starts the game. Extra
# arguments go to the game (bash tools/play.sh --scene Level3).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh play
# A first build leaves the tests out: their tools come with tools/test.sh. A build folder
# that test.sh set up keeps them.
options=()
[ -f build/CMakeCache.txt ] || options=(-DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" > /dev/null
cmake --build build --target zorvane -j"$(nproc)"
exec ./build/zorvane "$@"
