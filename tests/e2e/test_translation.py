"""The real program in a German session (LANG=de_DE.UTF-8, no glibc locale of that name
needed): the search popup's texts as a screen reader gets them and the start-up failure
dialog are German, while the menu's captions and the window's title stay as the program
gives them.

Run under dbus-run-session: the popup is read through the accessibility bus."""

import os
import shutil
import sys

from atspi_e2e import (AccessibilityBus, AccessibleProgram, EventRecorder, children,
                       focus_active, frame, menu_bar, role)
from zembra_e2e import (LISTED_ITEMS, Form, Program, Screen, StartupDialog, check, main, press,
                        wait_for)

# A German session as a desktop sets it up; the test's own C locale must not leak in.
GERMAN = {"LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}

SEARCH_NAME = "Menüeintrag suchen"
SEARCH_HINT = "Tippen, um einen Menüeintrag zu suchen"
FIRST_MATCH = "File \u25b8 New \u25b8 Project..., Ctrl+N"


def check_popup(screen, form, window):
    """Ctrl+Alt+I: the focus lands in the filter line under its German name, inside the
    popup that says what to do; the popup's title and descriptions count in German."""
    recorder = EventRecorder("focus:")
    recorder.settle()
    focus_active(form, window)
    recorder.clear()
    press("ctrl+alt+i")
    _, filter_line, _ = recorder.wait(
        f"the focus to reach a text line named {SEARCH_NAME!r} after Ctrl+Alt+I",
        lambda kind, source, detail: source is not None and role(source) == "text" and
        source.get_name() == SEARCH_NAME)
    recorder.close()
    popup = filter_line.get_parent()
    check(popup.get_name() == SEARCH_NAME, f"the search popup is named {popup.get_name()!r}")
    check(popup.get_description() == SEARCH_HINT,
          f"the search popup says {popup.get_description()!r}, expected {SEARCH_HINT!r}")
    where = f"{FIRST_MATCH}, 1 von {LISTED_ITEMS}"
    check(filter_line.get_description() == where,
          f"the filter line says {filter_line.get_description()!r}, expected {where!r}")
    lists = [node for node in children(popup) if role(node) == "list"]
    check(len(lists) == 1 and lists[0].get_name() == "Passende Menüeinträge"
          and lists[0].get_description() == f"{LISTED_ITEMS} passende Einträge",
          f"the list of matches reads {[(n.get_name(), n.get_description()) for n in lists]!r}")
    title = f"{SEARCH_NAME}: {where}"
    wait_for(f"a popup window titled {title!r}",
             lambda: [w for w in screen.popups() if w["name"] == title])
    press("Escape")


def check_captions(window):
    """The program's captions, as a reader gets them (the access marks go)."""
    titles = [title.get_name() for title in children(menu_bar(window))]
    check(titles == ["File", "Edit", "View", "Debug", "Help"],
          f"the menu bar reads {titles!r} in a German session")
    text1 = [node for node in children(children(window)[0]) if role(node) == "text"]
    check(len(text1) == 1 and text1[0].get_name() == "Klickprotokoll",
          f"Text1 is named {[node.get_name() for node in text1]!r}")


def check_failure_dialog(screen, program_path, workdir):
    """The program without its Images folder: the dialog is German, the icon loader's reason
    included; the stderr line stays English, as a log line that anyone can search for."""
    folder = os.path.join(workdir, "ohne Symbole")
    os.makedirs(folder)
    lonely = shutil.copy2(program_path, folder)
    missing = os.path.join(folder, "Images", "AddNewItem.ico")
    expected = ("zembra-demo kann nicht gestartet werden, weil eines seiner Menüsymbole nicht "
                "geladen werden kann.\n\n"
                f"Die Symboldatei „{missing}“ kann nicht geladen werden: "
                "Datei nicht gefunden.\n\n"
                "Legen Sie den Ordner „Images“ mit allen seinen Symboldateien wieder neben das "
                f"Programm, in „{folder}“, oder installieren Sie zembra-demo erneut. "
                "zembra-demo wird jetzt beendet.")
    with Program(lonely, os.path.join(workdir, "run-dialog"), extra_env=GERMAN) as run:
        dialog = StartupDialog(screen, run)
        shown = dialog.copied_text()
        check(shown == expected, f"the dialog reads {shown!r}, expected {expected!r}")
        status = dialog.dismiss()
        check(status == 1, f"the failed start ended with status {status}, expected 1")
        line = f'zembra-demo: cannot load the menu icon "{missing}": file not found'
        check(run.stderr_lines() == [line],
              f"the program wrote {run.stderr_lines()!r} to stderr, expected {[line]!r}")


def test(program_path, workdir):
    screen = Screen()
    print("-- the search popup and the window, read through the accessibility bus")
    with AccessibilityBus(workdir), \
            AccessibleProgram(program_path, os.path.join(workdir, "run-form"),
                              extra_env=GERMAN) as program:
        form = Form(screen, program)
        window = frame(program.application(), "Form1")
        check_captions(window)
        check_popup(screen, form, window)
        screen.close_like_close_button(form.id)
        status = program.wait_exit("WM_DELETE_WINDOW was sent to Form1")
        check(status == 0, f"closing Form1 ended the program with status {status}")
        program.check_quiet()
    print("-- the start-up failure dialog")
    check_failure_dialog(screen, program_path, workdir)


if __name__ == "__main__":
    sys.exit(main(test))
