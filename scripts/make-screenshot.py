#!/usr/bin/python3
"""Takes docs/screenshot.png: the demo's window with its File menu open, as the X server
shows it. Run by scripts/make-screenshot.sh under a virtual display of its own.

  make-screenshot.py PROGRAM OUTPUT.png METAINFO.xml.in

The picture is the top-left corner of the screen: the window a margin away from the
corner on a plain background, its File menu below it and as much margin again on the
right and at the bottom. The size goes into the metainfo's screenshot, so the metainfo
always describes the committed picture.
"""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "tests", "e2e"))
from zembra_e2e import (Failure, Form, Program, Screen, check, grab, press, run_tool,  # noqa: E402
                        wait_for)

MARGIN = 16
BACKGROUND = "#5e81ac"


IMAGE_SIZE = re.compile(r'(<image type="source" width=")(\d+)(" height=")(\d+)(">)')


def record_size(metainfo, width, height):
    """Writes the picture's size into the metainfo's source image."""
    with open(metainfo, encoding="utf-8") as f:
        text = f.read()
    check(len(IMAGE_SIZE.findall(text)) == 1,
          f"{metainfo} names no source image with its width and height, or more than one")
    text = IMAGE_SIZE.sub(lambda m: f"{m[1]}{width}{m[3]}{height}{m[5]}", text)
    with open(metainfo, "w", encoding="utf-8") as f:
        f.write(text)


def wait_drawn(screen, window_id):
    """Waits until two grabs of the window, a moment apart, show the same pixels."""
    previous = [None]

    def settled():
        current = grab(window_id, screen)
        same = current == previous[0] and len(set(current[2])) > 1
        previous[0] = current
        return same

    wait_for(f"window {window_id:#x} to settle", settled, interval=0.2)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program_path, output, metainfo = sys.argv[1:]
    for tool in ("import", "xsetroot"):
        check(shutil.which(tool), f"{tool} not found; scripts/setup.sh --screenshot installs it")
    workdir = tempfile.mkdtemp(prefix="zembra-screenshot-")
    try:
        screen = Screen()
        run_tool("xsetroot", "-solid", BACKGROUND)
        with Program(os.path.abspath(program_path), workdir) as program:
            form = Form(screen, program)
            form.move(MARGIN, MARGIN)
            form.focus()
            press("alt+f")
            popups = screen.wait_popups(1, "the File menu to open on Alt+F")
            for window in (form.info, popups[0]):
                wait_drawn(screen, window["id"])
            width = max(w["x"] + w["width"] for w in (form.info, popups[0])) + MARGIN
            height = max(w["y"] + w["height"] for w in (form.info, popups[0])) + MARGIN
            run_tool("import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                     f"png:{output}", timeout=30)
        record_size(metainfo, width, height)
        print(f"{output}: {width} x {height}, recorded in {metainfo}")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
