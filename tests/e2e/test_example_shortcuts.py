"""The example editor's shortcuts changed as a user changes them, by keyboard only, on a
real X display: Settings > Configure Shortcuts..., type to find View > Zoom Out, press
Ctrl+0 (Reset Zoom's), Reassign, OK. Ctrl+0 then zooms out, also after a restart, and the
settings file holds exactly the two changed items.

The window title shows the zoom, so every step waits for the title it must lead to."""

import os
import sys

from zembra_e2e import (STARTUP_TIMEOUT, Program, Screen, check, focus, main, press, run_tool,
                        wait_for)


def test(program_path, workdir):
    screen = Screen()

    def titled(name, timeout=STARTUP_TIMEOUT):
        return wait_for(f"a window titled \"{name}\"", lambda: screen.named(name),
                        timeout=timeout)[0]

    def gone(name):
        wait_for(f"the window \"{name}\" to close", lambda: not screen.named(name))

    with Program(program_path, workdir) as editor:
        focus(titled("tinyeditor")["id"])
        press("alt+s")            # the Settings menu
        screen.wait_popups(1, "the Settings menu")
        press("Return")           # Configure Shortcuts..., its first item
        dialog = titled("Configure Shortcuts")
        focus(dialog["id"])
        run_tool("xdotool", "type", "--delay", "40", "zoom out")
        press("Tab", "Tab")       # the list, then the shortcut's capture field
        press("ctrl+0", "Return")  # Reset Zoom's: a conflict, with the focus on Reassign
        press("space")            # Reassign
        press("Return")           # OK
        gone("Configure Shortcuts")
        window = titled("tinyeditor")
        focus(window["id"])
        press("ctrl+0")
        titled("tinyeditor (zoom 90%)")
        press("ctrl+q")
        status = editor.wait_exit("Ctrl+Q, the shortcut of File > Quit")
        check(status == 0, f"tinyeditor ended with status {status}")

    settings = os.path.join(workdir, "home", ".config", "zembra", "tinyeditor.conf")
    with open(settings, encoding="utf-8") as file:
        lines = sorted(line.strip() for line in file if "=" in line)
    check(lines == ["resetZoom=", "zoomOut=Ctrl+0"], f"{settings} holds {lines}")

    with Program(program_path, workdir) as editor:
        focus(titled("tinyeditor")["id"])
        press("ctrl+0")
        titled("tinyeditor (zoom 90%)")
        press("ctrl+q")
        status = editor.wait_exit("Ctrl+Q after the restart")
        check(status == 0, f"tinyeditor ended with status {status}")


if __name__ == "__main__":
    sys.exit(main(test))
