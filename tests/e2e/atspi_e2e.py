"""Reads the real zembra-demo through the accessibility bus, as a screen reader does.

Run the test under `dbus-run-session` (a private session bus) on an X display; the
AccessibilityBus context starts the accessibility bus on it, and AccessibleProgram starts
the program with Qt's accessibility switched on. Every wait has a deadline.
"""

import os
import subprocess
import time

from zembra_e2e import STARTUP_TIMEOUT, STEP_TIMEOUT, Failure, Program, check, wait_for

IMPORT_ERROR = None
try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib
except (ImportError, ValueError) as error:  # reported when a test starts
    Atspi = None
    IMPORT_ERROR = str(error)

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
A11Y_BUS_NAME = "org.a11y.Bus"


def _require_atspi():
    if Atspi is None:
        raise Failure(f"the AT-SPI Python bindings are missing ({IMPORT_ERROR}); "
                      "install python3-pyatspi and use /usr/bin/python3")


def pump():
    """Delivers the accessibility events that have arrived so far."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


class AccessibilityBus:
    """The accessibility bus on the private session bus, for the length of a with block.

    Every client of the block (this script, the program, a screen reader) is pointed at
    this bus by AT_SPI_BUS_ADDRESS. Left to find it, a client asks the session bus for
    org.a11y.Bus, and one that asks before our launcher owns that name makes the session
    bus start a second launcher of its own, with the user's real home and settings; the
    two race for the name, and clients that look at different times can end up on
    different buses. So nothing asks until our launcher holds the name."""

    def __init__(self, workdir):
        _require_atspi()
        check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"),
              "DBUS_SESSION_BUS_ADDRESS is not set; run the test under dbus-run-session")
        check("AT_SPI_BUS_ADDRESS" not in os.environ,
              "AT_SPI_BUS_ADDRESS is set; the test starts an accessibility bus of its own")
        runtime = os.path.join(workdir, "atspi-runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # The launcher puts its socket under XDG_RUNTIME_DIR; a developer's own is not ours.
        # It stores "accessibility on" in GSettings when a screen reader asks for it; in
        # memory, not in the user's own dconf database, which every run would share.
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=os.path.join(workdir, "home"),
                   GSETTINGS_BACKEND="memory")
        self.session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.process = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    def __enter__(self):
        wait_for("the accessibility bus launcher to own org.a11y.Bus", self._owns_name,
                 timeout=STARTUP_TIMEOUT)
        address = self._call(A11Y_BUS_NAME, "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                             None, "(s)")[0]
        os.environ["AT_SPI_BUS_ADDRESS"] = address
        wait_for("the accessibility bus to answer", self._answers, timeout=STARTUP_TIMEOUT)
        return self

    def _call(self, name, path, interface, method, args, reply):
        return self.session.call_sync(name, path, interface, method, args,
                                      GLib.VariantType(reply), Gio.DBusCallFlags.NO_AUTO_START,
                                      STEP_TIMEOUT * 1000, None).unpack()

    def _owns_name(self):
        """True once our launcher owns org.a11y.Bus; asking who owns a name starts nobody."""
        check(self.process.poll() is None,
              f"{BUS_LAUNCHER} ended with status {self.process.returncode}")
        bus = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")
        try:
            owner = self._call(*bus, "GetNameOwner", GLib.Variant("(s)", (A11Y_BUS_NAME,)),
                               "(s)")[0]
            pid = self._call(*bus, "GetConnectionUnixProcessID", GLib.Variant("(s)", (owner,)),
                             "(u)")[0]
        except GLib.Error:  # no owner yet
            return False
        check(pid == self.process.pid,
              f"process {pid}, not our {BUS_LAUNCHER}, owns {A11Y_BUS_NAME} on the test's "
              "session bus")
        return True

    def _answers(self):
        check(self.process.poll() is None,
              f"{BUS_LAUNCHER} ended with status {self.process.returncode}")
        try:
            return Atspi.get_desktop(0) is not None
        except GLib.Error:
            return False

    def __exit__(self, *exc):
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=STEP_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return False


class AccessibleProgram(Program):
    """zembra-demo with Qt's accessibility bridge on from the start. Start it inside an
    AccessibilityBus block: it finds the bus through the session bus."""

    def __init__(self, path, workdir, args=(), extra_env=None):
        """extra_env adds to or overrides the program's environment."""
        super().__init__(path, workdir, args=args,
                         extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                                    **(extra_env or {})},
                         # Qt 6.4's bridge never comes up when the address is given: it
                         # connects before anything listens for that connection.
                         drop_env=("AT_SPI_BUS_ADDRESS",))

    def application(self):
        """The program's application object on the accessibility bus."""
        def find():
            check(self.running(), f"the program ended with {self.ending()}")
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                try:
                    if app is not None and app.get_process_id() == self.process.pid:
                        return app
                except GLib.Error:
                    continue
            return None
        return wait_for("the program on the accessibility bus", find, timeout=STARTUP_TIMEOUT)


# ---- Reading accessibles --------------------------------------------------------------

def role(accessible):
    """The role as AT-SPI names it ("menu-item", "check-menu-item", "separator" ...)."""
    return accessible.get_role().value_nick


def states(accessible):
    state_set = accessible.get_state_set()
    return {state.value_nick for state in state_set.get_states()}


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def key_binding(accessible):
    """The key binding of the accessible's first action, "" when it has none."""
    action = accessible.get_action_iface()
    if action is None or action.get_n_actions() == 0:
        return ""
    return action.get_key_binding(0) or ""


def extents(accessible):
    """(x, y, width, height) on the screen."""
    rect = accessible.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    return rect.x, rect.y, rect.width, rect.height


def find_all(root, predicate):
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        if predicate(node):
            found.append(node)
        stack.extend(reversed(children(node)))
    return found


def find_one(root, what, predicate):
    found = find_all(root, predicate)
    check(len(found) == 1, f"expected one {what} in the accessibility tree, found {len(found)}")
    return found[0]


def frame(application, title):
    """The application's top-level frame with this title, once it is there."""
    def probe():
        for child in children(application):
            if child is not None and role(child) == "frame" and child.get_name() == title:
                return child
        return None
    return wait_for(f"a frame named {title!r} on the accessibility bus", probe,
                    timeout=STARTUP_TIMEOUT)


def menu_bar(window):
    return find_one(window, "menu bar", lambda node: role(node) == "menu-bar")


def focus_active(form, window):
    """Gives Form1 the focus and waits until Qt has made it the active window: keys that
    arrive before that reach no shortcut and no menu bar."""
    form.focus()
    wait_for("Form1 to become the active window after the focus was set",
             lambda: "active" in states(window))


# ---- Menus as a screen reader reads them ----------------------------------------------

class MenuEntry:
    """One menu entry as read back: name, role, states, key binding and its submenu."""

    def __init__(self, name, role_name, state_names, binding, entries):
        self.name = name
        self.role = role_name
        self.states = state_names
        self.binding = binding
        self.entries = entries  # the entries of the menu it opens; None when it opens none


def read_menu(container):
    """The entries of a menu bar or popup menu, submenus read recursively."""
    entries = []
    for node in children(container):
        popups = [child for child in children(node) if role(child) == "popup-menu"]
        check(len(popups) <= 1, f"{node.get_name()!r} holds {len(popups)} popup menus")
        entries.append(MenuEntry(node.get_name(), role(node), states(node), key_binding(node),
                                 read_menu(popups[0]) if popups else None))
    return entries


def flatten(entries, depth=0):
    """(depth, entry) pairs in the order the outline lists them."""
    for entry in entries:
        yield depth, entry
        if entry.entries is not None:
            yield from flatten(entry.entries, depth + 1)


# ---- Events ---------------------------------------------------------------------------

class EventRecorder:
    """Records AT-SPI events of the given types (e.g. "object:state-changed:checked").

    The registry tells applications which events someone listens to; give it a moment
    after creation (settle) before causing the events."""

    def __init__(self, *event_types):
        _require_atspi()
        self.events = []
        self.listener = Atspi.EventListener.new(self._record)
        self.types = event_types
        for event_type in event_types:
            self.listener.register(event_type)

    def _record(self, event):
        self.events.append((event.type, event.source, event.detail1))

    def settle(self, seconds=0.3):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pump()
            time.sleep(0.02)

    def clear(self):
        pump()
        self.events.clear()

    def wait(self, what, predicate, timeout=STEP_TIMEOUT):
        """Waits for an event (type, source, detail1) that predicate accepts."""
        def probe():
            pump()
            return next((event for event in self.events if predicate(*event)), None)
        try:
            return wait_for(what, probe, timeout=timeout)
        except Failure as failure:
            seen = [(kind, source.get_name() if source else None, detail)
                    for kind, source, detail in self.events]
            raise Failure(f"{failure}; events seen: {seen!r}") from None

    def close(self):
        for event_type in self.types:
            self.listener.deregister(event_type)
