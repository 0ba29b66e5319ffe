#!/usr/bin/env python3
"""Turns the JSON of the benchmark runs and the callgrind counts into the results table:
each measurement beside its baseline and beside the hand-built QMenuBar peer.

usage: report.py RESULTS_DIR   (the folder scripts/run-benchmarks.sh writes)
Prints Markdown: medians of the interleaved repetitions and each one's ratio to its
baseline, with the targets beside them (read, never enforced).
"""

import json
import os
import platform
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


def aggregates(path, name):
    """run name -> the aggregate called `name` ("min", "median") in one JSON file."""
    with open(path) as stream:
        data = json.load(stream)
    return {entry["run_name"]: entry for entry in data["benchmarks"]
            if entry.get("aggregate_name") == name}


def ns(entry):
    factor = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
    return entry["real_time"] * factor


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
    _, paste = medians(os.path.join(folder, "paste.json"))
    _, idle = medians(os.path.join(folder, "idle.json"))
    _, search = medians(os.path.join(folder, "search.json"))
    pasted_log_path = os.path.join(folder, "pastedlog.json")
    _, pasted = medians(pasted_log_path) if os.path.exists(pasted_log_path) else ({}, {})
    rows = []

    def row(what, value, baseline_name="", baseline="", ratio="", peer="", peer_ratio="",
            target=""):
        rows.append(f"| {what} | {value} | {baseline_name} | {baseline} | {ratio} | {peer} | "
                    f"{peer_ratio} | {target} |")

    for platform_name, label in (("offscreen", "offscreen"), ("xcb", "Xvfb (xcb)")):
        form = startup.get(f"BM_StartUp/form_{platform_name}/manual_time")
        bare = startup.get(f"BM_StartUp/bare_{platform_name}/manual_time")
        peer = startup.get(f"BM_StartUp/peer_{platform_name}/manual_time")
        if not form or not bare or not peer:
            row(f"start-up to first paint, {label}", "not run")
            continue
        row(f"start-up to first paint, {label}", f"{ms(form):.1f} ms", "bare window",
            f"{ms(bare):.1f} ms", f"{ms(form) / ms(bare):.2f}x", f"{ms(peer):.1f} ms",
            f"{ms(form) / ms(peer):.2f}x", "<= 1.10x bare")
        rss_form, rss_bare, rss_peer = form["rss_MiB"], bare["rss_MiB"], peer["rss_MiB"]
        row(f"resident memory after first paint, {label}", f"{rss_form:.1f} MiB", "bare window",
            f"{rss_bare:.1f} MiB", f"{rss_form - rss_bare:+.1f} MiB", f"{rss_peer:.1f} MiB",
            f"{rss_form - rss_peer:+.1f} MiB", "<= +5 MiB bare")

    build, decode = demo["BM_BuildMenu"], demo["BM_DecodeIcons"]
    row("BuildMenu into a fresh window", f"{ms(build):.2f} ms", "decoding the 39 icon files",
        f"{ms(decode):.2f} ms", f"{ms(build) / ms(decode):.2f}x", target="<= 1.5x")

    empty = demo["BM_Choice/0"]
    for length in (0, 1000, 10000, 100000, 1000000, 10000000):
        entry = demo[f"BM_Choice/{length}"]
        peer = demo.get(f"BM_PeerChoice/{length}")
        target = "<= 2x and <= 1 ms" if length >= 1000000 else ""
        row(f"one choice + repaint, log of {length:,} chars (box {int(entry['box_chars'])})",
            f"{ms(entry) * 1000:.0f} µs", "same on an empty log", f"{ms(empty) * 1000:.0f} µs",
            f"{ms(entry) / ms(empty):.2f}x", f"{ms(peer) * 1000:,.0f} µs" if peer else "",
            f"{ms(entry) / ms(peer):.3f}x" if peer else "", target)

    paste_empty = paste["BM_Choice/0"]
    for length in (1000000, 10000000):
        entry = paste[f"BM_ChoiceAfterPaste/{length}/iterations:2"]
        row(f"first choice after pasting {length:,} chars", f"{ms(entry):.2f} ms",
            "a choice on an empty log", f"{ms(paste_empty):.2f} ms",
            f"{ms(entry) - ms(paste_empty):+.2f} ms",
            target="<= +16 ms" if length == 1000000 else "<= the 1,000,000 case")

    def pasted_log(program, length):
        return pasted.get(f"BM_PastedLog/{program}/{length}/iterations:1/manual_time")

    for length in (1000000, 10000000):
        form, peer = pasted_log("form", length), pasted_log("peer", length)
        what = f"resident memory after pasting {length:,} chars (Ctrl+V) and 20 choices, Xvfb"
        if not form or not peer:
            row(what, "not run")
            continue
        row(what, f"{form['rss_MiB']:.1f} MiB", "same window before the paste",
            f"{form['start_MiB']:.1f} MiB", f"{form['rss_MiB'] - form['start_MiB']:+.1f} MiB",
            f"{peer['rss_MiB']:.1f} MiB", f"{form['rss_MiB'] / peer['rss_MiB']:.2f}x",
            "<= 100 MiB" if length == 10000000 else "")
        row(f"peak resident memory, the same run ({length:,} chars)", f"{form['peak_MiB']:.1f} MiB",
            "same window before the paste", f"{form['start_MiB']:.1f} MiB",
            f"{form['peak_MiB'] - form['start_MiB']:+.1f} MiB", f"{peer['peak_MiB']:.1f} MiB",
            f"{form['peak_MiB'] / peer['peak_MiB']:.2f}x")
        row(f"CPU of the paste itself ({length:,} chars), Xvfb", f"{form['paste_ms']:.0f} ms", "", "",
            "", f"{peer['paste_ms']:,.0f} ms", f"{form['paste_ms'] / peer['paste_ms']:.3f}x")
    empty_form, empty_peer = pasted_log("form", 0), pasted_log("peer", 0)
    for length in (0, 1000000, 10000000):
        form, peer = pasted_log("form", length), pasted_log("peer", length)
        if not form or not peer or not empty_form:
            continue
        row(f"CPU of one choice by Ctrl+Shift+S after pasting {length:,} chars, Xvfb",
            f"{ms(form):.2f} ms", "same, nothing pasted", f"{ms(empty_form):.2f} ms",
            f"{ms(form) / ms(empty_form):.2f}x", f"{ms(peer):,.2f} ms",
            f"{ms(form) / ms(peer):.3f}x", "<= 2x" if length else "")

    quiet = idle["BM_IdleCpu/0/iterations:1/manual_time"]
    for length in (1000000, 10000000):
        full = idle[f"BM_IdleCpu/{length}/iterations:1/manual_time"]
        peer = idle[f"BM_PeerIdleCpu/{length}/iterations:1/manual_time"]
        row(f"idle CPU over {ms(full) / 1000:.0f} s, log of {length:,} chars "
            f"({int(full['text1_paints'])} caret repaints)", f"{full['cpu_percent']:.2f} % of a core",
            "same, empty log", f"{quiet['cpu_percent']:.2f} %", "",
            f"{peer['cpu_percent']:.1f} %", "", "<= 1 %")

    opened, base_open = search["BM_SearchOpen/10000"], search["BM_BaselineOpen/10000"]
    row("search popup: opening at 10,000 items, painted", f"{ms(opened):.2f} ms",
        "QSortFilterProxyModel + QListView", f"{ms(base_open):.2f} ms",
        f"{ms(opened) / ms(base_open):.2f}x", target="<= 16 ms and <= 1.00x")
    for query in range(3):
        typed = search[f"BM_SearchFilter/10000/{query}"]
        base = search[f"BM_BaselineFilter/10000/{query}"]
        row(f"search popup: one keystroke at 10,000 items, \"{('brkpt', 'save all', 's')[query]}\" "
            f"({int(typed['matches'])} matches)", f"{ms(typed):.2f} ms",
            "QSortFilterProxyModel + QListView", f"{ms(base):.2f} ms",
            f"{ms(typed) / ms(base):.2f}x", target="<= 1.00x")

    _, shortcuts = medians(os.path.join(folder, "shortcuts.json"))
    opened = shortcuts["BM_ShortcutsOpen/10000/manual_time"]
    base_open = shortcuts["BM_BaselineOpen/10000/manual_time"]
    row("shortcuts dialog: made, shown and first frame painted at 10,000 items",
        f"{ms(opened):.2f} ms", "QTreeWidget filled the same way", f"{ms(base_open):.2f} ms",
        f"{ms(opened) / ms(base_open):.2f}x", target="<= 16 ms and <= 1.00x")
    typed = shortcuts["BM_ShortcutsFilter/10000"]
    row(f"shortcuts dialog: one keystroke at 10,000 items, \"save all\" "
        f"({int(typed['items'])} matches)", f"{ms(typed):.2f} ms", target="<= 16 ms")

    menubar_path = os.path.join(folder, "menubar.json")
    if os.path.exists(menubar_path):
        _, menubar = medians(menubar_path)
        least = aggregates(menubar_path, "min")
        for items, keyed in ((1000, 0), (100000, 0), (100000, 1)):
            ours = menubar.get(f"BM_MemoryPerItem/{items}/{keyed}/iterations:1")
            peer = menubar.get(f"BM_PeerMemoryPerItem/{items}/{keyed}/iterations:1")
            if not ours or not peer:
                continue
            keys = ", every item with a key" if keyed else ""
            row(f"heap per item at {items:,} items (each leaf with a shortcut and an icon{keys})",
                f"{ours['B_per_item']:,.0f} B", "", "", "", f"{peer['B_per_item']:,.0f} B",
                f"{ours['B_per_item'] / peer['B_per_item']:.3f}x", "<= 1.10x")
        for items in (1000, 10000, 100000):
            paired, middle = least.get(f"BM_Find/{items}"), menubar.get(f"BM_Find/{items}")
            if not paired or not middle:
                continue
            row(f"find() by key at {items:,} items, keys in shuffled order, the least of the "
                f"repetitions (median ratio {middle['ratio']:.2f}x)", f"{paired['find_ns']:.0f} ns",
                "a plain QHash<QString, QAction *>, in the same run by turns",
                f"{paired['plain_ns']:.0f} ns", f"{paired['find_ns'] / paired['plain_ns']:.2f}x",
                target="<= 1.00x and < 100 ns")

    print(f"Machine: {machine(context)}\n")
    print("| measurement | zembra | baseline | baseline median | ratio | hand-built QMenuBar "
          "| against it | target |")
    print("|---|---|---|---|---|---|---|---|")
    print("\n".join(rows))

    counts_path = os.path.join(folder, "callgrind.txt")
    if os.path.exists(counts_path):
        runs = {}
        with open(counts_path) as stream:
            for name, _, count in (line.strip().partition(" ") for line in stream):
                if count:
                    runs.setdefault(name, []).append(int(count))
        # A step run in several rounds counts as its median run.
        counts = {name: sorted(values)[(len(values) - 1) // 2] for name, values in runs.items()}
        print("\nInstructions counted by callgrind (one run each; the start-ups the median of "
              "three interleaved rounds):\n")
        print("| step | instructions | baseline | instructions | ratio | target |")
        print("|---|---|---|---|---|---|")
        for step, what, base, base_what, target in (
                ("startup_form", "start-up to the first flushed paint, offscreen, whole process",
                 "startup_peer", "the hand-built QMenuBar peer", "<= 0.90x"),
                ("startup_form", "start-up to the first flushed paint, offscreen, whole process",
                 "startup_bare", "the bare window", ""),
                ("startup_peer", "the peer's start-up", "startup_bare", "the bare window", ""),
                ("startup_tinyeditor", "tinyeditor's start-up to the first flushed paint, offscreen",
                 "startup_tinyeditor_twin", "its twin on a plain QMenuBar", "<= 1.00x"),
                ("buildmenu_cold", "BuildMenu, first in the process (as at start-up)",
                 "decode_icons", "decoding the 39 files", ""),
                ("buildmenu_warm", "BuildMenu, second in the process",
                 "decode_icons", "decoding the 39 files", ""),
                ("choice_1m", "one choice + repaint, log of 1,000,000 chars",
                 "choice_empty", "same on an empty log", ""),
                ("choice_after_paste", "first choice after pasting 1,000,000 chars",
                 "choice_empty", "a choice on an empty log", "")):
            if step in counts and base in counts:
                print(f"| {what} | {counts[step]:,} | {base_what} | {counts[base]:,} | "
                      f"{counts[step] / counts[base]:.3f}x | {target} |")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
