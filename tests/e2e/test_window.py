"""Form1 on screen: its size, the File menu opening and closing, and the close button."""

import sys

from zembra_e2e import CLIENT_HEIGHT, CLIENT_WIDTH, Form, Program, Screen, check, main, press


def test(program_path, workdir):
    screen = Screen()
    with Program(program_path, workdir) as program:
        form = Form(screen, program)
        info = form.info
        check(info["width"] == CLIENT_WIDTH,
              f"Form1 is {info['width']} px wide, expected {CLIENT_WIDTH}")
        # The bar sits above the designed client area and takes a font's height or so.
        check(0 < form.bar_height <= 40,
              f"Form1 is {info['height']} px high: a {CLIENT_HEIGHT} px client area under a "
              f"{form.bar_height} px menu bar")

        form.focus()
        form.read_text1("Text1")

        press("alt+f")
        (popup,) = screen.wait_popups(1, "the File menu to open after Alt+F")
        # It drops down from the first title of the bar, not somewhere else on screen.
        check(abs(popup["y"] - (info["y"] + form.bar_height)) <= 3 and
              info["x"] <= popup["x"] < info["x"] + 100,
              f"the File menu opened at {popup['x']},{popup['y']}, not under the File title "
              f"of a {form.bar_height} px bar")
        check(popup["width"] > 50 and popup["height"] > 100,
              f"the File menu is only {popup['width']}x{popup['height']} px")

        press("Escape")
        screen.wait_popups(0, "the File menu to close after Escape")
        check(screen.named("Form1"), "Form1 went away when its menu was closed")
        form.read_text1("Text1")

        screen.close_like_close_button(form.id)
        status = program.wait_exit("WM_DELETE_WINDOW was sent to Form1")
        check(status == 0, f"closing Form1 ended the program with status {status}")
        program.check_quiet()


if __name__ == "__main__":
    sys.exit(main(test))
