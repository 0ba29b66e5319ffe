"""Orca, the screen reader, as a test client: what it would say, read from its debug log.

Orca runs with its speech and braille output off (with speech-dispatcher connected it
freezes after its first utterance under a private session bus); every utterance still
goes to its debug log as a line "SPEECH OUTPUT: 'text'". Only one Orca runs on a
machine, so the Orca context holds the machine-wide lock /tmp/zembra-orca.lock for as
long as Orca lives. Every wait has a deadline.
"""

import fcntl
import os
import re
import subprocess
import time

from zembra_e2e import STARTUP_TIMEOUT, Failure, check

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
        self.lock = None
        self.process = None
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
        self.process = subprocess.Popen(
            ["orca", "--replace", "-u", self.prefs, "-d", "speech", "-d", "braille",
             "--debug-file", self.log_path],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.lock:
            self.lock.close()
        return False

    def utterances(self):
        """Everything Orca has said so far, in order, key echo included."""
        try:
            with open(self.log_path, "rb") as f:
                log = f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return []
        return [match.group(1) for match in _UTTERANCE.finditer(log)]

    def wait_ready(self, what):
        """Waits until Orca has said something, then returns everything it said."""
        return self.wait_for_phrases(what, [], timeout=STARTUP_TIMEOUT * 2)

    def wait_for_phrases(self, what, phrases, timeout=SPEECH_TIMEOUT, last=None):
        """Waits until Orca has said each phrase, in this order, after what earlier waits
        matched; with last, until the last utterance so far is that phrase too (nothing
        said after it). Returns what was said from the first new utterance on."""
        deadline = time.monotonic() + timeout
        while True:
            check(self.process.poll() is None,
                  f"Orca ended with status {self.process.returncode}")
            said = self.utterances()
            new = said[self.heard:]
            found = _find_in_order(new, phrases)
            if found is not None and (phrases or new):
                end = found
                if last is None or (new and new[-1] == last and end <= len(new)):
                    self.heard += end
                    return new[:end]
            if time.monotonic() >= deadline:
                raise Failure(f"Orca did not say {phrases!r} after {what} within {timeout} s; "
                              f"it said: {new!r}")
            time.sleep(0.1)

    def said_since(self, count):
        return self.utterances()[count:]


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
    return at if phrases else len(said)
