#!/usr/bin/env bash
# Builds the fuzzers of tests/fuzz with clang and libFuzzer into build-fuzz/ and runs each one.
#
#   bash tools/fuzz.sh [SECONDS] [NAMES...]    each for SECONDS (default 60)
#   bash tools/fuzz.sh --runs N [NAMES...]     each for N inputs (what tools/test.sh does)
#
# NAMES are fuzzers without their prefix ("levelfile settings"); none means every fuzzer. Each
# starts from a scratch copy of tests/fuzz/seeds/<name>/ and of the real files it reads (below),
# so nothing is written into the repository. A finding stops with the path of the input that
# caused it, kept in the scratch folder; the exit status is then 1.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=time
limit=60
if [ "${1:-}" = "--runs" ]; then
  mode=runs
  limit=${2:?"--runs needs a number"}
  shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  limit=$1
  shift
fi
jobs=${ZORVANE_JOBS:-$(nproc)}

# The real files that seed a fuzzer besides its own seeds.
real_seeds() {
  case "$1" in
    levelfile) ls assets/levels/*.json ;;
    settings) ls config/*.toml ;;
  esac
}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZORVANE_FUZZ=ON -DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF \
  > /dev/null
cmake --build build-fuzz -j"$jobs" --target fuzzers

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/fuzz/fuzz_*.cpp; do
    f=${f##*/fuzz_}
    names+=("${f%.cpp}")
  done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvane-fuzz.XXXXXX")
failed=0
for name in "${names[@]}"; do
  name=${name#fuzz_}
  binary=build-fuzz/tests/fuzz/fuzz_$name
  if [ ! -x "$binary" ]; then
    echo "fuzz: no fuzzer \"$name\" (tests/fuzz/fuzz_$name.cpp)" >&2
    failed=1
    continue
  fi
  corpus=$scratch/$name/corpus
  mkdir -p "$corpus" "$scratch/$name/findings"
  if [ -d "tests/fuzz/seeds/$name" ]; then cp -r "tests/fuzz/seeds/$name/." "$corpus/"; fi
  while read -r seed; do
    [ -n "$seed" ] && cp "$seed" "$corpus/"
  done < <(real_seeds "$name")

  if [ "$mode" = runs ]; then stop=(-runs="$limit"); else stop=(-max_total_time="$limit"); fi
  echo "fuzz: $name, $([ "$mode" = runs ] && echo "$limit inputs" || echo "$limit s"), from $(ls "$corpus" | wc -l) seeds"
  start=$(date +%s)
  # UBSan reports stop the run, as ASan's do; a report of either is a finding.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$binary" "${stop[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/$name/findings/" "$corpus" > "$scratch/$name/log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name/log" | grep -o '[0-9]*$')
    echo "fuzz: $name: ${runs:-?} inputs in $(($(date +%s) - start)) s, no finding"
  else
    failed=1
    echo "fuzz: $name FOUND A FAULT; its log: $scratch/$name/log" >&2
    grep -E "ERROR|runtime error|SUMMARY|Test unit written" "$scratch/$name/log" | head -n 8 >&2 || true
  fi
done

if [ $failed -eq 0 ]; then rm -rf "$scratch"; fi
exit $failed
