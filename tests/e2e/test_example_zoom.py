"""The example editor on a real X display: Ctrl++ typed as a user types it (the "+" of
the keymap needs Shift, so the program receives Ctrl+Shift+plus) chooses View > Zoom In
while the text box has the focus, Ctrl+- zooms back out, and Ctrl+Q quits.

The window title shows the zoom, so every step waits for the title it must lead to."""

import sys

from zembra_e2e import STARTUP_TIMEOUT, Program, Screen, check, focus, main, press, wait_for


def test(program_path, workdir):
    screen = Screen()
    with Program(program_path, workdir) as editor:
        def titled(name):
            return wait_for(f"a window titled \"{name}\"", lambda: screen.named(name),
                            timeout=STARTUP_TIMEOUT)[0]

        window = titled("tinyeditor")
        # The X server delivers the focus before the keys that follow it, so the window
        # is active by the time they arrive.
        focus(window["id"])
        press("ctrl+plus")
        titled("tinyeditor (zoom 110%)")
        press("ctrl+minus")
        titled("tinyeditor")
        press("ctrl+q")
        status = editor.wait_exit("Ctrl+Q, the shortcut of File > Quit")
        check(status == 0, f"tinyeditor ended with status {status}")


if __name__ == "__main__":
    sys.exit(main(test))
