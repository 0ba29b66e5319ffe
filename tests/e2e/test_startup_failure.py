"""The program without its Images folder: an error dialog instead of Form1, status 1."""

import os
import shutil
import sys
import time

from zembra_e2e import (STARTUP_TIMEOUT, Program, Screen, check, focus, main, press,
                        wait_for)


def test(program_path, workdir):
    app_dir = os.path.join(workdir, "app")
    os.makedirs(app_dir)
    lonely = shutil.copy2(program_path, app_dir)
    missing_icon = os.path.join(app_dir, "Images", "AddNewItem.ico")

    screen = Screen()
    with Program(lonely, workdir) as program:
        def dialog():
            check(not screen.named("Form1"), "Form1 was shown although the menu failed")
            check(program.running(), f"the program ended with status "
                                     f"{program.process.returncode} without a dialog")
            return screen.named("zembra-demo")

        found = wait_for("an error dialog titled zembra-demo", dialog, timeout=STARTUP_TIMEOUT)
        check(len(found) == 1, f"expected one dialog, found {len(found)}")
        box = found[0]
        types = screen.window_types(box["window"])
        check("_NET_WM_WINDOW_TYPE_DIALOG" in types,
              f"the zembra-demo window is not a dialog; its types are {types}")

        # The dialog must wait for the user rather than close on its own.
        time.sleep(0.5)
        check(program.running(), "the program ended before the dialog was dismissed")
        check(not screen.named("Form1"), "Form1 was shown behind the error dialog")

        focus(box["id"])
        press("Return")
        status = program.wait_exit("Return was pressed in the dialog")
        check(status == 1, f"the failed start ended with status {status}, expected 1")

        lines = program.stderr_lines()
        check(len(lines) == 1, f"expected one line on stderr, got {lines!r}")
        check(missing_icon in lines[0] and "file not found" in lines[0],
              f"the stderr line does not name {missing_icon} and 'file not found': {lines[0]!r}")


if __name__ == "__main__":
    sys.exit(main(test))
