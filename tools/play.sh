#!/usr/bin/env bash
# Builds Zorvane (installing what it needs) and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target zorvane -j"$(nproc)"
exec ./build/zorvane "$@"
