"""The example editor with Orca running: what a reader hears of the parts a Qt program
adds. Zoom In's shortcut Ctrl++ is spoken (it reaches Orca in GTK's syntax as
"<Control>plus"), and the zoom levels, an exclusive QActionGroup, are heard as radio
buttons with their state; choosing one says its new state.

With --report it prints what Orca said at each step, checking nothing."""

import os
import sys

from atspi_e2e import AccessibilityBus, AccessibleProgram, frame, states
from orca_e2e import Orca, run_walk, send_keys
from zembra_e2e import Screen, focus, wait_for

# (what the step does, keys, what Orca says, in order)
WALK = [
    ("focus the window", [], ["tinyeditor frame."]),
    ("Alt+V", ["alt+v"], ["Word Wrap check box checked."]),
    ("Down to Zoom In", ["Down"], ["Zoom In Ctrl++"]),
    ("Down to Zoom Out", ["Down"], ["Zoom Out Ctrl+-"]),
    ("Down, Down to Zoom Level", ["Down", "Down"], ["Zoom Level.", "submenu."]),
    ("Right opens it", ["Right"], ["50%", "not selected radio button"]),
    ("Down", ["Down"], ["100%", "selected radio button"]),
    # Enter only once the reader has said where Down went: a reader that is still busy
    # when the menu closes drops what it had not said yet.
    ("Down to 150%", ["Down"], ["150%", "not selected radio button"]),
    ("Enter on 150%", ["Return"], ["notification 150% checked."]),
]


def walk(program_path, workdir, report):
    os.environ["QT_ACCESSIBILITY"] = "1"
    heard = []
    with AccessibilityBus(workdir), AccessibleProgram(program_path, workdir) as program:
        screen = Screen()
        window = frame(program.application(), "tinyeditor")
        with Orca(workdir) as orca:
            for what, keys, phrases in WALK:
                if not keys:
                    wid = wait_for("the tinyeditor window", lambda: screen.named("tinyeditor"))[0]["id"]
                    focus(wid)
                    wait_for("tinyeditor to become active", lambda: "active" in states(window))
                else:
                    send_keys(keys, orca)
                said = orca.wait_quiet() if report else orca.wait_for_phrases(what, phrases)
                heard.append((what, said))
    return heard



if __name__ == "__main__":
    sys.exit(run_walk(walk))
