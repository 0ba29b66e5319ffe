#!/usr/bin/env bash
# Builds the benchmarks in Release (build-release/, apart from the test build) and runs
# them all: each measurement beside its baselines (the hand-built QMenuBar peer, the bare
# window, the same step on an empty log) in one run, repetitions interleaved at random,
# then the instruction counts under callgrind. Writes build-release/bench-results/ (JSON,
# callgrind files, results.md, choice-cost.png, the plot of a choice's CPU time against
# the log's length, and pasted-log-memory.png, of memory after a real paste) and prints
# the results table.
#   REPETITIONS=10 (start-up, in-process, search), PASTE_REPETITIONS=5,
#   IDLE_REPETITIONS=3 (10 s each), PASTED_LOG_REPETITIONS=3 (a real paste on X11)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests --packages-only

repetitions=${REPETITIONS:-10}
paste_repetitions=${PASTE_REPETITIONS:-5}
idle_repetitions=${IDLE_REPETITIONS:-3}
pasted_log_repetitions=${PASTED_LOG_REPETITIONS:-3}
build=build-release
out=$build/bench-results
# Debian's Python, which has Debian's matplotlib.
python=/usr/bin/python3

cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DZEMBRA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build $build --parallel --target bench_demo bench_startup bench_search bench_shortcuts \
  bench_menubar callgrind_probe bench_pastedlog bench_firstpaint_tinyeditor \
  bench_firstpaint_tinyeditor_twin
rm -rf "$out"
mkdir -p "$out"

common=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
        --benchmark_report_aggregates_only=true --benchmark_out_format=json)
# Its own X display, which Xvfb picks free, so another run of the tests cannot share it.
xvfb=(/usr/bin/python3 tests/support/virtual_display.py)
export QT_QPA_PLATFORM=offscreen
quiet() { grep -v -e propagateSizeHints -e "does not support" >&2; }

echo "== start-up to first paint, offscreen and Xvfb, as whole processes"
"${xvfb[@]}" $build/bin/bench_startup "${common[@]}" --benchmark_min_time=1 \
  --benchmark_out="$out/startup.json"

echo "== menu build and choices, zembra and the hand-built peer, offscreen"
$build/bin/bench_demo "${common[@]}" --benchmark_min_time=0.5 \
  --benchmark_filter='BM_BuildMenu|BM_DecodeIcons|BM_Choice/|BM_PeerChoice' \
  --benchmark_out="$out/demo.json" 2> >(quiet)

echo "== the first choice after a paste, offscreen"
$build/bin/bench_demo "${common[@]}" --benchmark_repetitions="$paste_repetitions" \
  --benchmark_min_time=0.5 --benchmark_filter='BM_ChoiceAfterPaste|BM_Choice/0$' \
  --benchmark_out="$out/paste.json" 2> >(quiet)

echo "== idle CPU, zembra and the hand-built peer, offscreen"
$build/bin/bench_demo "${common[@]}" --benchmark_repetitions="$idle_repetitions" \
  --benchmark_filter='BM_IdleCpu|BM_PeerIdleCpu' --benchmark_out="$out/idle.json" 2> >(quiet)

echo "== the click log after a real Ctrl+V and 20 choices, zembra and the hand-built peer, Xvfb"
"${xvfb[@]}" $build/bin/bench_pastedlog "${common[@]}" \
  --benchmark_repetitions="$pasted_log_repetitions" --benchmark_out="$out/pastedlog.json"

echo "== the search popup at 10,000 items against its baseline, offscreen"
$build/bin/bench_search "${common[@]}" --benchmark_min_time=0.5 \
  --benchmark_filter='(BM_SearchOpen|BM_BaselineOpen)/10000$|(BM_SearchFilter|BM_BaselineFilter)/10000/' \
  --benchmark_out="$out/search.json" 2> >(quiet)

echo "== the shortcuts dialog at 10,000 items against a QTreeWidget, offscreen"
$build/bin/bench_shortcuts "${common[@]}" --benchmark_min_time=0.5 \
  --benchmark_filter='/10000' --benchmark_out="$out/shortcuts.json" 2> >(quiet)

echo "== MenuBar at 1,000 to 100,000 items: key presses, removal, deletion, heap per item, find(), offscreen"
$build/bin/bench_menubar --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out_format=json --benchmark_min_time=0.2 --benchmark_out="$out/menubar.json" 2> >(quiet)

echo "== instruction counts under callgrind"
# One run per step; only the named function (and what it calls) is counted.
count() { # count NAME MODE [ARGUMENT]
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect="zembra_measured_$1" \
    --callgrind-out-file="$out/callgrind.$1" $build/bin/callgrind_probe "${@:2}" >/dev/null 2>&1
  echo "$1 $(sed -n 's/^totals: *//p' "$out/callgrind.$1")" >> "$out/callgrind.txt"
}
count buildmenu_cold buildmenu
count buildmenu_warm buildmenu
count decode_icons buildmenu
count choice_empty choice
count choice_1m choice
count choice_after_paste paste 1000000
# Whole processes from their start to the first flushed paint, in three interleaved rounds:
# fontconfig's reading of its configuration varies by up to 0.3 M instructions from run to
# run of the same program, and the report takes each program's median.
for round in 1 2 3; do
  for program in form peer bare tinyeditor tinyeditor_twin; do
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.startup_$program.$round" \
      $build/bin/bench_firstpaint_$program >/dev/null 2>&1
    echo "startup_$program $(sed -n 's/^totals: *//p' "$out/callgrind.startup_$program.$round")" \
      >> "$out/callgrind.txt"
  done
done
cat "$out/callgrind.txt"

$python bench/plot.py "$out"
$python bench/report.py "$out" | tee "$out/results.md"
