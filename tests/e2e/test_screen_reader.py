"""What a screen reader user hears: the real program driven by keys with Orca running.

Each step presses its keys and waits, with a deadline, until Orca has said the step's
phrases in order (Orca ends every utterance with its own full stop; key echo such as
"space " comes in between and is skipped). Form1 gets the focus once Orca runs its event
loop, and typing starts only once Orca has announced the window from that focus change:
then the program is known to tell Orca its events, and a key pressed before that may be
lost while Orca settles.

With --report, the walk presses the same keys in any program and prints what Orca said
at each step, checking nothing: the same walk over a stock Qt menu bar gives the
comparison. With --report --log it walks LOG_WALK instead: two choices and the log's
reading, which the stock program can follow all the way.
"""

import os
import re
import sys

from Xlib import X

from atspi_e2e import AccessibilityBus, AccessibleProgram, focus_active, frame, states
from orca_e2e import Orca, OrcaEnded
from zembra_e2e import Failure, Form, Screen, main, press, run_tool, wait_for

# (what the step does, keys, what Orca says, in order)
WALK = [
    ("focus the window", [], ["Form1 frame.", "Click log text.", "Text1."]),
    ("F10", ["F10"], ["File.", "menu."]),
    ("Escape leaves the bar", ["Escape"], ["Click log text.", "Text1."]),
    ("a lone Alt tap", ["alt"], ["File.", "menu."]),
    ("Down opens File", ["Down"], ["New.", "submenu."]),
    ("Down", ["Down"], ["Open.", "submenu."]),
    ("Down", ["Down"], ["Close."]),
    ("Down", ["Down"], ["Add New Item... Shift+Ctrl+A."]),
    ("Down", ["Down"], ["Add Existing Item... Ctrl+D."]),
    ("Down", ["Down"], ["Add Project.", "submenu."]),
    # One Escape at a time, each once the reader has answered the one before, as a person
    # listening does. While a reader listens, Qt holds each key until the reader has seen
    # it and then hands it to the widget that had the focus when it was pressed: a second
    # Escape pressed before the first has closed the menu goes to the closed menu.
    ("Escape closes File", ["Escape"], ["File.", "menu."]),
    ("Escape again leaves the bar", ["Escape"], ["Click log text."]),
    # Edit closed with one Escape leaves the bar in keyboard mode, as a second Escape lost
    # to the closed menu does; the next menu opens from there. Its choice used to leave the
    # focus on the bar, so the reader never came back to the text box before the toggle.
    ("Alt+E", ["alt+e"], ["Undo Ctrl+Z."]),
    ("Escape closes Edit, the bar keeps the focus", ["Escape"], ["Edit.", "menu."]),
    ("Alt+V", ["alt+v"], ["Code F7."]),
    ("T opens Toolbars", ["t"], ["Build check box not checked."]),
    ("Down", ["Down"], ["Debug check box not checked."]),
    ("Down", ["Down"], ["Formatting check box checked."]),
    # Space changes nothing: the next Down lands on the entry after Formatting, in the
    # same submenu.
    ("Space, then Down", ["space", "Down"], ["Full Screen check box not checked."]),
    ("Up", ["Up"], ["Formatting check box checked."]),
    ("Enter on Formatting", ["Return"],
     ["Click log text.", "Menu Item (65) = Formatting.", "notification Formatting not checked."]),
    ("Alt+E", ["alt+e"], ["Undo Ctrl+Z."]),
    ("Down to the disabled Redo", ["Down"], ["Redo grayed Shift+Ctrl+Z."]),
    # Enter on Redo does nothing: the menu is still open and Down goes on to Cut.
    ("Enter on Redo, then Down", ["Return", "Down"], ["Cut Ctrl+X."]),
    ("End goes to the last item", ["End"], ["Goto..."]),
    ("Home goes to the first item", ["Home"], ["Undo Ctrl+Z."]),
    # One Down at a time: a reader still speaking when the next item is reached drops
    # the one before, so a step waits for each item's words before the next key.
    ("Down to Redo again", ["Down"], ["Redo grayed Shift+Ctrl+Z."]),
    ("Down past the disabled Redo", ["Down"], ["Cut Ctrl+X."]),
    ("Enter on Cut", ["Return"], ["Click log text.", "Menu Item (41) = Cu&t."]),
    # Leaving a submenu brings the reader back to its head.
    ("Alt+D", ["alt+d"], ["Windows.", "submenu."]),
    ("Right opens Windows", ["Right"], ["BreakPoints Ctrl+Alt+B."]),
    ("Left closes Windows", ["Left"], ["Windows.", "submenu."]),
    ("Escape closes Debug", ["Escape"], ["Debug.", "menu."]),
    ("Escape leaves the bar", ["Escape"], ["Click log text."]),
    ("Alt+V, then T", ["alt+v", "t"], ["Build check box not checked."]),
    ("Escape closes Toolbars", ["Escape"], ["Toolbars.", "submenu."]),
    ("Escape closes View", ["Escape"], ["View.", "menu."]),
    ("Escape leaves the bar again", ["Escape"], ["Click log text."]),
    # A context menu opened from the keyboard starts on the first item the arrows reach.
    ("Shift+F10 opens the text box's menu", ["shift+F10"], ["Select All."]),
    ("Escape closes it", ["Escape"], ["Click log text."]),
    ("the Menu key opens it", ["Menu"], ["Select All."]),
    ("Escape closes it again", ["Escape"], ["Click log text."]),
    ("Ctrl+Alt+I opens the search", ["ctrl+alt+i"],
     ["Find a menu item text.", "File \u25b8 New \u25b8 Project..., Ctrl+N, 1 of 66."]),
    # Each match is said as the list's current item, once, without "notification".
    ("type wind", ["type:wind"], ["Debug \u25b8 Windows \u25b8 BreakPoints, Ctrl+Alt+B, 1 of 2."]),
    ("Tab goes to the next match", ["Tab"], ["Debug \u25b8 Windows \u25b8 Inmediate, Ctrl+G, 2 of 2."]),
    ("Shift+Tab goes back", ["shift+Tab"],
     ["Debug \u25b8 Windows \u25b8 BreakPoints, Ctrl+Alt+B, 1 of 2."]),
    ("Escape closes the search", ["Escape"], ["Click log text."]),
    ("Ctrl+Alt+I opens the search again", ["ctrl+alt+i"],
     ["Find a menu item text.", "File \u25b8 New \u25b8 Project..., Ctrl+N, 1 of 66."]),
    ("type brkpt", ["type:brkpt"], ["Debug \u25b8 Windows \u25b8 BreakPoints, Ctrl+Alt+B, 1 of 1."]),
    ("Enter", ["Return"], ["Click log text.", "Menu Item (82) = &BreakPoints."]),
    # The log, read as a reader reads text, the caret at its start. Say-all speaks each
    # log line with its line end.
    ("say all (KP_Add)", ["KP_Add"],
     ["Menu Item (82) = &BreakPoints\r\n", "Menu Item (41) = Cu&t\r\n",
      "Menu Item (65) = Formatting\r\n", "Text1"]),
    # Flat review reads what the screen shows at the review place.
    ("flat review: the word (KP_Begin)", ["KP_Begin"], ["Menu "]),
    ("flat review: the character (KP_Down)", ["KP_Down"], ["M"]),
    # Moving the caret by words reads the word passed over, by characters the character.
    ("Ctrl+Right", ["ctrl+Right"], ["Menu"]),
    ("Ctrl+Right again", ["ctrl+Right"], ["Item"]),
    ("Right", ["Right"], ["8"]),  # the caret stopped before "(82)"
]

# The log read by lines, words and characters with the caret on a known line. Each log
# line is a line of its own to the reader: Up and Down move the caret between them and
# Orca says the line it lands on, and flat review (whose Line is what shares a row on
# screen) reads the caret's log line, its word and its character. Flat review gives a
# line with its line end.
LOG_STEPS = [
    ("Home", ["Home"], ["M"]),
    ("Ctrl+Right past the log's first word", ["ctrl+Right"], ["Menu"]),
    ("Down to the second log line", ["Down"], ["Menu Item (41) = Cu&t"]),
    ("flat review: the line (KP_Up)", ["KP_Up"], ["Menu Item (41) = Cu&t\r\n"]),
    ("flat review: its word (KP_Begin)", ["KP_Begin"], ["Item "]),
    ("flat review: its character (KP_Down)", ["KP_Down"], ["I"]),
    ("Up to the first log line", ["Up"], ["Menu Item (82) = &BreakPoints"]),
    ("flat review: that line (KP_Up)", ["KP_Up"], ["Menu Item (82) = &BreakPoints\r\n"]),
]
WALK += LOG_STEPS

# For --report only: two choices by keys that do the same in a stock Qt menu bar, then the
# log's steps, in a program of its own. The walk's later steps use what only zembra has
# (the search popup), and a stock program is somewhere else by the time the walk reads
# the log.
LOG_WALK = [
    ("focus the window", [], ["Form1 frame."]),
    ("Alt+E", ["alt+e"], []),
    ("Enter chooses Undo", ["Return"], []),
    ("Alt+V, then T", ["alt+v", "t"], []),
    ("Enter chooses Build", ["Return"], []),
] + LOG_STEPS

# What Orca echoes when a modifier goes down.
HELD_ECHO = {"alt": "left alt ", "ctrl": "left control "}

# Steps whose first utterance must be the echo of their own first key: the step before
# ended on its last phrase. Opening the search must end on the filter line and its first
# match, said once, not on the window behind it nor on the popup read out again.
ECHO_FIRST = {"type wind", "type brkpt"}


def send(keys, orca):
    for key in keys:
        if key.startswith("type:"):
            run_tool("xdotool", "type", "--delay", "60", key[len("type:"):])
        elif key == "alt" or re.fullmatch(r"(alt|ctrl)\+[^+]+", key):
            # The modifier held until the reader has answered it, then the key, if any, as
            # a person types them. While a reader listens, Qt hands it each key and acts on
            # the key only once it has answered; keys a few microseconds apart can then
            # take effect out of order (a menu opened by the letter closes again on the
            # late Alt; Right moves by a character after a late Ctrl). Orca's echo of the
            # modifier is its answer.
            modifier, _, rest = key.partition("+")
            run_tool("xdotool", "keydown", modifier)
            try:
                orca.wait_for_phrases(f"holding {modifier}", [HELD_ECHO[modifier]])
                if rest:
                    press(rest)
            finally:
                run_tool("xdotool", "keyup", modifier)
        else:
            if key.startswith("KP_"):  # Orca's own keys (its desktop layout)
                orca.wait_idle()
            press(key)


def focus_until_announced(screen, form, window, orca, tries=4):
    """Moves the focus to Form1, from elsewhere, until Orca announces it. Orca runs its
    event loop by now, but the program learns who listens from the registry's signals, one
    per listener, and on a loaded machine may not have taken them all in yet; a focus
    change it made before that goes unannounced, and away and back again tries anew."""
    for attempt in range(tries):
        if "active" in states(window):
            screen.dpy.set_input_focus(X.PointerRoot, X.RevertToPointerRoot, X.CurrentTime)
            screen.dpy.sync()
            wait_for("Form1 to become inactive", lambda: "active" not in states(window))
        focus_active(form, window)
        try:
            return orca.wait_for_phrases("focusing Form1", ["Form1 frame."])
        except OrcaEnded:
            raise
        except Failure:
            if attempt == tries - 1:
                raise
            print(f"Orca did not announce Form1 on focusing it (try {attempt + 1}); again",
                  file=sys.stderr)


def walk(program_path, workdir, report, steps=WALK):
    os.environ["QT_ACCESSIBILITY"] = "1"
    heard = []
    with AccessibilityBus(workdir), AccessibleProgram(program_path, workdir) as program:
        screen = Screen()
        form = Form(screen, program)
        window = frame(program.application(), "Form1")
        with Orca(workdir) as orca:
            orca.wait_ready()
            for step, (what, keys, phrases) in enumerate(steps):
                if step == 0:
                    said = focus_until_announced(screen, form, window, orca)
                    said += (orca.wait_quiet() if report else
                             orca.wait_for_phrases(what, phrases[1:]))
                else:
                    send(keys, orca)
                    said = orca.wait_quiet() if report else orca.wait_for_phrases(what, phrases)
                if what in ECHO_FIRST and not report and not said[0].endswith(" "):
                    raise Failure(f"before {what}, Orca said {said[0]!r} after "
                                  f"{steps[step - 1][2][-1]!r}; it said {said!r}")
                heard.append((what, said))
            program.check_quiet()
    return heard


def test(program_path, workdir):
    walk(program_path, workdir, report=False)


def report(program_path, workdir, steps=WALK):
    for what, said in walk(program_path, workdir, report=True, steps=steps):
        # Key echo and flat review's words end in a space, log lines in their line end:
        # those are quoted.
        spoken = " ".join(repr(text) if text.endswith(" ") or "\r" in text else text
                          for text in said)
        print(f"| {what} | {spoken} |")


if __name__ == "__main__":
    if "--report" in sys.argv:
        sys.argv.remove("--report")
        steps = WALK
        if "--log" in sys.argv:
            sys.argv.remove("--log")
            steps = LOG_WALK
        sys.exit(main(lambda program, workdir: report(program, workdir, steps)))
    sys.exit(main(test))
