"""Drives the real zembra-demo on the X display the test runs under.

Windows are inspected through Xlib; keys and clicks go through xdotool, and Text1 is
read back through the PRIMARY selection so that no key the menu owns is ever pressed.
Every wait has a deadline, so a hang fails with a message instead of blocking.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay, protocol

CLIENT_WIDTH = 424
CLIENT_HEIGHT = 213
TEXT1_RECT = (72, 96, 161, 57)  # x, y, width, height in the client area

STARTUP_TIMEOUT = 15
STEP_TIMEOUT = 5
EXIT_TIMEOUT = 5

# Qt's double-click interval is 400 ms; a triple click started sooner than this after
# the last one would count as its fourth click.
CLICK_GAP = 0.5


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=STEP_TIMEOUT, interval=0.05):
    """Polls probe() until it returns something truthy; fails naming what never came."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def run_tool(*args, timeout=STEP_TIMEOUT, check_status=True):
    try:
        result = subprocess.run(args, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(args)} did not finish within {timeout} s") from None
    if check_status and result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed with status {result.returncode}: "
                      f"{result.stderr.decode(errors='replace').strip()}")
    return result


def press(*keys):
    run_tool("xdotool", "key", "--delay", "30", *keys)


def focus(window_id):
    # Without a window manager no window ever gets the focus by itself.
    run_tool("xdotool", "windowfocus", "--sync", str(window_id))


class Screen:
    """The top-level windows on the display, as a window manager would see them."""

    def __init__(self):
        check(os.environ.get("DISPLAY"), "DISPLAY is not set; run under xvfb-run")
        self.dpy = xdisplay.Display()
        self.root = self.dpy.screen().root
        self.atom = self.dpy.intern_atom

    def name(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        value = prop.value if prop is not None else window.get_wm_name()
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else value

    def window_types(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
        return [self.dpy.get_atom_name(a) for a in prop.value] if prop is not None else []

    def top_level(self):
        """Mapped children of the root, as dicts; windows that vanish mid-query are skipped."""
        found = []
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                found.append({
                    "id": window.id, "window": window, "name": self.name(window),
                    "popup": bool(attributes.override_redirect),
                    "x": geometry.x, "y": geometry.y,
                    "width": geometry.width, "height": geometry.height,
                })
            except Exception:  # noqa: BLE001 - a popup may be destroyed while we look
                continue
        return found

    def named(self, name):
        return [w for w in self.top_level() if w["name"] == name and not w["popup"]]

    def popups(self):
        return [w for w in self.top_level() if w["popup"]]

    def wait_popups(self, count, what):
        """Waits until exactly count menu popups are mapped; returns them left to right."""
        def probe():
            popups = self.popups()
            return (sorted(popups, key=lambda w: w["x"]) or True) if len(popups) == count else None
        result = wait_for(what, probe)
        return result if count else []

    def clear_primary(self):
        self.clear_selection(Xatom.PRIMARY)

    def clear_selection(self, selection):
        protocol.request.SetSelectionOwner(display=self.dpy.display, window=X.NONE,
                                           selection=selection, time=X.CurrentTime)
        self.dpy.sync()

    def close_like_close_button(self, window_id):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does; xdotool
        windowclose would destroy the window instead of asking it to close."""
        window = self.dpy.create_resource_object("window", window_id)
        delete = self.atom("WM_DELETE_WINDOW")
        check(delete in (window.get_wm_protocols() or []),
              "Form1 does not list WM_DELETE_WINDOW in WM_PROTOCOLS")
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.dpy.sync()


class Program:
    """One run of zembra-demo with its own HOME and runtime directory.

    Used as a context manager: the process is killed on the way out whatever happened,
    and its stderr is shown when the block failed."""

    def __init__(self, path, workdir, prefix=(), close_stderr=False):
        """prefix: a command the program runs under (setpriv ...). close_stderr: start it
        with file descriptor 2 closed, so nothing it writes there can be read."""
        self.started = time.monotonic()
        home = os.path.join(workdir, "home")
        runtime = os.path.join(workdir, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   QT_QPA_PLATFORM="xcb")
        # A developer's own Qt settings would change sizes and keys under the test.
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                     "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME", "QT_FATAL_WARNINGS"):
            env.pop(name, None)
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(
                [*prefix, path], env=env, cwd=workdir, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=None if close_stderr else stderr,
                preexec_fn=(lambda: os.close(2)) if close_stderr else None)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if self.running():
            self.process.kill()
            self.process.wait()
        if kind is not None:
            lines = self.all_stderr_lines()
            print("program stderr:" + "".join(f"\n  {line}" for line in lines)
                  if lines else "program stderr: (empty)", file=sys.stderr)
        return False

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, after, timeout=EXIT_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running {timeout} s after {after}") from None

    def all_stderr_lines(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace").splitlines()

    def stderr_lines(self):
        """The program's own messages; Qt's platform warnings vary between machines."""
        return [line for line in self.all_stderr_lines() if line.startswith("zembra-demo:")]

    def check_quiet(self):
        lines = self.stderr_lines()
        check(not lines, f"the program wrote to stderr: {lines!r}")


def copy_program(program_path, folder):
    """A copy of the program with its Images folder in folder (str or bytes); returns the
    copy's path. The copy finds the component library through the build's run path."""
    if isinstance(folder, bytes):
        program_path = os.fsencode(program_path)
    images = b"Images" if isinstance(folder, bytes) else "Images"
    os.makedirs(folder)
    copy = shutil.copy2(program_path, folder)
    shutil.copytree(os.path.join(os.path.dirname(program_path), images),
                    os.path.join(folder, images))
    return copy


class StartupDialog:
    """The error dialog of a failed start: found, checked to be the only window, closed
    with Return."""

    def __init__(self, screen, program, title="zembra-demo"):
        self.screen = screen
        self.program = program

        def find():
            check(not screen.named("Form1"), "Form1 was shown although the menu failed")
            check(program.running(), f"the program ended with status "
                                     f"{program.process.returncode} without a dialog")
            return screen.named(title)

        found = wait_for(f"an error dialog titled {title}", find, timeout=STARTUP_TIMEOUT)
        self.shown_after = time.monotonic() - program.started
        check(len(found) == 1, f"expected one dialog, found {len(found)}")
        self.info = found[0]
        types = screen.window_types(self.info["window"])
        check("_NET_WM_WINDOW_TYPE_DIALOG" in types,
              f"the {title} window is not a dialog; its types are {types}")

    def copied_text(self):
        """The dialog's text as Ctrl+C in it puts it on the clipboard."""
        self.screen.clear_selection(self.screen.atom("CLIPBOARD"))
        focus(self.info["id"])
        press("ctrl+c")
        last = [None]

        def read():
            result = run_tool("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING",
                              check_status=False)
            last[0] = result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None
            return last[0]

        return wait_for("the dialog's text on the clipboard after Ctrl+C", read)

    def dismiss(self):
        """Presses Return in the dialog; returns the exit status."""
        check(not self.screen.named("Form1"), "Form1 was shown behind the error dialog")
        focus(self.info["id"])
        press("Return")
        return self.program.wait_exit("Return was pressed in the dialog")


class Form:
    """The running Form1 window."""

    def __init__(self, screen, program):
        self.screen = screen
        self.program = program
        self.last_click = 0.0

        def find():
            check(program.running(), f"the program ended with status "
                                     f"{program.process.returncode} before showing Form1")
            return screen.named("Form1")

        found = wait_for("a mapped window named Form1", find, timeout=STARTUP_TIMEOUT)
        check(len(found) == 1, f"expected one Form1 window, found {len(found)}")
        self.info = found[0]
        self.id = self.info["id"]
        self.bar_height = self.info["height"] - CLIENT_HEIGHT

    def focus(self):
        focus(self.id)

    def read_text1(self, expected=None, timeout=STEP_TIMEOUT):
        """Text1's whole text. A triple click selects all of it and so sets PRIMARY.
        With expected given, reads until it shows up, since the program handles keys
        in its own time; the failure names what was read last."""
        x, y, width, height = TEXT1_RECT
        cx, cy = x + width // 2, self.bar_height + y + height // 2
        last = [None]

        def read():
            time.sleep(max(0.0, self.last_click + CLICK_GAP - time.monotonic()))
            # Nobody owns PRIMARY until the click, so an old selection cannot pass.
            self.screen.clear_primary()
            run_tool("xdotool", "mousemove", "--window", str(self.id), str(cx), str(cy),
                     "click", "--repeat", "3", "--delay", "60", "1")
            self.last_click = time.monotonic()
            last[0] = None
            for _ in range(40):
                result = run_tool("xclip", "-o", "-selection", "primary", "-t", "UTF8_STRING",
                                  check_status=False)
                if result.returncode == 0:
                    last[0] = result.stdout.decode("utf-8", "replace")
                    break
                time.sleep(0.05)
            return last[0] is not None and (expected is None or last[0] == expected)

        try:
            wait_for(f"Text1 to read {expected!r}" if expected is not None
                     else "Text1's text on the PRIMARY selection", read,
                     timeout=timeout, interval=0)
        except Failure as failure:
            raise Failure(f"{failure}; it read {last[0]!r}") from None
        return last[0]


def main(test):
    """Runs test(program_path, workdir); a failure prints its message and gives status 1."""
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} PATH-TO-ZEMBRA-DEMO", file=sys.stderr)
        return 2
    workdir = os.path.realpath(tempfile.mkdtemp(prefix="zembra-e2e-"))
    try:
        test(os.path.abspath(sys.argv[1]), workdir)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("PASS")
    return 0
