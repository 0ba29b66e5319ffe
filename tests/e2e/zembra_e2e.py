"""Drives the real zembra-demo on the X display the test runs under.

Windows are inspected through Xlib; keys and clicks go through xdotool, and Text1 is
read back through the PRIMARY selection so that no key the menu owns is ever pressed.
Every wait has a deadline, so a hang fails with a message instead of blocking.
"""

import array
import collections
import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay, protocol
from Xlib.ext import damage

CLIENT_WIDTH = 424
CLIENT_HEIGHT = 213
TEXT1_RECT = (72, 96, 161, 57)  # x, y, width, height in the client area
# What the search popup lists with an empty filter: the 92 rows less 5 titles, 7 submenu
# heads and 14 separators; the disabled items are listed too.
LISTED_ITEMS = 66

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
    """Moves the X focus to the window and returns once the server reports it there.
    Without a window manager no window ever gets the focus by itself. The program takes
    the focus change before any key sent after it: the server hands both over in order,
    and Qt handles them in order. While a screen reader listens, Qt's accessibility bridge
    holds keys back for a moment, so the accessibility tests wait for "active" as well."""
    run_tool("xdotool", "windowfocus", "--sync", str(window_id))


def _intersection(a, b):
    """The common part of two rectangles (x, y, width, height), or None."""
    left, top = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (left, top, right - left, bottom - top) if left < right and top < bottom else None


def _covers(rects, x, y, width, height):
    """Whether the rectangles (x, y, width, height) together cover the given one."""
    edges = {y, y + height}
    edges.update(v for rx, ry, rw, rh in rects for v in (ry, ry + rh) if y < v < y + height)
    edges = sorted(edges)
    for top, bottom in zip(edges, edges[1:]):
        reach = x
        for left, right in sorted((rx, rx + rw) for rx, ry, rw, rh in rects
                                  if ry <= top and ry + rh >= bottom):
            if left > reach:
                break
            reach = max(reach, right)
        if reach < x + width:
            return False
    return True


class Screen:
    """The top-level windows on the display, as a window manager would see them.

    A window that is mapped is not yet drawn: the program paints it once the server has
    told it that it is exposed, and until then it shows whatever was on the screen there
    (its background is None). So the screen also follows, from the server's events, which
    top-level windows have been drawn over whole since they were last mapped; a popup
    counts for wait_popups only once it has, and a Form only once Form1 has."""

    def __init__(self):
        check(os.environ.get("DISPLAY"),
              "DISPLAY is not set; run the test through tests/support/virtual_display.py")
        self.dpy = xdisplay.Display()
        self.root = self.dpy.screen().root
        self.atom = self.dpy.intern_atom
        check(self.dpy.has_extension("DAMAGE"),
              "the X server lacks the DAMAGE extension, which tells when a window is drawn")
        # The server reports maps, moves and every drawing on the screen in the order it
        # did them, so a drawing reported after a window's map was done after it.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.dpy.damage_query_version()  # the server takes no other request before it
        self._damage_notify = (self.dpy.query_extension("DAMAGE").first_event
                               + damage.DamageNotifyCode)
        self.root.damage_create(damage.DamageReportRawRectangles)
        self.dpy.sync()
        size = self.dpy.screen()
        self._screen_rect = (0, 0, size.width_in_pixels, size.height_in_pixels)
        self._geometry = {}  # window id: (x, y, width, height) of the top-level windows
        self._mapped = set()  # the mapped top-level windows that show pixels
        self._damage = {}    # window id: the rectangles drawn on it since its map
        self._drawn = set()  # windows drawn over whole since their last map
        # Windows mapped before this screen looked cannot be followed; they count as drawn.
        for window in self.root.query_tree().children:
            try:
                if self._take_mapped(window):
                    self._drawn.add(window.id)
            except Exception:  # noqa: BLE001 - a window may be destroyed while we look
                continue

    def _take_mapped(self, window):
        """Notes a mapped window's place; returns whether it is mapped and shows pixels."""
        attributes = window.get_attributes()
        if attributes.map_state == X.IsUnmapped or attributes.win_class != X.InputOutput:
            return False
        g = window.get_geometry()
        self._geometry[window.id] = (g.x, g.y, g.width, g.height)
        self._mapped.add(window.id)
        return True

    def _follow(self):
        """Takes in the events the server has sent since the last look."""
        self.dpy.sync()  # reads whatever the server has sent
        while self.dpy.pending_events():
            event = self.dpy.next_event()
            if event.type == self._damage_notify:
                drawing = (event.area.x, event.area.y, event.area.width, event.area.height)
                for window_id, rects in self._damage.items():
                    part = _intersection(drawing, self._geometry[window_id])
                    if part:
                        rects.append(part)
                continue
            window = getattr(event, "window", None)
            parent = getattr(event, "event", None)
            if window is None or parent is None or parent.id != self.root.id:
                continue
            if event.type == X.ConfigureNotify:
                old = self._geometry.get(window.id)
                new = (event.x, event.y, event.width, event.height)
                self._geometry[window.id] = new
                if window.id in self._damage:
                    if old[2:] != new[2:]:
                        self._damage[window.id] = []  # a new size is painted anew
                    else:  # what was drawn in it moves with it
                        dx, dy = new[0] - old[0], new[1] - old[1]
                        self._damage[window.id] = [(x + dx, y + dy, w, h)
                                                   for x, y, w, h in self._damage[window.id]]
            elif event.type == X.MapNotify:
                self._drawn.discard(window.id)
                try:
                    if self._take_mapped(window):
                        self._damage[window.id] = []
                    else:  # unmapped again (its UnmapNotify follows), or shows no pixels
                        self._drawn.add(window.id)
                except Exception:  # noqa: BLE001 - destroyed again at once
                    continue
            elif event.type in (X.UnmapNotify, X.DestroyNotify):
                self._mapped.discard(window.id)
                self._drawn.discard(window.id)
                self._damage.pop(window.id, None)
                if event.type == X.DestroyNotify:
                    self._geometry.pop(window.id, None)
        if not self._damage:
            return
        # Drawing shows only where no window above covers it, and only on the screen.
        stack = [w.id for w in self.root.query_tree().children if w.id in self._mapped]
        for window_id, rects in list(self._damage.items()):
            above = stack[stack.index(window_id) + 1:] if window_id in stack else []
            visible = _intersection(self._geometry[window_id], self._screen_rect)
            if visible is None or _covers(rects + [self._geometry[w] for w in above], *visible):
                self._drawn.add(window_id)
                del self._damage[window_id]

    def drawn(self, window_id):
        """Whether the window has been drawn over whole since it was last mapped."""
        self._follow()
        return window_id in self._drawn

    def wait_drawn(self, window_id, what):
        wait_for(f"{what} to be drawn after it was mapped", lambda: self.drawn(window_id))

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
        """Waits until exactly count menu popups are mapped, each drawn since; returns them
        left to right."""
        last = [None]

        def probe():
            popups = self.popups()
            last[0] = popups
            if len(popups) != count or not all(self.drawn(p["id"]) for p in popups):
                return None
            return sorted(popups, key=lambda w: w["x"]) or True
        try:
            result = wait_for(what, probe)
        except Failure as failure:
            popups = last[0] or []
            undrawn = sum(1 for p in popups if not self.drawn(p["id"]))
            raise Failure(f"{failure}; {len(popups)} mapped"
                          + (f", {undrawn} of them not yet drawn" if undrawn else "")) from None
        return result if count else []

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

    def __init__(self, path, workdir, prefix=(), close_stderr=False, args=(), extra_env=None,
                 drop_env=()):
        """prefix: a command the program runs under (setpriv ...). close_stderr: start it
        with file descriptor 2 closed, so nothing it writes there can be read. args follow
        the program's path on its command line; extra_env adds to or overrides its
        environment, and drop_env names variables it does not inherit."""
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
        for name in drop_env:
            env.pop(name, None)
        env.update(extra_env or {})
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        self.workdir = workdir
        self.path = path

        def prepare():
            # A crash leaves a core file in workdir, so its failure can name where it was.
            resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,) * 2)
            if close_stderr:
                os.close(2)

        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(
                [*prefix, path, *args], env=env, cwd=workdir, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=None if close_stderr else stderr,
                preexec_fn=prepare)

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

    def ending(self):
        """How the program ended, for a failure message: "status N", or the signal that
        ended it followed by the stack of every thread, read from its core file."""
        status = self.process.poll()
        if status is None or status >= 0:
            return f"status {status}"
        how = f"signal {signal.Signals(-status).name}"
        cores = sorted(glob.glob(os.path.join(glob.escape(self.workdir), "core*")))
        if not cores:
            return how + " (it left no core file to read its stack from)"
        if not shutil.which("gdb"):
            return how + " (gdb, which reads its stack, is missing; scripts/setup.sh installs it)"
        result = subprocess.run(
            ["gdb", "-batch", "-nx", "-ex", "thread apply all bt", self.path, cores[0]],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return how + ", in:\n" + result.stdout.decode("utf-8", "replace")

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
            check(program.running(), f"the program ended with {program.ending()} without a dialog")
            return screen.named(title)

        found = wait_for(f"an error dialog titled {title}", find, timeout=STARTUP_TIMEOUT)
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

    def __init__(self, screen, program, own_process_only=False):
        """Waits for the program's Form1; with own_process_only, among several programs'
        windows the one whose _NET_WM_PID is this program's."""
        self.screen = screen
        self.program = program
        self.last_click = 0.0
        pid = program.process.pid

        def find():
            check(program.running(), f"the program ended with {program.ending()} before showing Form1")
            found = screen.named("Form1")
            if own_process_only:
                found = [w for w in found if window_pid(screen, w["window"]) == pid]
            return found

        what = f"Form1 of process {pid}" if own_process_only else "a mapped window named Form1"
        found = wait_for(what, find, timeout=STARTUP_TIMEOUT)
        check(len(found) == 1, f"waiting for {what}, found {len(found)} such windows")
        self.info = found[0]
        self.id = self.info["id"]
        self.bar_height = self.info["height"] - CLIENT_HEIGHT
        screen.wait_drawn(self.id, "Form1")

    def focus(self):
        focus(self.id)

    def move(self, x, y):
        """Places the window; with no window manager, the move is the server's at once."""
        run_tool("xdotool", "windowmove", "--sync", str(self.id), str(x), str(y))
        self.info = dict(self.info, x=x, y=y)

    def text1_centre(self):
        x, y, width, height = TEXT1_RECT
        return x + width // 2, self.bar_height + y + height // 2

    def read_text1(self, expected=None, timeout=STEP_TIMEOUT):
        """Text1's text. A triple click selects all of it and so sets PRIMARY.
        With expected given, reads until it shows up, since the program handles keys
        in its own time; the failure names what was read last."""
        cx, cy = self.text1_centre()

        def select():
            run_tool("xdotool", "mousemove", "--window", str(self.id), str(cx), str(cy),
                     "click", "--repeat", "3", "--delay", "60", "1")

        return self._read_selection("primary", Xatom.PRIMARY, select, "Text1",
                                    expected, timeout)

    def read_whole_log(self, expected=None, timeout=STEP_TIMEOUT):
        """The whole click log: Text1's context menu entry Copy Whole Log (chosen by its
        access letter W) puts it on CLIPBOARD. With expected given, reads until it shows
        up; the failure names what was read last."""
        cx, cy = self.text1_centre()

        def copy():
            run_tool("xdotool", "mousemove", "--window", str(self.id), str(cx), str(cy),
                     "click", "3")
            self.screen.wait_popups(1, "Text1's context menu to open on a right click")
            press("w")
            self.screen.wait_popups(0, "Text1's context menu to close after W chose "
                                       "Copy Whole Log")

        return self._read_selection("clipboard", self.screen.atom("CLIPBOARD"), copy,
                                    "Copy Whole Log", expected, timeout)

    def _read_selection(self, name, atom, fill, what, expected, timeout):
        """Runs fill() to put text on the selection, then reads it back, until it reads
        expected (or anything, when expected is None)."""
        last = [None]

        def read():
            time.sleep(max(0.0, self.last_click + CLICK_GAP - time.monotonic()))
            # Nobody owns the selection until fill() sets it, so an old one cannot pass.
            self.screen.clear_selection(atom)
            fill()
            self.last_click = time.monotonic()
            last[0] = None
            for _ in range(40):
                result = run_tool("xclip", "-o", "-selection", name, "-t", "UTF8_STRING",
                                  check_status=False)
                if result.returncode == 0:
                    last[0] = result.stdout.decode("utf-8", "replace")
                    break
                time.sleep(0.05)
            return last[0] is not None and (expected is None or last[0] == expected)

        try:
            wait_for(f"{what} to give {expected!r}" if expected is not None
                     else f"the text of {what} on the {name} selection", read,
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


# ---- The designed menu, the menus as drawn, and windows found by process -----------------
# Used by the tests that choose every item and run two programs at once.

DESIGNED_OUTLINE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "menu", "expected-outline.txt")

# Qt's portable key names as xdotool names them; letters, digits and F-keys need no entry.
X_KEY_NAMES = {"Ctrl": "ctrl", "Alt": "alt", "Shift": "shift", "Meta": "super",
               "Del": "Delete", "Return": "Return", "Enter": "KP_Enter", "Ins": "Insert",
               "Backspace": "BackSpace", "Esc": "Escape", "Tab": "Tab", "Space": "space"}


class MenuRow:
    """One designed entry: its index, place, caption, shortcut and states."""

    def __init__(self, index, depth, parent, caption, attributes):
        self.index = index
        self.depth = depth    # 0 for a title, 1 in its menu, 2 in a submenu
        self.parent = parent  # "0" for a title, else the key of its head
        self.submenu = ">" in attributes
        self.separator = caption == "---"
        self.caption = "" if self.separator else caption
        self.key = ""
        self.shortcut = None
        self.check_item = False
        self.checked = False
        self.enabled = True
        for attribute in attributes:
            if attribute.startswith("key="):
                self.key = attribute[len("key="):]
            elif attribute.startswith("[") and attribute.endswith("]"):
                self.shortcut = attribute[1:-1]
            elif attribute in ("( )", "(x)"):
                self.check_item, self.checked = True, attribute == "(x)"
            elif attribute == "disabled":
                self.enabled = False

    @property
    def letter(self):
        """The access letter, lower case, or None."""
        caption = self.caption.replace("&&", "")
        at = caption.find("&")
        return caption[at + 1].lower() if 0 <= at < len(caption) - 1 else None

    def plain_caption(self):
        """The caption as a screen reader reads it: "&&" is one "&", any other "&" goes."""
        return re.sub(r"&(&?)", r"\1", self.caption)

    def log_line(self):
        return f"Menu Item ({self.index:02d}) = {self.caption}\r\n"

    def shortcut_keys(self):
        """The shortcut as an xdotool key name ("ctrl+shift+s"), or None."""
        if not self.shortcut:
            return None
        names = []
        for part in self.shortcut.split("+"):
            if len(part) == 1 and part.isalnum():
                names.append(part.lower())
            elif part[0] == "F" and part[1:].isdigit():
                names.append(part)
            elif part in X_KEY_NAMES:
                names.append(X_KEY_NAMES[part])
            else:
                raise Failure(f"row {self.index}: no X key name for {part!r} in "
                              f"{self.shortcut!r}")
        return "+".join(names)


class DesignedMenu:
    """The 92 rows as tests/menu/expected-outline.txt designs them, with their tree."""

    def __init__(self, path=DESIGNED_OUTLINE):
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.rows = []
        self.children = {}
        heads = []  # the head at each depth above the current line
        for number, line in enumerate(lines, start=1):
            if not line.strip() or line.startswith("#"):
                continue
            text = line.lstrip(" ")
            depth, rest = divmod(len(line) - len(text), 2)
            check(rest == 0 and depth <= len(heads),
                  f"{path}:{number}: indented by {len(line) - len(text)} spaces")
            index, _, text = text.partition(" ")
            check(index.isdigit(), f"{path}:{number}: no index at the start of the line")
            caption, *attributes = text.split("  ")
            del heads[depth:]
            parent = heads[-1].key if heads else "0"
            row = MenuRow(int(index), depth, parent, caption, attributes)
            self.rows.append(row)
            self.children.setdefault(parent, []).append(row)
            if ">" in attributes:
                check(row.key, f"{path}:{number}: a submenu head without key=")
                heads.append(row)
        self.outline = list(self.rows)  # as the file lists them: menu order, depth first
        self.rows.sort(key=lambda r: r.index)
        check([r.index for r in self.rows] == list(range(1, len(self.rows) + 1)),
              f"{path}: the indices are not 1..{len(self.rows)}, each once")
        self.by_key = {r.key: r for r in self.rows if r.key}

    def titles(self):
        return self.children["0"]

    def entries(self, head):
        """What the menu under head shows, separators included, in order."""
        return self.children.get(head.key, []) if head.key else []

    def is_head(self, row):
        return bool(self.entries(row))

    def choosable(self, row):
        """Choosing it writes a line: not a separator, a submenu head or disabled."""
        return not row.separator and not self.is_head(row) and row.enabled

    def path(self, row):
        """The titles and heads from the bar down to row, then row itself."""
        chain = [row]
        while chain[0].parent != "0":
            chain.insert(0, self.by_key[chain[0].parent])
        return chain

    def access_keys(self, row):
        """The keys that reach row from the window: Alt and its title's letter, then in each
        menu its letter (pressed again to pass earlier entries with the same letter, then
        Return) or, for an entry without one, Down from the first entry and Return."""
        chain = self.path(row)
        keys = [f"alt+{chain[0].letter}"]
        for parent, entry in zip(chain, chain[1:]):
            siblings = self.entries(parent)
            if entry.letter:
                same = [s for s in siblings if s.letter == entry.letter]
                keys += [entry.letter] * (same.index(entry) + 1)
                if len(same) > 1:
                    keys.append("Return")
            else:
                # A menu opened from the keyboard starts on its first entry; the arrows
                # pass every entry but separators, disabled ones too.
                reachable = [s for s in siblings if not s.separator]
                keys += ["Down"] * reachable.index(entry) + ["Return"]
        return keys


def expected_log(chosen, original="Text1"):
    """Text1 after the rows in chosen were chosen in that order: newest line first."""
    return "".join(row.log_line() for row in reversed(chosen)) + original


class ExpectedLog:
    """The lines the choices should write, newest first, checked against the whole log.

    Text1 holds only the newest part of a long log, so the log is read whole through
    Text1's context menu (Copy Whole Log) and must equal everything expected."""

    def __init__(self, form, original="Text1"):
        self.form = form
        self.text = original  # the whole expected log, newest first

    def expect(self, row):
        """Call before choosing row."""
        self.text = row.log_line() + self.text

    def check(self, what):
        expected = self.text
        try:
            got = self.form.read_whole_log(expected)
        except Failure:
            got = self.form.read_whole_log()
            for number, (want, seen) in enumerate(zip(expected.split("\r\n"),
                                                      got.split("\r\n")), start=1):
                if want != seen:
                    raise Failure(f"after {what}, line {number} of the log is {seen!r}, "
                                  f"expected {want!r}") from None
            raise Failure(f"after {what}, the log holds {len(got)} characters, expected "
                          f"{len(expected)}: {expected!r}") from None
        finally:
            park_pointer()


def grab(window_id, screen):
    """The window's pixels as (width, height, list of 0xRRGGBB values row by row)."""
    window = screen.dpy.create_resource_object("window", window_id)
    geometry = window.get_geometry()
    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
    check(len(image.data) == geometry.width * geometry.height * 4,
          f"window {window_id:#x}: the display gave {len(image.data)} bytes of image, expected "
          f"{geometry.width * geometry.height * 4} (a 24-bit screen is needed)")
    pixels = array.array("I", image.data)
    return geometry.width, geometry.height, [p & 0xFFFFFF for p in pixels]


def _background(pixels):
    return collections.Counter(pixels).most_common(1)[0][0]


def _runs(flags, gap):
    """Runs of True in flags, joining runs apart by at most gap False values: [(a, b)]."""
    runs = []
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if runs and i - runs[-1][1] <= gap + 1:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return [tuple(r) for r in runs]


class DrawnMenu:
    """A popup menu as drawn: its entries top to bottom, found from the ink on the plain
    background (nothing may be highlighted when it is read). A separator is a line across
    the menu one or two pixels high; an item is a band of text, icon and marks."""

    FRAME = 3  # pixels of frame and margin left out on every side

    def __init__(self, screen, popup):
        self.popup = popup
        width, height, pixels = grab(popup["id"], screen)
        self.width, self.pixels = width, pixels
        self.background = _background(pixels)
        inner = range(self.FRAME, width - self.FRAME)
        ink = []
        for y in range(height):
            row = pixels[y * width:(y + 1) * width]
            ink.append(sum(1 for x in inner if row[x] != self.background))
        ink[:self.FRAME] = [0] * self.FRAME
        ink[height - self.FRAME:] = [0] * self.FRAME
        self.entries = []  # ("separator" or "item", top, bottom)
        for top, bottom in _runs([n > 0 for n in ink], gap=0):
            line = bottom - top < 2 and min(ink[top:bottom + 1]) >= 0.8 * len(inner)
            kind = "separator" if line else "item"
            # An access letter's underline may stand a pixel or two below its text.
            if (kind == "item" and self.entries and self.entries[-1][0] == "item"
                    and top - self.entries[-1][2] <= 3):
                self.entries[-1] = ("item", self.entries[-1][1], bottom)
            else:
                self.entries.append((kind, top, bottom))

    def check_matches(self, designed_entries, what):
        kinds = ["separator" if r.separator else "item" for r in designed_entries]
        drawn = [kind for kind, _, _ in self.entries]
        check(drawn == kinds, f"{what} shows {drawn.count('item')} items and "
                              f"{drawn.count('separator')} separators in the order {drawn}, "
                              f"designed: {kinds}")

    def centre(self, position):
        """Root coordinates of the middle of entry number position (from 0)."""
        _, top, bottom = self.entries[position]
        return (self.popup["x"] + self.width // 2, self.popup["y"] + (top + bottom) // 2)

    def check_mark(self, position):
        """Whether the check box at the left of the entry holds a mark: the box is the
        first ink from the left; its inside is plain unless checked."""
        _, top, bottom = self.entries[position]
        width, pixels, background = self.width, self.pixels, self.background

        def ink(x, y):
            return pixels[y * width + x] != background

        left = min(x for x in range(self.FRAME, width // 2) for y in range(top, bottom + 1)
                   if ink(x, y))
        column = [y for y in range(top, bottom + 1) if ink(left, y)]
        box_top, box_bottom = column[0], column[-1]
        right = left
        while right + 1 < width and ink(right + 1, box_top):
            right += 1
        check(right - left >= 6 and box_bottom - box_top >= 6,
              f"no check box at the left of the menu entry at y={top}..{bottom}")
        return any(ink(x, y) for x in range(left + 2, right - 1)
                   for y in range(box_top + 2, box_bottom - 1))


def bar_titles(screen, form):
    """The titles on Form1's menu bar as (left, right) in root coordinates, left to right."""
    width, _, pixels = grab(form.id, screen)
    rows = range(2, form.bar_height - 2)
    background = _background([pixels[y * width + x] for y in rows for x in range(width)])
    columns = [any(pixels[y * width + x] != background for y in rows) for x in range(width)]
    return [(form.info["x"] + a, form.info["x"] + b) for a, b in _runs(columns, gap=5)]


def park_pointer():
    """Moves the pointer off Form1 and its menus, so that no menu opens under it."""
    run_tool("xdotool", "mousemove", "--sync", "1270", "1010")


def click_at(x, y):
    run_tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


def hover_at(x, y):
    run_tool("xdotool", "mousemove", "--sync", str(x), str(y))


def window_pid(screen, window):
    prop = window.get_full_property(screen.atom("_NET_WM_PID"), Xatom.CARDINAL)
    return prop.value[0] if prop is not None else None

