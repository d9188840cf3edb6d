#!/usr/bin/env bash
# Builds Zorvane (installing what it needs) and runs every test: the normal build, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers briefly, then the
# benchmarks' figures.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bash tools/setup.sh test
jobs=$(nproc)
# Includes that cross a layer the wrong way: engine internals, the engine or platform reaching
# up, a game folder including a folder above it (the build's link checks catch the calls).
bash tools/check_includes.sh
bash tools/check_game_layers.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_TESTS=ON \
  -DZORVANE_BENCH=ON > /dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

# Every level that exists must be winnable by its solution and not without bumpers; the record
# of each solution's win is kept, and each level's record (assets/replays, or the fresh one
# where its level file changed) must end as recorded when played back in a process of its own.
data=$(mktemp -d)
ZORVANE_DATA_DIR="$data" build/zorvane check-levels --json --write-replays "$data/replays"
bash tools/check_replays.sh build/zorvane "$data/replays"
rm -rf "$data"
# The difficulty curve's gates on all fifty levels, at a count that fits CI (a few minutes on
# two cores); the full count runs from tools/difficulty.sh.
bash tools/difficulty.sh --ci

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_SANITIZE=ON \
  -DZORVANE_TESTS=ON -DZORVANE_BENCH=OFF > /dev/null
cmake --build build-asan -j"$jobs"
# The window tests drive the real binary through X and its drivers, whose own allocations
# the leak checker would report; they run in the normal build only.
# System libraries' own leaks (fontconfig's caches) are suppressed by tools/lsan.supp.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$repo/tools/lsan.supp" \
  ctest --output-on-failure -j"$jobs" --timeout 900 -LE window)

# Every fuzzer of tests/fuzz for a short fixed number of inputs (tools/fuzz.sh runs them longer).
bash tools/fuzz.sh --runs 20000

if [ -x build/bench/engine_bench ]; then
  build/bench/engine_bench --benchmark_min_time=0.05 | tail -n 4
fi
if [ -x build/bench/game_bench ]; then
  data=$(mktemp -d)
  ZORVANE_DATA_DIR="$data" build/bench/game_bench --benchmark_min_time=0.05 | tail -n 6
  rm -rf "$data"
fi
if [ -x build/bench/startup_bench ]; then
  build/bench/startup_bench | tail -n 8
fi
