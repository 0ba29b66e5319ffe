"""Orca, the screen reader, as a test client: what it would say, read from its debug log.

Orca runs with its speech and braille output off (with speech-dispatcher connected it
freezes after its first utterance under a private session bus); every utterance still
goes to its debug log as a line "SPEECH OUTPUT: 'text'". Orca writes that log through a
buffered file, so a file on disk shows its lines seconds late, in bursts; the log goes to
a pseudo-terminal instead, which Python writes line by line, and a thread here collects
it (and copies it to a file for a failure's diagnosis). Only one Orca runs on a machine,
so the Orca context holds the machine-wide lock /tmp/zembra-orca.lock for as long as
Orca lives. Every wait has a deadline.
"""

import fcntl
import os
import re
import subprocess
import threading
import time
import tty

from zembra_e2e import Failure, check

LOCK_PATH = "/tmp/zembra-orca.lock"
LOCK_TIMEOUT = 300
# Orca's speech lags the keys by up to 2-3 s on a loaded machine.
SPEECH_TIMEOUT = 15

_UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")


class Orca:
    """Orca on the current session and accessibility bus, for a with block."""

    def __init__(self, workdir):
        self.log_path = os.path.join(workdir, "orca-debug.log")
        self.prefs = os.path.join(workdir, "orca-prefs")
        os.makedirs(self.prefs, exist_ok=True)
        home = os.path.join(workdir, "orca-home")
        # Orca's own settings and caches stay in the test's folder.
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.lock = None
        self.process = None
        self.log = bytearray()
        self.log_lock = threading.Lock()
        self.terminal = None
        self.heard = 0  # utterances already matched by a wait

    def __enter__(self):
        self.lock = open(LOCK_PATH, "a")
        deadline = time.monotonic() + LOCK_TIMEOUT
        while True:
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() >= deadline:
                    self.lock.close()
                    raise Failure(f"another Orca test held {LOCK_PATH} for {LOCK_TIMEOUT} s")
                time.sleep(0.2)
        master, slave = os.openpty()
        tty.setraw(slave)
        self.terminal = (master, slave)
        threading.Thread(target=self._collect, args=(master,), daemon=True).start()
        self.process = subprocess.Popen(
            ["orca", "-u", self.prefs, "-d", "speech", "-d", "braille",
             "--debug-file", os.ttyname(slave)],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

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
        if self.lock:
            self.lock.close()
        return False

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
        return [match.group(1) for match in _UTTERANCE.finditer(log)]

    def wait_for_phrases(self, what, phrases, timeout=SPEECH_TIMEOUT):
        """Waits until Orca has said each phrase, in this order, after everything earlier
        waits matched. Returns what it said up to the last phrase; later waits start
        after that."""
        deadline = time.monotonic() + timeout
        while True:
            check(self.process.poll() is None,
                  f"Orca ended with status {self.process.returncode}")
            new = self.utterances()[self.heard:]
            end = _find_in_order(new, phrases)
            if end is not None:
                self.heard += end
                return new[:end]
            if time.monotonic() >= deadline:
                raise Failure(f"Orca did not say {phrases!r} after {what} within {timeout} s; "
                              f"it said {new!r}")
            time.sleep(0.1)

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
