"""Choosing items by shortcut and by keyboard through the menus, and both ways to exit."""

import sys

from zembra_e2e import Form, Program, Screen, check, main, press


def test_log_and_exit_from_menu(program_path, workdir, screen):
    with Program(program_path, workdir) as program:
        form = Form(screen, program)
        form.focus()

        press("ctrl+shift+s")
        form.read_text1("Menu Item (16) = Save A&ll\r\nText1")

        # Item key code 13 answers both Enter keys: the keypad's, then the main one.
        press("shift+alt+KP_Enter")
        form.read_text1("Menu Item (62) = F&ull Screen\r\n"
                        "Menu Item (16) = Save A&ll\r\nText1")
        press("shift+alt+Return")
        form.read_text1("Menu Item (62) = F&ull Screen\r\n" * 2 +
                        "Menu Item (16) = Save A&ll\r\nText1")

        # File, then its New submenu, then Project... in it, all by their access keys.
        press("alt+f")
        screen.wait_popups(1, "the File menu to open after Alt+F")
        press("n")
        screen.wait_popups(2, "the New submenu to open after N")
        press("p")
        screen.wait_popups(0, "the menus to close after P chose Project...")
        form.read_text1("Menu Item (24) = &Project...\r\n" +
                        "Menu Item (62) = F&ull Screen\r\n" * 2 +
                        "Menu Item (16) = Save A&ll\r\nText1")

        press("alt+f")
        screen.wait_popups(1, "the File menu to open again after Alt+F")
        press("x")
        status = program.wait_exit("Alt+F, X chose Exit")
        check(status == 0, f"Exit from the File menu ended the program with status {status}")
        program.check_quiet()


def test_exit_key(program_path, workdir, screen):
    with Program(program_path, workdir) as program:
        form = Form(screen, program)
        form.focus()
        press("alt+q")
        status = program.wait_exit("Alt+Q was pressed")
        check(status == 0, f"Alt+Q ended the program with status {status}")
        program.check_quiet()


def test(program_path, workdir):
    screen = Screen()
    for run in (test_log_and_exit_from_menu, test_exit_key):
        print(f"-- {run.__name__}")
        run(program_path, f"{workdir}/{run.__name__}", screen)


if __name__ == "__main__":
    sys.exit(main(test))
