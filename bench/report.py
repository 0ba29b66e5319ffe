#!/usr/bin/env python3
"""Turns the JSON of the benchmark runs and the callgrind counts into the results table.

usage: report.py RESULTS_DIR   (the folder scripts/run-benchmarks.sh writes)
Prints Markdown: medians of the interleaved repetitions and each one's ratio to its
baseline, with the targets beside them (read, never enforced).
"""

import json
import os
import platform
import re
import subprocess
import sys


def medians(path):
    """name -> the median aggregate of each benchmark in one JSON file."""
    with open(path) as stream:
        data = json.load(stream)
    found, single = {}, {}
    for entry in data["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            found[entry["run_name"]] = entry
        elif entry.get("run_type") == "iteration":
            single.setdefault(entry["run_name"], entry)
    # A run of one repetition has no aggregates: its one result is the median.
    for name, entry in single.items():
        found.setdefault(name, entry)
    return data.get("context", {}), found


def ms(entry):
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
    return entry["real_time"] * factor


def machine(context):
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as stream:
            for line in stream:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    qt = subprocess.run(["qtpaths6", "--qt-version"], capture_output=True, text=True).stdout.strip()
    return (f"{model}, {context.get('num_cpus', os.cpu_count())} CPUs, Linux {platform.release()}, "
            f"Qt {qt or '?'}, Release build; run {context.get('date', '?')}")


def main(folder):
    context, startup = medians(os.path.join(folder, "startup.json"))
    _, demo = medians(os.path.join(folder, "demo.json"))
    _, idle = medians(os.path.join(folder, "idle.json"))
    rows = []

    def row(what, value, baseline_name, baseline, ratio, target):
        rows.append(f"| {what} | {value} | {baseline_name} | {baseline} | {ratio} | {target} |")

    for platform_name, label in (("offscreen", "offscreen"), ("xcb", "Xvfb (xcb)")):
        form = startup.get(f"BM_StartUp/form_{platform_name}/manual_time")
        bare = startup.get(f"BM_StartUp/bare_{platform_name}/manual_time")
        if not form or not bare:
            row(f"start-up to first paint, {label}", "not run", "bare window", "", "", "<= 1.10x")
            continue
        row(f"start-up to first paint, {label}", f"{ms(form):.1f} ms", "bare window",
            f"{ms(bare):.1f} ms", f"{ms(form) / ms(bare):.2f}x", "<= 1.10x")
        rss_form, rss_bare = form["rss_MiB"], bare["rss_MiB"]
        row(f"resident memory after first paint, {label}", f"{rss_form:.1f} MiB", "bare window",
            f"{rss_bare:.1f} MiB", f"+{rss_form - rss_bare:.1f} MiB", "<= +5 MiB")

    build, decode = demo["BM_BuildMenu"], demo["BM_DecodeIcons"]
    row("BuildMenu into a fresh window", f"{ms(build):.2f} ms", "decoding the 39 icon files",
        f"{ms(decode):.2f} ms", f"{ms(build) / ms(decode):.2f}x", "<= 1.5x")

    empty = demo["BM_Choice/0"]
    for length in (1000, 10000, 100000, 1000000):
        entry = demo[f"BM_Choice/{length}"]
        target = "<= 2x and <= 1 ms" if length == 1000000 else ""
        row(f"one choice + repaint, log of {length:,} chars (box {int(entry['box_chars'])})",
            f"{ms(entry) * 1000:.0f} µs", "same on an empty log", f"{ms(empty) * 1000:.0f} µs",
            f"{ms(entry) / ms(empty):.2f}x", target)

    quiet, full = idle["BM_IdleCpu/0/iterations:1/manual_time"], \
        idle["BM_IdleCpu/1000000/iterations:1/manual_time"]
    row(f"idle CPU over {ms(full) / 1000:.0f} s, log of 1,000,000 chars "
        f"({int(full['text1_paints'])} caret repaints)", f"{full['cpu_percent']:.2f} % of a core",
        "same, empty log", f"{quiet['cpu_percent']:.2f} %", "", "<= 1 %")

    print(f"Machine: {machine(context)}\n")
    print("| measurement | median | baseline | baseline median | ratio | target |")
    print("|---|---|---|---|---|---|")
    print("\n".join(rows))

    counts_path = os.path.join(folder, "callgrind.txt")
    if os.path.exists(counts_path):
        with open(counts_path) as stream:
            counts = {name: int(count) for name, _, count in
                      (line.strip().partition(" ") for line in stream) if count}
        print("\nInstructions counted by callgrind (one run each):\n")
        print("| step | instructions | baseline | instructions | ratio |")
        print("|---|---|---|---|---|")
        for step, what, base, base_what in (
                ("buildmenu_cold", "BuildMenu, first in the process (as at start-up)",
                 "decode_icons", "decoding the 39 files"),
                ("buildmenu_warm", "BuildMenu, second in the process",
                 "decode_icons", "decoding the 39 files"),
                ("choice_1m", "one choice + repaint, log of 1,000,000 chars",
                 "choice_empty", "same on an empty log")):
            if step in counts and base in counts:
                print(f"| {what} | {counts[step]:,} | {base_what} | {counts[base]:,} | "
                      f"{counts[step] / counts[base]:.2f}x |")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
