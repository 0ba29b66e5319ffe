#!/usr/bin/env bash
# Builds the benchmarks in Release (build-release/, apart from the test build) and runs
# them all: each measurement beside its baseline in one run, repetitions interleaved at
# random, then the instruction counts under callgrind. Writes build-release/bench-results/
# (JSON, callgrind files, results.md) and prints the results table.
#   REPETITIONS=10 (start-up and in-process), IDLE_REPETITIONS=3 (10 s each)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests --packages-only

repetitions=${REPETITIONS:-10}
idle_repetitions=${IDLE_REPETITIONS:-3}
build=build-release
out=$build/bench-results

cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DZEMBRA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build $build --parallel --target bench_demo bench_startup callgrind_probe
rm -rf "$out"
mkdir -p "$out"

common=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
        --benchmark_report_aggregates_only=true --benchmark_out_format=json)
# Its own X display, which Xvfb picks free, so another run of the tests cannot share it.
xvfb=(/usr/bin/python3 tests/support/virtual_display.py)
export QT_QPA_PLATFORM=offscreen

echo "== start-up to first paint, offscreen and Xvfb, as whole processes"
"${xvfb[@]}" $build/bin/bench_startup "${common[@]}" --benchmark_min_time=1 \
  --benchmark_out="$out/startup.json"

echo "== menu build and choices, offscreen"
$build/bin/bench_demo "${common[@]}" --benchmark_min_time=0.5 \
  --benchmark_filter='BM_BuildMenu|BM_DecodeIcons|BM_Choice' --benchmark_out="$out/demo.json" \
  2> >(grep -v propagateSizeHints >&2)

echo "== idle CPU, offscreen"
$build/bin/bench_demo "${common[@]}" --benchmark_repetitions="$idle_repetitions" \
  --benchmark_filter='BM_IdleCpu' --benchmark_out="$out/idle.json" \
  2> >(grep -v propagateSizeHints >&2)

echo "== instruction counts under callgrind"
# One run per step; only the named function (and what it calls) is counted.
count() { # count NAME MODE
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect="zembra_measured_$1" \
    --callgrind-out-file="$out/callgrind.$1" $build/bin/callgrind_probe "$2" >/dev/null 2>&1
  echo "$1 $(sed -n 's/^totals: *//p' "$out/callgrind.$1")" >> "$out/callgrind.txt"
}
count buildmenu_cold buildmenu
count buildmenu_warm buildmenu
count decode_icons buildmenu
count choice_empty choice
count choice_1m choice
cat "$out/callgrind.txt"

python3 bench/report.py "$out" | tee "$out/results.md"
