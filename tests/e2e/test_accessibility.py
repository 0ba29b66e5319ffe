"""The real program as a screen reader meets it, through the accessibility bus.

One start of the program serves every check: the whole menu tree against the designed
outline, the names of the window's parts, the check items (checkable, checked, a state
change on toggling, by keys and by the reader's own action), and the bar's keyboard mode
(its highlighted title seen both in the tree and on screen). Last, Ctrl+Alt+F1..F3 as
the X keymap names them, XF86Switch_VT_1..3.
"""

import sys

from Xlib import X, XK, protocol

from atspi_e2e import (AccessibilityBus, AccessibleProgram, EventRecorder, children, extents,
                       find_one, flatten, focus_active, frame, menu_bar, read_menu, role,
                       states)
from zembra_e2e import DesignedMenu, Failure, Form, Screen, check, main, press, wait_for


# Qt's portable key names as GTK's accelerator syntax spells them.
GTK_MODIFIERS = {"Shift": "<Shift>", "Ctrl": "<Control>", "Alt": "<Alt>"}
GTK_KEYS = {"Del": "Delete", "Return": "Return", "Enter": "KP_Enter", "Ins": "Insert"}


def gtk_accelerator(shortcut):
    """"Ctrl+Alt+Shift+F12" as GTK writes it: "<Shift><Control><Alt>F12"."""
    if not shortcut:
        return ""
    *modifiers, key = shortcut.split("+")
    prefix = "".join(GTK_MODIFIERS[m] for m in ("Shift", "Ctrl", "Alt") if m in modifiers)
    return prefix + (key.lower() if len(key) == 1 else GTK_KEYS.get(key, key))


def expected_binding(menu, row):
    """The key binding as screen readers on AT-SPI parse it, GTK's way:
    "access letter;the access keys from the window (<Alt>e:t);the shortcut"."""
    letters = [entry.letter for entry in menu.path(row)]
    path = "" if None in letters else "<Alt>" + ":".join(letters)
    if not row.letter and not row.shortcut:
        return ""
    return f"{row.letter or ''};{path};{gtk_accelerator(row.shortcut)}"


def expected_entry(menu, row):
    """What a screen reader should get for one designed row: (name, role, states, key)."""
    if row.separator:
        return "", "separator", set(), ""
    wanted = {"enabled", "sensitive"} if row.enabled else set()
    if row.checked:
        wanted.add("checked")
    return (row.plain_caption(), "check-box" if row.check_item else "menu-item", wanted,
            expected_binding(menu, row))


def check_menu_tree(bar):
    """Every designed row, in order and at its depth, read back from the tree."""
    menu = DesignedMenu()
    rows = menu.outline
    check(len(rows) == 92, f"the outline lists {len(rows)} rows, not the designed 92")
    read = list(flatten(read_menu(bar)))
    check(len(read) == len(rows),
          f"the accessibility tree holds {len(read)} menu entries, the design {len(rows)}: "
          f"{[entry.name for _, entry in read]!r}")
    # The states a reader reports for where an entry is on screen vary with what is open.
    where = {"showing", "visible", "focused"}
    faults = []
    for row, (depth, entry) in zip(rows, read):
        name, role_name, wanted, key = expected_entry(menu, row)
        got = (depth, entry.name, entry.role, entry.states - where, entry.binding,
               entry.entries is not None)
        want = (row.depth, name, role_name, wanted, key, row.submenu)
        if got != want:
            faults.append(f"item {row.index}: expected {want!r}, read {got!r}")
    check(not faults, "the menu tree differs from the design:\n  " + "\n  ".join(faults))
    return rows


def check_names(window):
    client = [node for node in children(window) if role(node) != "menu-bar"]
    check(len(client) == 1, f"Form1 holds {len(client)} parts besides its menu bar")
    parts = {role(node): node for node in children(client[0])}
    text1 = parts.get("text")
    check(text1 is not None, f"no text box in Form1's client area: {sorted(parts)}")
    check(text1.get_name() == "Click log", f"Text1 is named {text1.get_name()!r}")
    check("newest first" in text1.get_description(),
          f"Text1's description {text1.get_description()!r} does not say how the log runs")
    component = parts.get("filler")
    check(component is not None and component.get_name(),
          "the menu component's own rectangle is an unnamed filler")
    return text1


def entry_named(bar, name):
    return find_one(bar, f"menu entry {name!r}", lambda node: node.get_name() == name and
                    role(node) in ("menu-item", "check-box"))


def check_toggles(form, window, bar, rows, log):
    by_name = {row.plain_caption(): row for row in rows if row.check_item}
    recorder = EventRecorder("object:state-changed:checked", "focus:")
    recorder.settle()

    def toggled(name, checked, how):
        recorder.wait(f"a checked state change ({int(checked)}) on {name!r} after {how}",
                      lambda kind, source, detail: kind.endswith(":checked") and
                      source is not None and source.get_name() == name and
                      detail == int(checked))
        entry = entry_named(bar, name)
        check(("checked" in states(entry)) == checked,
              f"{name!r} reads {sorted(states(entry))} after {how}")
        row = by_name[name]
        log.insert(0, row.log_line())
        form.read_text1("".join(log) + "Text1")

    # Build is off; the keyboard turns it on: View, Toolbars, Enter on the first entry.
    focus_active(form, window)
    recorder.clear()
    press("alt+v")
    form.screen.wait_popups(1, "the View menu to open after Alt+V")
    press("t")
    form.screen.wait_popups(2, "the Toolbars submenu to open after T")
    # What a reader announces on the way: the highlighted entry, as a check box.
    recorder.wait("the focus to reach Build as a check box",
                  lambda kind, source, detail: kind.startswith("focus:") and
                  source is not None and source.get_name() == "Build" and
                  role(source) == "check-box")
    press("Return")
    form.screen.wait_popups(0, "the menus to close after Enter chose Build")
    toggled("Build", True, "Enter on Build")

    # Formatting is on; the reader's own action turns it off, as Orca's activation does.
    recorder.clear()
    entry_named(bar, "Formatting").get_action_iface().do_action(0)
    toggled("Formatting", False, "the reader's action on Formatting")
    recorder.close()


class BarPicture:
    """The bar's pixels, title by title, to see which one is drawn highlighted."""

    def __init__(self, screen, form, titles):
        self.window = screen.dpy.create_resource_object("window", form.id)
        self.origin = form.info["x"], form.info["y"]
        self.boxes = [extents(title) for title in titles]
        self.names = [title.get_name() for title in titles]

    def take(self):
        pictures = []
        for x, y, width, height in self.boxes:
            image = self.window.get_image(x - self.origin[0], y - self.origin[1], width,
                                          height, X.ZPixmap, 0xFFFFFFFF)
            pictures.append(image.data)
        return pictures


def check_keyboard_mode(screen, form, bar):
    titles = children(bar)
    picture = BarPicture(screen, form, titles)
    plain = picture.take()

    def highlighted(index, after):
        """Waits until title `index` (None: no title) is both focused in the tree and the
        only one drawn differently from the plain bar."""
        def probe():
            focused = [i for i, title in enumerate(titles) if "focused" in states(title)]
            drawn = [i for i, now in enumerate(picture.take()) if now != plain[i]]
            probe.last = focused, drawn
            want = [index] if index is not None else []
            return focused == want and drawn == want
        try:
            wait_for(f"{picture.names[index] if index is not None else 'no title'} to be "
                     f"highlighted after {after}", probe)
        except Failure as failure:
            focused, drawn = probe.last
            raise Failure(f"{failure}; focused in the tree: "
                          f"{[picture.names[i] for i in focused]}, drawn highlighted: "
                          f"{[picture.names[i] for i in drawn]}") from None

    form.focus()
    highlighted(None, "start")
    press("alt")
    highlighted(0, "a lone Alt tap")
    press("Right")
    highlighted(1, "Right")
    press("Left")
    highlighted(0, "Left")
    press("Escape")
    highlighted(None, "Escape in keyboard mode")

    press("F10")
    highlighted(0, "F10")
    press("Right", "Right")
    highlighted(2, "Right, Right")
    press("F10")
    highlighted(None, "F10 in keyboard mode")

    press("alt+e")
    screen.wait_popups(1, "the Edit menu to open after Alt+E")
    press("Escape")
    screen.wait_popups(0, "the Edit menu to close after Escape")
    highlighted(1, "Escape out of the open Edit menu")
    press("Escape")
    highlighted(None, "a second Escape")

    press("F10")
    highlighted(0, "F10 again")
    # A click in Text1 (which is how the log is read) leaves keyboard mode.
    form.read_text1()
    highlighted(None, "a click in Text1")
    # Keyboard mode is really off: letters go to Text1 again, not to the bar.
    press("End", "z")
    text = form.read_text1()
    check(text.endswith("z"), f"a letter typed after leaving keyboard mode went elsewhere; "
                              f"Text1 ends {text[-20:]!r}")


def check_menu_focus(screen, form, window):
    """What a reader is told in menus driven by keys where plain Qt tells it nothing: the
    head of a submenu closed by Left or Escape, Home and End, and the first item of a
    context menu opened from the keyboard."""
    recorder = EventRecorder("focus:")
    recorder.settle()
    focus_active(form, window)

    def focused(name, after):
        recorder.wait(f"the focus to reach {name!r} after {after}",
                      lambda kind, source, detail: source is not None and
                      source.get_name() == name)
        recorder.clear()

    recorder.clear()
    press("alt+d")
    focused("Windows", "Alt+D")
    press("Right")
    focused("BreakPoints", "Right onto the Windows submenu")
    press("Left")
    screen.wait_popups(1, "the Windows submenu to close after Left")
    focused("Windows", "Left out of the Windows submenu")
    press("Right")
    focused("BreakPoints", "Right again")
    press("Escape")
    screen.wait_popups(1, "the Windows submenu to close after Escape")
    focused("Windows", "Escape out of the Windows submenu")
    press("End")
    focused("Exceptions...", "End in the Debug menu")
    press("Home")
    focused("Windows", "Home in the Debug menu")
    screen.wait_popups(1, "Home to leave the Windows submenu closed")
    press("Escape")
    screen.wait_popups(0, "the Debug menu to close after Escape")
    press("Escape")
    focused("Click log", "a second Escape")
    # The first item the arrows reach: the first enabled one of Qt's own text-box menu
    # (Undo, now that Text1 was typed in).
    press("shift+F10")
    _, item, _ = recorder.wait("the focus to reach an item of Text1's menu after Shift+F10",
                               lambda kind, source, detail: source is not None and
                               role(source) == "menu-item")
    entries = [node for node in children(item.get_parent())
               if role(node) == "menu-item" and "enabled" in states(node)]
    check(entries and entries[0].get_name() == item.get_name(),
          f"Shift+F10 highlighted {item.get_name()!r}, not the first enabled item "
          f"{entries[0].get_name() if entries else None!r}")
    recorder.clear()
    press("Escape")
    focused("Click log", "Escape out of the context menu")
    recorder.close()


def send_key(screen, window_id, keysym_name, state):
    """Sends the window a press and release of the key, as another program may. Xvfb itself
    takes a typed Ctrl+Alt+F1..F12 for a console switch and hands the press to nobody; a
    sent key reaches the program, which sees the keysym its keymap gives at that level."""
    window = screen.dpy.create_resource_object("window", window_id)
    keycode = screen.dpy.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    for kind in (protocol.event.KeyPress, protocol.event.KeyRelease):
        window.send_event(kind(time=X.CurrentTime, root=screen.root, window=window,
                               same_screen=1, child=X.NONE, root_x=0, root_y=0, event_x=0,
                               event_y=0, state=state, detail=keycode), propagate=True)
    screen.dpy.sync()


def check_console_switch_keys(screen, form, rows):
    """Help's Contents, Index and Search from Ctrl+Alt+F1..F3 delivered as the keymap's
    XF86Switch_VT_1..3, and not Ctrl+F1's Dynamic Help."""
    by_shortcut = {row.shortcut: row for row in rows if row.shortcut}
    text = form.read_text1()
    form.focus()
    for number in (1, 2, 3):
        send_key(screen, form.id, f"F{number}", X.ControlMask | X.Mod1Mask)
        row = by_shortcut[f"Ctrl+Alt+F{number}"]
        text = row.log_line() + text
        form.read_text1(text)


def test(program_path, workdir):
    screen = Screen()
    with AccessibilityBus(workdir), AccessibleProgram(program_path, workdir) as program:
        form = Form(screen, program)
        window = frame(program.application(), "Form1")
        bar = menu_bar(window)

        print("-- the menu tree against the design")
        rows = check_menu_tree(bar)
        print("-- names of the window's parts")
        check_names(window)
        print("-- check items toggled by keys and by the reader's action")
        log = []
        check_toggles(form, window, bar, rows, log)
        print("-- keyboard mode: Alt, F10, Escape, Left and Right, a click in Text1")
        check_keyboard_mode(screen, form, bar)
        print("-- menus by keys: submenus left, Home and End, a context menu")
        check_menu_focus(screen, form, window)
        print("-- Ctrl+Alt+F1..F3 under the keymap's console-switch names")
        check_console_switch_keys(screen, form, rows)

        screen.close_like_close_button(form.id)
        status = program.wait_exit("WM_DELETE_WINDOW was sent to Form1")
        check(status == 0, f"closing Form1 ended the program with status {status}")
        program.check_quiet()


if __name__ == "__main__":
    sys.exit(main(test))
