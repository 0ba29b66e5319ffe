"""Orca, the screen reader, as a test client: what it would say, read from its debug log.

Orca runs with braille off and speech on, but with no speech server to reach: its
SPEECHD_ADDRESS names a socket that does not exist, so speech-dispatcher is neither
reached nor started (with it connected Orca freezes after its first utterance under a
private session bus). Every utterance goes to its debug log as "SPEECH OUTPUT: 'text'";
with speech switched off Orca would drop its messages, flat review's among them, before
they reach the log. Orca writes that log through a
buffered file, so a file on disk shows its lines seconds late, in bursts; the log goes to
a pseudo-terminal instead, which Python writes line by line, and a thread here collects
it (and copies it to a file for a failure's diagnosis). Every wait has a deadline.

Orca refuses to start while any other process of the same user is named "orca" (it asks
pgrep, whatever display or session bus that process uses), so the Orca context holds a
lock of its own user's for as long as its Orca lives, and Orca dies with the test that
started it instead of outliving it and blocking the next run.
"""

import ctypes
import errno
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import tty

from zembra_e2e import Failure, main, press, run_tool

LOCK_TIMEOUT = 300
# From Orca's start to its event loop: it imports its modules, reads its settings and
# registers its listeners one call at a time, which takes a few seconds on an idle
# machine and much longer on a loaded one.
START_TIMEOUT = 90
# Orca's speech lags the keys by up to 2-3 s on a loaded machine.
SPEECH_TIMEOUT = 15
# Orca logs this just before it enters its event loop: events from then on are heard.
READY_LINE = b"ORCA: Starting registry"

# Orca's log line for an utterance: "SPEECH OUTPUT: 'text'", then its voice ("{...}",
# "[{...}]" or " voice=name{...}"), or nothing for the lines of a say-all. Orca indents every line
# after the first of a log entry by 18 spaces, so text holding a line end (a log line's
# "\r\n") goes on in the next log line after those spaces; the closing quote is the one
# followed by a voice or by a line end that no such continuation follows.
_CONTINUATION = "\n" + " " * 18
_UTTERANCE = re.compile(r"SPEECH OUTPUT: '((?:[^\n]|\n {18})*?)'"
                        r"(?=(?: voice=\S+?)?\s?[{\[]|\n(?! {18}))")


class OrcaEnded(Failure):
    """Orca is no longer running: waiting longer or trying again cannot help."""


class UserLock:
    """Held by one process of this user at a time on the whole machine, across build
    folders and worktrees; the kernel releases it when its holder ends, however it ends.

    The lock is a Unix socket bound to a name in Linux's abstract namespace. Such a name
    is no file: nothing is left behind for a later user to trip over (a lock file in /tmp
    made by whoever came first cannot be opened by the next user, and can be deleted or
    replaced under its holder), and any user can bind one. The name carries the user id,
    as Orca's one-instance rule is per user. Another user could bind our name first to
    block us; the holder's credentials (SO_PEERCRED) tell us, and such a holder is
    reported at once instead of waited for."""

    def __init__(self, purpose, timeout=LOCK_TIMEOUT):
        self.uid = os.getuid()
        self.name = f"\0zembra-{purpose}-uid-{self.uid}"
        # Taken before the lock and given up once it is held: a waiter holds it while it
        # waits, so a holder that ends and starts again (a loop of test runs in another
        # tree) queues behind the waiter instead of taking the lock back at once.
        self.turn_name = f"\0zembra-{purpose}-next-uid-{self.uid}"
        self.purpose = purpose
        self.timeout = timeout
        self.socket = None

    def __enter__(self):
        deadline = time.monotonic() + self.timeout
        turn = self._take(self.turn_name, deadline)
        try:
            self.socket = self._take(self.name, deadline)
        finally:
            turn.close()
        return self

    def _take(self, name, deadline):
        """A socket bound to `name`, once no other process holds it."""
        while True:
            candidate = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                candidate.bind(name)
                candidate.listen(16)  # so that a waiter can read who holds it
                return candidate
            except OSError as error:
                candidate.close()
                if error.errno != errno.EADDRINUSE:
                    raise
            holder = self._holder(name)
            if holder is not None and holder[1] != self.uid:
                raise Failure(f"the {self.purpose} lock name (@{name[1:]}) is taken by "
                              f"process {holder[0]} of user id {holder[1]}, not by one of "
                              "yours; that user has to end it before your tests can run")
            if time.monotonic() >= deadline:
                who = f"process {holder[0]}" if holder else "another process of yours"
                raise Failure(f"{who} held the {self.purpose} lock for {self.timeout} s")
            time.sleep(0.2)

    @staticmethod
    def _holder(name):
        """(pid, uid, gid) of the process holding `name`, or None when it is gone."""
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        probe.settimeout(1)
        try:
            probe.connect(name)
            credentials = probe.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                           struct.calcsize("3i"))
            return struct.unpack("3i", credentials)
        except OSError:
            return None
        finally:
            probe.close()

    def __exit__(self, *exc):
        if self.socket is not None:
            self.socket.close()
            self.socket = None
        return False


def processes_named(name, uid):
    """Ids of the processes of this user whose command name is `name`, as pgrep -u -x
    finds them (zombies too, which Orca counts as well)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/comm", "rb") as comm:
                if comm.read().rstrip(b"\n") != name.encode():
                    continue
            if os.stat(f"/proc/{entry}").st_uid != uid:
                continue
        except OSError:  # it ended while we looked
            continue
        found.append(int(entry))
    return found


def _command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
    except OSError:
        return "?"


def _die_with_parent():
    """Run in Orca's process before it starts: if the test ends, even by SIGKILL, the
    kernel ends Orca too, so no Orca is left running to make the next one refuse."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Orca:
    """Orca on the current session and accessibility bus, for a with block."""

    def __init__(self, workdir):
        self.log_path = os.path.join(workdir, "orca-debug.log")
        self.output_path = os.path.join(workdir, "orca-output.txt")
        self.prefs = os.path.join(workdir, "orca-prefs")
        os.makedirs(self.prefs, exist_ok=True)
        home = os.path.join(workdir, "orca-home")
        runtime = os.path.join(workdir, "orca-runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # Orca's own settings, caches and runtime files stay in the test's folder, and its
        # GSettings in its memory: none of them is the user's own or another run's. Its
        # speech goes to a speech server that is not there (see above).
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory",
                        SPEECHD_ADDRESS="unix_socket:" + os.path.join(runtime, "no-speech"))
        self.lock = UserLock("orca-test")
        self.process = None
        self.log = bytearray()
        self.log_lock = threading.Lock()
        self.terminal = None
        self.heard = 0  # utterances already matched by a wait

    def __enter__(self):
        self.lock.__enter__()
        try:
            self._wait_alone()
            master, slave = os.openpty()
            tty.setraw(slave)
            self.terminal = (master, slave)
            with open(self.output_path, "wb") as output:
                self.process = subprocess.Popen(
                    ["orca", "-u", self.prefs, "-d", "braille",
                     "--debug-file", os.ttyname(slave)],
                    env=self.env, stdin=subprocess.DEVNULL, stdout=output, stderr=output,
                    preexec_fn=_die_with_parent)
            threading.Thread(target=self._collect, args=(master,), daemon=True).start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _wait_alone(self, timeout=30):
        """Waits until no other Orca of this user runs: with one there, ours would refuse
        to start. Under the lock that is an Orca the tests did not start (the user's own
        screen reader, or one started by hand), or one just ending."""
        uid = os.getuid()
        deadline = time.monotonic() + timeout
        while True:
            others = processes_named("orca", uid)
            if not others:
                return
            if time.monotonic() >= deadline:
                listed = "; ".join(f"{pid}: {_command_line(pid)}" for pid in others)
                raise Failure(f"Orca is already running as your user ({listed}), and Orca "
                              "runs once per user: end it, or run the tests as another user")
            time.sleep(0.2)

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.terminal:
            for fd in self.terminal:
                os.close(fd)
            self.terminal = None
        self.lock.__exit__()
        return False

    def check_running(self):
        """Fails naming Orca's status and its own words when it has ended."""
        status = self.process.poll()
        if status is None:
            return
        with open(self.output_path, "rb") as output:
            said = output.read().decode("utf-8", "replace").strip()
        raise OrcaEnded(f"Orca ended with status {status}"
                        + (f"; it wrote: {said}" if said else ", writing nothing"))

    def wait_ready(self, timeout=START_TIMEOUT):
        """Waits until Orca runs its event loop, having registered every listener. What
        it said while starting (a window it found active) is skipped: later waits hear
        only what events made it say."""
        deadline = time.monotonic() + timeout
        while READY_LINE not in self._log():
            self.check_running()
            if time.monotonic() >= deadline:
                raise Failure(f"Orca did not reach its event loop within {timeout} s; "
                              f"its log ends: {self._log()[-600:].decode('utf-8', 'replace')!r}")
            time.sleep(0.1)
        self.heard = len(self.utterances())

    def _collect(self, master):
        with open(self.log_path, "wb") as copy:
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                with self.log_lock:
                    self.log += chunk
                copy.write(chunk)
                copy.flush()

    def _log(self):
        with self.log_lock:
            return bytes(self.log)

    def utterances(self):
        """Everything Orca has said so far, in order, key echo included."""
        log = self._log().decode("utf-8", "replace")
        return [match.group(1).replace(_CONTINUATION, "\n")
                for match in _UTTERANCE.finditer(log)]

    def wait_for_phrases(self, what, phrases, timeout=SPEECH_TIMEOUT):
        """Waits until Orca has said each phrase, in this order, after everything earlier
        waits matched. Returns what it said up to the last phrase; later waits start
        after that."""
        deadline = time.monotonic() + timeout
        while True:
            self.check_running()
            new = self.utterances()[self.heard:]
            end = _find_in_order(new, phrases)
            if end is not None:
                self.heard += end
                return new[:end]
            if time.monotonic() >= deadline:
                raise Failure(f"Orca did not say {phrases!r} after {what} within {timeout} s; "
                              f"it said {new!r}")
            time.sleep(0.1)

    def wait_idle(self, still=1.0, timeout=SPEECH_TIMEOUT):
        """Waits until Orca has logged nothing for `still` seconds; True if it got so far
        within `timeout`. Before a key Orca takes for itself: the program asks Orca about
        every key and, when the answer takes more than Qt's 100 ms, hands the key to its
        own widget as well, so a command key pressed while Orca is still busy with the
        last step's events acts twice (KP_Add types "+" into the text box that Orca then
        reads out)."""
        deadline = time.monotonic() + timeout
        size, since = self._log_size(), time.monotonic()
        while time.monotonic() < deadline:
            self.check_running()
            time.sleep(0.05)
            now = self._log_size()
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= still:
                return True
        return False

    def _log_size(self):
        with self.log_lock:
            return len(self.log)

    def wait_quiet(self, quiet=2.5, timeout=SPEECH_TIMEOUT):
        """Everything said from the last match on, once Orca has said nothing new for
        `quiet` seconds; for reports, not for checks."""
        deadline = time.monotonic() + timeout
        count, since = len(self.utterances()), time.monotonic()
        while time.monotonic() < deadline and time.monotonic() - since < quiet:
            time.sleep(0.1)
            now = len(self.utterances())
            if now != count:
                count, since = now, time.monotonic()
        said = self.utterances()[self.heard:]
        self.heard += len(said)
        return said


def _find_in_order(said, phrases):
    """The number of utterances up to and including the last phrase when every phrase
    appears in order; None when one is missing."""
    at = 0
    for phrase in phrases:
        while at < len(said) and said[at] != phrase:
            at += 1
        if at == len(said):
            return None
        at += 1
    return at


def send_keys(keys, orca):
    """Types each key of `keys` as a person listening to Orca does. "alt+X" holds Alt until
    Orca has answered it, then presses X: while a reader listens, Qt acts on each key only
    once the reader has seen it, so keys a moment apart can otherwise take effect out of
    order. "type:TEXT" types TEXT; anything else is one press."""
    for key in keys:
        if key.startswith("type:"):
            run_tool("xdotool", "type", "--delay", "60", key[len("type:"):])
        elif key.startswith("alt+"):
            run_tool("xdotool", "keydown", "alt")
            try:
                orca.wait_for_phrases("holding Alt", ["left alt "])
                press(key[len("alt+"):])
            finally:
                run_tool("xdotool", "keyup", "alt")
        else:
            press(key)


def run_walk(walk):
    """The command line of a walk with Orca: walk(program_path, workdir, report) checks each
    step's phrases, or with --report prints what Orca said at each step, checking nothing."""
    if "--report" in sys.argv:
        sys.argv.remove("--report")

        def report(program_path, workdir):
            for what, said in walk(program_path, workdir, report=True):
                print(f"| {what} | {' | '.join(said)} |")

        return main(report)
    return main(lambda program_path, workdir: walk(program_path, workdir, report=False))
