"""The example editor through the accessibility bus: what Qt's AT-SPI bridge carries for
the parts a Qt program adds. Every shortcut reaches a reader in GTK's accelerator syntax,
punctuation by its X keysym name (Zoom In "<Control>plus", Zoom Out "<Control>minus");
the zoom levels, an exclusive QActionGroup, are radio buttons with their checked state;
Recent Files is a submenu before any file was opened, with an empty menu."""

import sys

from atspi_e2e import (AccessibilityBus, AccessibleProgram, frame, menu_bar, read_menu)
from zembra_e2e import check, main


def test(program_path, workdir):
    with AccessibilityBus(workdir), AccessibleProgram(program_path, workdir) as program:
        window = frame(program.application(), "tinyeditor")
        titles = {entry.name: entry for entry in read_menu(menu_bar(window))}
        check(set(titles) >= {"File", "Edit", "View"}, f"the bar holds {sorted(titles)}")

        view = {entry.name: entry for entry in titles["View"].entries}
        for name, wanted in (("Zoom In", "i;<Alt>v:i;<Control>plus"),
                             ("Zoom Out", "o;<Alt>v:o;<Control>minus"),
                             ("Reset Zoom", "r;<Alt>v:r;<Control>0")):
            check(name in view, f"View holds no {name!r}: {sorted(view)}")
            check(view[name].binding == wanted,
                  f"{name}'s key binding is {view[name].binding!r}, not {wanted!r}")

        levels = view["Zoom Level"].entries
        check(levels is not None and [level.name for level in levels] == ["50%", "100%", "150%", "200%"],
              f"Zoom Level holds {[level.name for level in levels or []]}")
        for level in levels:
            check(level.role == "radio-button",
                  f"the zoom level {level.name} has the role {level.role!r}, not radio-button")
            check(("checked" in level.states) == (level.name == "100%"),
                  f"the zoom level {level.name} has the states {sorted(level.states)}")

        recent = {entry.name: entry for entry in titles["File"].entries}["Recent Files"]
        check(recent.entries == [], f"Recent Files opens {recent.entries!r}, not an empty menu")
        check("enabled" not in recent.states, "Recent Files is enabled with nothing to list")


if __name__ == "__main__":
    sys.exit(main(test))
