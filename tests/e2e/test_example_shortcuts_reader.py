"""What a screen reader user hears while changing a shortcut in the example editor: the
real tinyeditor driven by keys with Orca running, through Settings > Configure
Shortcuts..., finding View > Zoom Out by typing, pressing Reset Zoom's Ctrl+0, Reassign
and OK.

Each step presses its keys and waits, with a deadline, until Orca has said the step's
phrases in order (key echo comes in between and is skipped). With --report, it prints
what Orca said at each step, checking nothing.
"""

import os
import sys

from atspi_e2e import AccessibilityBus, AccessibleProgram, frame, states
from orca_e2e import Orca, run_walk, send_keys
from zembra_e2e import Screen, focus, press, wait_for

ARROW = "\u25b8"

# (what the step does, keys, what Orca says, in order)
WALK = [
    ("focus the window", [], ["tinyeditor frame."]),
    ("Alt+S opens Settings", ["alt+s"], ["Configure Shortcuts..."]),
    ("Enter opens the dialog: the filter line and the first item", ["Return"],
     ["Find: text.", f"File {ARROW} Open..., Ctrl+O; 1 of 19."]),
    ("type zoom out", ["type:zoom out"], [f"notification View {ARROW} Zoom Out, Ctrl+-; 1 of 1."]),
    ("Enter goes on to the shortcut field", ["Return"],
     ["Shortcut: text.", "Ctrl+-",
      f"For View {ARROW} Zoom Out. Press the keys of the new shortcut; Tab moves on, "
      "Escape keeps Ctrl+-."]),
    ("Ctrl+0 and Enter: a conflict", ["ctrl+0", "Return"],
     ["Reassign push button.",
      f"notification Conflict: Ctrl+0 is already the shortcut of View {ARROW} Reset Zoom. "
      f"Reassign it to View {ARROW} Zoom Out, or keep the old shortcut?"]),
    ("Space on Reassign", ["space"],
     [f"notification Reassigned; taken from View {ARROW} Reset Zoom.", "Shortcut: text.",
      "Ctrl+0."]),
    ("Enter is OK", ["Return"], []),
]


class Window:
    """The editor's main window, for focus_active()."""

    def __init__(self, screen):
        self.info = wait_for("the window titled \"tinyeditor\"",
                             lambda: screen.named("tinyeditor"), timeout=15)[0]

    def focus(self):
        focus(self.info["id"])


def walk(program_path, workdir, report):
    os.environ["QT_ACCESSIBILITY"] = "1"
    heard = []
    with AccessibilityBus(workdir), AccessibleProgram(program_path, workdir) as program:
        screen = Screen()
        window = Window(screen)
        accessible = frame(program.application(), "tinyeditor")
        with Orca(workdir) as orca:
            for step, (what, keys, phrases) in enumerate(WALK):
                if step == 0:
                    window.focus()
                    wait_for("tinyeditor to become the active window",
                             lambda: "active" in states(accessible))
                else:
                    send_keys(keys, orca)
                said = orca.wait_quiet() if report else orca.wait_for_phrases(what, phrases)
                heard.append((what, said))
            # OK applied the change: Ctrl+0 zooms out now.
            wait_for("the dialog to close", lambda: not screen.named("Configure Shortcuts"))
            window.focus()
            press("ctrl+0")
            wait_for("the title \"tinyeditor (zoom 90%)\" after Ctrl+0",
                     lambda: screen.named("tinyeditor (zoom 90%)"))
            program.check_quiet()
    return heard



if __name__ == "__main__":
    sys.exit(run_walk(walk))
