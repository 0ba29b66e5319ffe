"""Every item of the menu chosen through the real window, one program start for all:
by its access letters, by its shortcut, and a sample in each menu by the mouse.

After each batch of choices Text1 is read once and must hold exactly the lines of the
items chosen, newest first: separators, submenu heads and disabled items add none. The
check items are read off the screen before and after they are chosen, and must toggle.
The designed rows come from tests/menu/expected-outline.txt; nothing here retypes them.
"""

import sys

from zembra_e2e import (DesignedMenu, DrawnMenu, ExpectedLog, Form, Program, Screen,
                        bar_titles, check, click_at, hover_at, main, park_pointer, press)

# An X server with the standard keymap keeps a typed Ctrl+Alt+F1..F12 for itself (the
# console switch; Xvfb drops the press), so no real key press of them reaches a program.
# They are left out of the shortcut pass; their items are still chosen from the menu, and
# test_accessibility.py sends the keys to the window under their console-switch names.
CONSOLE_SWITCH_KEYS = {f"ctrl+alt+F{n}" for n in range(1, 13)}


def close_menus(screen, what):
    if screen.popups():
        press("Escape", "Escape", "Escape")
    screen.wait_popups(0, f"the menus to close after {what}")


class Mouse:
    """Opens menus and submenus by the mouse and reads them off the screen."""

    def __init__(self, screen, form, menu):
        self.screen, self.menu = screen, menu
        titles = bar_titles(screen, form)
        designed = menu.titles()
        check(len(titles) == len(designed),
              f"the menu bar shows {len(titles)} titles, designed {len(designed)}")
        self.title_at = {row.index: ((a + b) // 2, form.info["y"] + form.bar_height // 2)
                         for row, (a, b) in zip(designed, titles)}

    def open(self, chain):
        """Clicks the title, then hovers each head of chain; returns the last menu drawn."""
        click_at(*self.title_at[chain[0].index])
        popups = self.screen.wait_popups(1, f"the {chain[0].caption} menu to open on a click")
        drawn = DrawnMenu(self.screen, popups[0])
        drawn.check_matches(self.menu.entries(chain[0]), f"the {chain[0].caption} menu")
        for depth, head in enumerate(chain[1:], start=2):
            seen = {p["id"] for p in self.screen.popups()}
            hover_at(*drawn.centre(self.menu.entries(chain[depth - 2]).index(head)))
            self.screen.wait_popups(depth, f"the {head.caption} submenu to open on hover")
            (popup,) = [p for p in self.screen.popups() if p["id"] not in seen]
            drawn = DrawnMenu(self.screen, popup)
            drawn.check_matches(self.menu.entries(head), f"the {head.caption} submenu")
        return drawn

    def choose(self, row):
        chain = self.menu.path(row)
        drawn = self.open(chain[:-1])
        click_at(*drawn.centre(self.menu.entries(chain[-2]).index(row)))

    def check_marks(self, head):
        """The check items under head, as {index: checked} read off the screen."""
        drawn = self.open(self.menu.path(head))
        entries = self.menu.entries(head)
        marks = {row.index: drawn.check_mark(position)
                 for position, row in enumerate(entries) if row.check_item}
        close_menus(self.screen, f"reading the {head.caption} check marks")
        park_pointer()
        return marks


def test(program_path, workdir):
    menu = DesignedMenu()
    screen = Screen()
    exit_row = next(r for r in menu.rows if r.caption == "E&xit")
    disabled = [r for r in menu.rows if not r.enabled]
    checks_head = next(r for r in menu.rows if menu.is_head(r)
                       and any(c.check_item for c in menu.entries(r)))
    designed_marks = {r.index: r.checked for r in menu.entries(checks_head)
                      if r.check_item}
    counts = {"keyboard": 0, "shortcut": 0, "mouse": 0}

    with Program(program_path, workdir) as program:
        form = Form(screen, program)
        park_pointer()
        form.focus()
        mouse = Mouse(screen, form, menu)
        log = ExpectedLog(form)

        marks = mouse.check_marks(checks_head)
        check(marks == designed_marks, f"the check items start as {marks}, "
                                       f"designed {designed_marks}")

        # Before anything selects text in Text1: the shortcuts of disabled items are not
        # the menu's, so Text1 gets them and, with nothing selected or copied, keeps its text.
        for row in disabled:
            press(row.shortcut_keys())
        for row in disabled:
            # A disabled item's letter does nothing; Escape then closes the menu, and
            # keys are handled in order, so the letter has been handled once it is closed.
            keys = menu.access_keys(row)
            press(*keys, "Escape")
            screen.wait_popups(0, f"the menus to close after {' '.join(keys)} (disabled "
                                  f"{row.caption}) and Escape")
        log.check("the disabled items' shortcuts and access letters")

        for row in menu.rows:
            if not menu.choosable(row) or row is exit_row:
                continue
            keys = menu.access_keys(row)
            log.expect(row)
            press(*keys)
            screen.wait_popups(0, f"the menus to close after {' '.join(keys)} chose "
                                  f"{row.index} {row.caption}")
            counts["keyboard"] += 1
        log.check("every item chosen by its access letters")

        marks = mouse.check_marks(checks_head)
        toggled = {index: not state for index, state in designed_marks.items()}
        check(marks == toggled, f"after each was chosen once, the check items show {marks}, "
                                f"expected {toggled}")

        left_out = []
        for row in menu.rows:
            keys = row.shortcut_keys()
            if not keys or not menu.choosable(row) or row is exit_row:
                continue
            if keys in CONSOLE_SWITCH_KEYS:
                left_out.append(f"{row.caption} ({keys})")
                continue
            log.expect(row)
            press(keys)
            counts["shortcut"] += 1
        log.check("every item with a shortcut chosen by it")

        # By the mouse: in each menu its last item and the first item of its first submenu.
        sample = []
        for title in menu.titles():
            direct = [r for r in menu.entries(title) if menu.choosable(r) and r is not exit_row]
            heads = [r for r in menu.entries(title) if menu.is_head(r)]
            sample.append(direct[-1])
            if heads:
                sample.append(next(r for r in menu.entries(heads[0]) if menu.choosable(r)))
        for row in sample:
            log.expect(row)
            mouse.choose(row)
            screen.wait_popups(0, f"the menus to close after a click chose {row.caption}")
            park_pointer()
            counts["mouse"] += 1

        # A click on a separator or a disabled item chooses nothing.
        file_menu = menu.titles()[0]
        drawn = mouse.open([file_menu])
        separator = next(i for i, r in enumerate(menu.entries(file_menu)) if r.separator)
        click_at(*drawn.centre(separator))
        close_menus(screen, "a click on a separator")
        for row in disabled:
            chain = menu.path(row)
            drawn = mouse.open(chain[:-1])
            click_at(*drawn.centre(menu.entries(chain[-2]).index(row)))
            close_menus(screen, f"a click on the disabled {row.caption}")
        park_pointer()
        log.check("a sample chosen by the mouse")

        marks = mouse.check_marks(checks_head)
        clicked = {r.index for r in sample if r.check_item}
        expected = {i: s != (i in clicked) for i, s in toggled.items()}
        check(marks == expected, f"after the mouse sample, the check items show {marks}, "
                                 f"expected {expected}")

        mouse.choose(exit_row)
        counts["mouse"] += 1
        status = program.wait_exit(f"a click chose {exit_row.caption}")
        check(status == 0, f"{exit_row.caption} ended the program with status {status}")
        program.check_quiet()

    print(f"chosen by real input: {counts['keyboard']} by access letters, {counts['shortcut']} "
          f"by shortcut, {counts['mouse']} by mouse (of the "
          f"{sum(menu.choosable(r) for r in menu.rows)} choosable items, all but "
          f"{exit_row.caption} by letters; {exit_row.caption} by mouse, last)")
    if left_out:
        print("shortcuts left out (console-switch keys on X11): " + ", ".join(left_out))


if __name__ == "__main__":
    sys.exit(main(test))
