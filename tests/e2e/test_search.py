"""The search popup of the real program: open it, find an item by typing, choose it."""

import sys

from zembra_e2e import LISTED_ITEMS, Form, Program, Screen, main, press, run_tool, wait_for

SEARCH_TITLE = "Find a menu item: "
ARROW = " \u25b8 "


def path(*captions):
    return ARROW.join(captions)


class Search:
    """The popup as the test sees it: its window title names the current match."""

    def __init__(self, screen):
        self.screen = screen

    def windows(self):
        return [w for w in self.screen.popups() if w["name"].startswith(SEARCH_TITLE)]

    def open(self):
        press("ctrl+alt+i")
        wait_for("the search popup to open after Ctrl+Alt+I", self.windows)

    def says(self, expected, after):
        """Waits until the popup's title reads SEARCH_TITLE + expected."""
        last = [None]

        def probe():
            found = self.windows()
            last[0] = found[0]["name"] if found else None
            return last[0] == SEARCH_TITLE + expected

        try:
            wait_for(f"the search popup to say {expected!r} after {after}", probe)
        except Exception as failure:
            raise type(failure)(f"{failure}; its title read {last[0]!r}") from None

    def type(self, text):
        run_tool("xdotool", "type", "--delay", "40", text)

    def wait_closed(self, after):
        wait_for(f"the search popup to close after {after}", lambda: not self.windows())


def test_search(program_path, workdir, screen):
    with Program(program_path, workdir) as program:
        form = Form(screen, program)
        form.focus()
        search = Search(screen)

        # Every item the menus show but separators and submenu heads, and nothing else.
        search.open()
        search.says(f"{path('File', 'New', 'Project...')}, Ctrl+N, 1 of {LISTED_ITEMS}",
                    "opening with an empty filter")
        # A disabled item is listed, ranked as any other, and drawn greyed: Enter on it
        # chooses nothing and the popup stays open.
        for typed, first in (("redo", f"{path('Edit', 'Redo')}, Ctrl+Shift+Z, unavailable, 1 of 7"),
                             ("paste", f"{path('Edit', 'Paste')}, Ctrl+V, unavailable, 1 of 1")):
            search.type(typed)
            search.says(first, f"typing {typed!r}, a disabled item")
            press("Return")
            search.says(first, f"Enter on the disabled item found by {typed!r}")
            press("ctrl+a", "BackSpace")
        search.type("windows")
        search.says(f"{path('Debug', 'Windows', 'BreakPoints')}, Ctrl+Alt+B, 1 of 2",
                    "typing 'windows', the head of two items")

        # Escape chooses nothing.
        press("Escape")
        search.wait_closed("Escape")
        form.read_text1("Text1")

        search.open()
        search.type("brkpt")
        search.says(f"{path('Debug', 'Windows', 'BreakPoints')}, Ctrl+Alt+B, 1 of 1",
                    "typing 'brkpt'")
        press("Return")
        search.wait_closed("Enter")
        form.read_text1("Menu Item (82) = &BreakPoints\r\nText1")

        # A check item toggles, exactly as from its menu.
        search.open()
        search.type("table")
        search.says(f"{path('View', 'Toolbars', 'Table')}, checked, 1 of 1", "typing 'table'")
        press("Return")
        search.wait_closed("Enter on Table")
        form.read_text1("Menu Item (70) = Table\r\nMenu Item (82) = &BreakPoints\r\nText1")
        form.focus()
        search.open()
        search.type("table")
        search.says(f"{path('View', 'Toolbars', 'Table')}, not checked, 1 of 1",
                    "choosing Table once")
        press("Escape")
        search.wait_closed("Escape")
        program.check_quiet()


def test(program_path, workdir):
    test_search(program_path, f"{workdir}/test_search", Screen())


if __name__ == "__main__":
    sys.exit(main(test))
