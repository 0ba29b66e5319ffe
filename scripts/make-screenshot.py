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
import sys

from screenshot_support import MARGIN, run, take, wait_drawn
from zembra_e2e import Form, Program, check, press  # noqa: E402 (path set by screenshot_support)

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


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program_path, output, metainfo = sys.argv[1:]

    def steps(screen, workdir):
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
            take(output, width, height)
        record_size(metainfo, width, height)
        print(f"{output}: {width} x {height}, recorded in {metainfo}")

    return run(steps)


if __name__ == "__main__":
    sys.exit(main())
