"""The example editor through the accessibility bus: what Qt's AT-SPI bridge carries for
the parts a Qt program adds. Every shortcut reaches a reader in GTK's accelerator syntax,
punctuation by its X keysym name (Zoom In "<Control>plus", Zoom Out "<Control>minus");
the zoom levels, an exclusive QActionGroup, are radio buttons with their checked state;
Recent Files is a submenu before any file was opened, with an empty menu. Edit begins
with Undo and Redo, the undo stack's own actions, disabled until there is something to
undo; Ctrl+Z typed in the text box undoes one step, and Undo and Redo follow it."""

import sys

from atspi_e2e import (AccessibilityBus, AccessibleProgram, find_one, frame, menu_bar, read_menu,
                       role, states)
from zembra_e2e import Screen, check, focus, main, press, run_tool, wait_for


def edit_entries(window):
    """The Edit menu's entries by name, read again from the bus."""
    titles = {entry.name: entry for entry in read_menu(menu_bar(window))}
    return titles["Edit"].entries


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

        edit = titles["Edit"].entries
        check([entry.name for entry in edit[:2]] == ["Undo", "Redo"],
              f"Edit begins with {[entry.name for entry in edit[:2]]}, not Undo and Redo")
        check(edit[0].binding.endswith("<Control>z"),
              f"Undo's key binding is {edit[0].binding!r}, without <Control>z")
        check(not any("enabled" in entry.states for entry in edit[:2]),
              "Undo or Redo is enabled before any typing")

        # Two steps typed in the text box, one undone by its own Ctrl+Z: undone twice (by
        # the box and by the item's shortcut too) would leave nothing.
        text = find_one(window, "text box", lambda node: role(node) == "text")
        content = text.get_text_iface()
        focus(wait_for("the tinyeditor window", lambda: Screen().named("tinyeditor"))[0]["id"])
        wait_for("tinyeditor to become active", lambda: "active" in states(window))
        run_tool("xdotool", "type", "--delay", "40", "tiny")
        press("Home")
        run_tool("xdotool", "type", "--delay", "40", ">")
        wait_for("the typed text", lambda: content.get_text(0, -1) == ">tiny")
        press("ctrl+z")
        wait_for("Ctrl+Z to undo the last step", lambda: content.get_text(0, -1) == "tiny")
        wait_for("Undo and Redo both enabled after one of two steps is undone",
                 lambda: all("enabled" in entry.states for entry in edit_entries(window)[:2]))
        press("ctrl+z")
        wait_for("the second Ctrl+Z to undo the rest", lambda: content.get_text(0, -1) == "")
        wait_for("Undo disabled with nothing left to undo",
                 lambda: "enabled" not in edit_entries(window)[0].states)


if __name__ == "__main__":
    sys.exit(main(test))
