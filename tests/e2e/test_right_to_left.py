"""The program started with Qt's -reverse option: a mirrored menu, the same log.

The bar lays out from the right, a menu drops down under its title at the right, a
submenu opens to the left of its menu, and choosing logs exactly as left to right. Text1
keeps its designed rectangle, measured from the window's left edge.
"""

import sys

from atspi_e2e import (AccessibilityBus, AccessibleProgram, children, extents, find_one,
                       focus_active, frame, menu_bar, role)
from zembra_e2e import (CLIENT_WIDTH, TEXT1_RECT, Form, Screen, check, main, press,
                        wait_for)

# Popups may overlap their menu's edge by a frame's width.
SLACK = 4


def test(program_path, workdir):
    screen = Screen()
    with AccessibilityBus(workdir), \
            AccessibleProgram(program_path, workdir, args=["-reverse"]) as program:
        form = Form(screen, program)
        window = frame(program.application(), "Form1")
        # Away from the screen's left edge, so that a submenu has room to open leftwards.
        form.move(600, 100)
        moved = wait_for("Form1 to move to 600,100", lambda: [
            w for w in screen.named("Form1") if (w["x"], w["y"]) == (600, 100)])
        left, top = moved[0]["x"], moved[0]["y"]
        # The program learns of the move from the server's event, in its own time, and
        # places what it reports on the accessibility bus from where it last saw Form1.
        wait_for("the program to see Form1 at 600,100",
                 lambda: extents(window)[:2] == (left, top))

        titles = children(menu_bar(window))
        names = [title.get_name() for title in titles]
        boxes = [extents(title) for title in titles]
        check(names == ["File", "Edit", "View", "Debug", "Help"], f"the bar reads {names}")
        xs = [box[0] for box in boxes]
        check(xs == sorted(xs, reverse=True),
              f"the titles do not run from the right: their x are {xs}")
        file_right = boxes[0][0] + boxes[0][2]
        check(file_right > left + CLIENT_WIDTH * 3 // 4,
              f"File ends at x {file_right - left}, not at the right of a "
              f"{CLIENT_WIDTH} px window")

        text1 = find_one(window, "text box", lambda node: role(node) == "text")
        x, y, width, height = TEXT1_RECT
        want = (left + x, top + form.bar_height + y, width, height)
        check(extents(text1) == want,
              f"Text1 is at {extents(text1)}, not at its designed {want} from the left")

        focus_active(form, window)
        press("alt+f")
        (file_menu,) = screen.wait_popups(1, "the File menu to open after Alt+F")
        check(abs(file_menu["x"] + file_menu["width"] - file_right) <= SLACK,
              f"the File menu spans x {file_menu['x']}..{file_menu['x'] + file_menu['width']}"
              f", not ending under the File title's right edge at {file_right}")
        press("n")
        menus = screen.wait_popups(2, "the New submenu to open after N")
        (new_menu,) = [popup for popup in menus if popup["id"] != file_menu["id"]]
        check(new_menu["x"] + new_menu["width"] <= file_menu["x"] + SLACK,
              f"the New submenu (x {new_menu['x']}, {new_menu['width']} px wide) does not "
              f"open to the left of the File menu at x {file_menu['x']}")
        press("p")
        screen.wait_popups(0, "the menus to close after P chose Project...")
        form.read_text1("Menu Item (24) = &Project...\r\nText1")

        press("ctrl+shift+s")
        form.read_text1("Menu Item (16) = Save A&ll\r\nMenu Item (24) = &Project...\r\nText1")

        press("alt+q")
        status = program.wait_exit("Alt+Q was pressed")
        check(status == 0, f"Alt+Q ended the program with status {status}")
        program.check_quiet()


if __name__ == "__main__":
    sys.exit(main(test))
