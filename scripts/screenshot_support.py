"""What the two screenshot scripts share: the virtual screen's background, the settle wait,
the crop of the screen's top-left corner and the run around each script's own steps."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "tests", "e2e"))
from zembra_e2e import Failure, Screen, check, grab, run_tool, wait_for  # noqa: E402

# The pictures share their margin and background, so they look alike.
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


def take(output, width, height):
    """Writes the screen's top-left width x height pixels to output as PNG."""
    run_tool("import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
             f"png:{output}", timeout=30)


def run(steps):
    """Calls steps(screen, workdir) on the plain background with a scratch folder that is
    removed afterwards; returns the process's exit status, 1 with the reason on a Failure."""
    workdir = tempfile.mkdtemp(prefix="zembra-screenshot-")
    try:
        for tool in ("import", "xsetroot"):
            check(shutil.which(tool), f"{tool} not found; scripts/setup.sh --screenshot installs it")
        screen = Screen()
        run_tool("xsetroot", "-solid", BACKGROUND)
        steps(screen, workdir)
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
