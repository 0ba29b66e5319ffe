#!/usr/bin/python3
"""Takes docs/screenshot.png: the demo's window with its File menu open, as the X server
shows it. Run by scripts/make-screenshot.sh under a virtual display of its own.

  make-screenshot.py PROGRAM OUTPUT.png METAINFO.xml.in

The picture is the top-left corner of the screen, of the size the metainfo's screenshot
names, so the metainfo always describes the committed picture; the window sits a margin
away from the corner on a plain background.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "tests", "e2e"))
from zembra_e2e import Failure, Form, Program, Screen, check, grab, press, run_tool  # noqa: E402

MARGIN = 16
BACKGROUND = "#5e81ac"


def declared_size(metainfo):
    text = open(metainfo, encoding="utf-8").read()
    match = re.search(r'<image type="source" width="(\d+)" height="(\d+)">', text)
    check(match, f"{metainfo} names no source image with its width and height")
    return int(match.group(1)), int(match.group(2))


def wait_drawn(screen, window_id):
    """Waits until two grabs of the window, a moment apart, show the same pixels."""
    previous = None
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        current = grab(window_id, screen)
        if current == previous and len(set(current[2])) > 1:
            return
        previous = current
        time.sleep(0.2)
    raise Failure(f"window {window_id:#x} did not settle within 5 s")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program_path, output, metainfo = sys.argv[1:]
    width, height = declared_size(metainfo)
    for tool in ("import", "xsetroot"):
        check(shutil.which(tool), f"{tool} not found; scripts/setup.sh --screenshot installs it")
    run_tool("xsetroot", "-solid", BACKGROUND)
    workdir = tempfile.mkdtemp(prefix="zembra-screenshot-")
    try:
        screen = Screen()
        with Program(os.path.abspath(program_path), workdir) as program:
            form = Form(screen, program)
            form.move(MARGIN, MARGIN)
            form.focus()
            press("alt+f")
            popups = screen.wait_popups(1, "the File menu to open on Alt+F")
            for window in (form.info, popups[0]):
                wait_drawn(screen, window["id"])
            right = max(w["x"] + w["width"] for w in (form.info, popups[0]))
            bottom = max(w["y"] + w["height"] for w in (form.info, popups[0]))
            check(right <= width and bottom <= height,
                  f"the window and its File menu reach to {right} x {bottom}, beyond the "
                  f"{width} x {height} that {metainfo} names: make its screenshot larger")
            run_tool("import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                     f"png:{output}", timeout=30)
        print(f"{output}: {width} x {height}, the window and its File menu to {right} x {bottom}")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
