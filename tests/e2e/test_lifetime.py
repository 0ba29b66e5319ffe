"""Two programs started at once run apart: each shows its own Form1 and logs only its own
choices; closing a window as its close button does ends that program alone, status 0."""

import sys

from zembra_e2e import (DesignedMenu, Form, Program, Screen, check, expected_log, main,
                        press)


def test(program_path, workdir):
    menu = DesignedMenu()
    by_shortcut = next(r for r in menu.rows if menu.choosable(r) and r.shortcut_keys()
                       and "alt" not in r.shortcut_keys())
    by_letters = next(r for r in menu.rows if menu.choosable(r) and r is not by_shortcut)
    screen = Screen()
    with Program(program_path, f"{workdir}/first") as first, \
            Program(program_path, f"{workdir}/second") as second:
        one = Form(screen, first, own_process_only=True)
        two = Form(screen, second, own_process_only=True)
        # Without a window manager both sit at the top left; side by side, each click
        # lands in the window it is meant for.
        two.move(one.info["width"] + 40, 0)

        one.focus()
        press(by_shortcut.shortcut_keys())
        one.read_text1(expected_log([by_shortcut]))
        two.read_text1(expected_log([]))

        two.focus()
        press(*menu.access_keys(by_letters))
        screen.wait_popups(0, "the second program's menus to close")
        two.read_text1(expected_log([by_letters]))
        one.read_text1(expected_log([by_shortcut]))

        screen.close_like_close_button(one.id)
        status = first.wait_exit("WM_DELETE_WINDOW was sent to the first Form1")
        check(status == 0, f"closing the first Form1 ended its program with status {status}")
        check(second.running(), "the second program ended with the first one's window")
        two.focus()
        press(by_shortcut.shortcut_keys())
        two.read_text1(expected_log([by_letters, by_shortcut]))

        screen.close_like_close_button(two.id)
        status = second.wait_exit("WM_DELETE_WINDOW was sent to the second Form1")
        check(status == 0, f"closing the second Form1 ended its program with status {status}")
        first.check_quiet()
        second.check_quiet()


if __name__ == "__main__":
    sys.exit(main(test))
