#!/usr/bin/env python3
"""Plots the CPU time of one choice against the log's length, zembra and the hand-built
peer, on log axes, from the benchmark's own output.

usage: plot.py RESULTS_DIR   (the folder scripts/run-benchmarks.sh writes)
Reads demo.json there and writes choice-cost.png beside it; from pastedlog.json, if
there, pasted-log-memory.png: resident memory after a real paste, zembra and the peer.
"""

import os
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 (the backend is chosen first)

from report import medians  # noqa: E402

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def cpu_medians(path, family):
    """log length -> median CPU time in ms of one choice, for BM_<family>/N."""
    _, found = medians(path)
    pattern = re.compile(rf"^BM_{family}/(\d+)$")
    return dict(sorted((int(match.group(1)), entry["cpu_time"] * UNIT_MS[entry["time_unit"]])
                       for name, entry in found.items() if (match := pattern.match(name))))


def plot_pasted_log(folder):
    """pasted-log-memory.png: resident memory after a real paste of N characters and 20
    choices, zembra and the peer, beside the size of the text itself."""
    path = os.path.join(folder, "pastedlog.json")
    if not os.path.exists(path):
        return
    _, found = medians(path)
    pattern = re.compile(r"^BM_PastedLog/(form|peer)/(\d+)/")
    series = {"form": {}, "peer": {}}
    for name, entry in found.items():
        if (match := pattern.match(name)):
            series[match.group(1)][int(match.group(2))] = entry["rss_MiB"]
    figure, axes = plt.subplots(figsize=(7, 4.5), dpi=100)
    for program, label, style in (("form", "zembra", "o-"), ("peer", "hand-built QMenuBar", "s--")):
        points = dict(sorted(series[program].items()))
        axes.plot(list(points), list(points.values()), style, label=label)
    start = series["form"].get(0)
    if start is not None:
        lengths = sorted(series["form"])
        # UTF-16: two bytes a character, on top of the window before the paste.
        axes.plot(lengths, [start + 2 * n / 2**20 for n in lengths], ":", color="grey",
                  label="window before the paste + the text (UTF-16)")
    axes.axhline(100, color="grey", linewidth=0.8, linestyle="-.")
    axes.text(1.1e3, 108, "target at 10 M (100 MiB)", color="grey", fontsize=8)
    axes.set_xscale("symlog", linthresh=1e5, linscale=0.5)
    axes.set_yscale("log")
    axes.set_xlim(0, 2e7)
    axes.set_xticks([0, 1e5, 1e6, 1e7])
    axes.set_xticklabels(["0", "100 K", "1 M", "10 M"])
    axes.set_xlabel("characters pasted by Ctrl+V (then 20 choices)")
    highest = max([100.0] + [value for points in series.values() for value in points.values()])
    ticks = [tick for tick in (25, 50, 100, 200, 400, 800, 1600, 3200) if tick <= 1.5 * highest]
    axes.set_yticks(ticks)
    axes.set_yticklabels([str(tick) for tick in ticks])
    axes.minorticks_off()
    axes.set_ylabel("resident memory (MiB)")
    axes.set_title("Resident memory after a real paste into the click log, Xvfb")
    axes.grid(True, which="major", linewidth=0.4)
    axes.legend()
    figure.tight_layout()
    figure.savefig(os.path.join(folder, "pasted-log-memory.png"))


def main(folder):
    plot_pasted_log(folder)
    demo = os.path.join(folder, "demo.json")
    series = (("Choice", "zembra", "o-"), ("PeerChoice", "hand-built QMenuBar", "s--"))
    figure, axes = plt.subplots(figsize=(7, 4.5), dpi=100)
    for family, label, style in series:
        points = cpu_medians(demo, family)
        axes.plot(list(points), list(points.values()), style, label=label)
    # A log axis has no 0: the empty log sits on the linear stretch below 1,000.
    axes.set_xscale("symlog", linthresh=1000, linscale=0.5)
    axes.set_yscale("log")
    axes.set_xlim(0, 2e7)
    axes.set_xticks([0, 1e3, 1e4, 1e5, 1e6, 1e7])
    axes.set_xticklabels(["0", "1 K", "10 K", "100 K", "1 M", "10 M"])
    axes.axhline(16.7, color="grey", linewidth=0.8, linestyle=":")
    axes.text(1.1e3, 19, "one frame (16.7 ms)", color="grey", fontsize=8)
    axes.set_xlabel("log length (characters)")
    axes.set_ylabel("CPU time of one choice + repaint (ms)")
    axes.set_title("One menu choice against the length of the click log")
    axes.grid(True, which="major", linewidth=0.4)
    axes.legend()
    figure.tight_layout()
    figure.savefig(os.path.join(folder, "choice-cost.png"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
