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
import sys

from screenshot_support import MARGIN, run, take, wait_drawn
from zembra_e2e import STARTUP_TIMEOUT, Program, focus, press, run_tool, wait_for  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program_path, output = sys.argv[1:]

    def steps(screen, workdir):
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
            take(output, width, height)
        print(f"{output}: {width} x {height}")

    return run(steps)


if __name__ == "__main__":
    sys.exit(main())
