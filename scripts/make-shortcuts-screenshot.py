#!/usr/bin/python3
"""Takes docs/shortcuts.png: tinyeditor's Configure Shortcuts dialog with a conflict shown,
as the X server shows it. Run by scripts/make-screenshot.sh under a virtual display of its
own.

  make-shortcuts-screenshot.py TINYEDITOR OUTPUT.png

Everything is done by keyboard, as a user would: Settings > Configure Shortcuts..., type
"zoom", Down to Zoom Out, Tab to its shortcut field and press Ctrl+0, which Reset Zoom
holds. The
editor's own window is put out of the picture, at the bottom right of the screen; the
picture is the dialog with a margin of background around it.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "tests", "e2e"))
from zembra_e2e import (STARTUP_TIMEOUT, Failure, Program, Screen, check, focus, grab,  # noqa: E402
                        press, run_tool, wait_for)

# As for the demo's picture, so the two look alike.
MARGIN = 16
BACKGROUND = "#5e81ac"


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
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program_path, output = sys.argv[1:]
    for tool in ("import", "xsetroot"):
        check(shutil.which(tool), f"{tool} not found; scripts/setup.sh --screenshot installs it")
    workdir = tempfile.mkdtemp(prefix="zembra-screenshot-")
    try:
        screen = Screen()
        run_tool("xsetroot", "-solid", BACKGROUND)

        def titled(name):
            return wait_for(f"a window titled \"{name}\"", lambda: screen.named(name),
                            timeout=STARTUP_TIMEOUT)[0]

        with Program(os.path.abspath(program_path), workdir, args=("-geometry", "400x300+860+600")):
            window = titled("tinyeditor")
            focus(window["id"])
            press("alt+s")
            screen.wait_popups(1, "the Settings menu")
            press("Return")
            dialog = titled("Configure Shortcuts")
            run_tool("xdotool", "windowmove", "--sync", str(dialog["id"]), str(MARGIN), str(MARGIN))
            focus(dialog["id"])
            run_tool("xdotool", "type", "--delay", "40", "zoom")
            press("Down", "Tab", "Tab", "ctrl+0", "Return")
            dialog = titled("Configure Shortcuts")
            wait_drawn(screen, dialog["id"])
            width = dialog["x"] + dialog["width"] + MARGIN
            height = dialog["y"] + dialog["height"] + MARGIN
            run_tool("import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                     f"png:{output}", timeout=30)
        print(f"{output}: {width} x {height}")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
