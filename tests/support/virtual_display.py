#!/usr/bin/env python3
"""Runs a command on a virtual X display of its own, then ends the display.

    virtual_display.py COMMAND [ARGUMENT...]

Xvfb picks a free display number itself (-displayfd) and reports it once it listens, so
tests started at the same moment never share a display. `xvfb-run -a` guesses a number
from the lock files in /tmp before starting the server, and two runs started together can
both guess the same one: then one test's clients meet the other test's server and fail
with "Authorization required" or "Connection refused".

The display has its own cookie (XAUTHORITY points at it) and stays up, without a server
reset, until the command ends. The exit status is the command's.

Keys do not repeat on it (-r). xdotool presses and releases each key of a chord in the
same order, so "ctrl+c" lets go of Ctrl before C; on a loaded machine xdotool can stall
past the server's repeat delay (660 ms) while a key is down, and the server would then
type that key again, on its own and without its modifiers.
"""

import ctypes
import os
import secrets
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x1024x24"
START_TIMEOUT = 30  # seconds; a loaded machine can take a while to start a server
STOP_TIMEOUT = 10


def die_with_parent():
    """Run in a child before it starts: if this script is killed (a test timeout), the
    kernel ends the child too instead of leaving it behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def add_cookie(authority, display, cookie):
    subprocess.run(["xauth", "-q", "-f", authority, "add", display, ".", cookie], check=True)


def start_server(workdir):
    """Starts Xvfb; returns (process, display name, authority file)."""
    authority = os.path.join(workdir, "Xauthority")
    open(authority, "wb").close()  # xauth warns when it has to create the file
    cookie = secrets.token_hex(16)
    # The server takes every cookie in the file whatever display it names; clients look
    # for one naming the display, added once the number is known.
    add_cookie(authority, ":0", cookie)
    log_path = os.path.join(workdir, "xvfb.log")
    read_end, write_end = os.pipe()
    with open(log_path, "wb") as log:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", authority, "-nolisten", "tcp",
             "-noreset", "-r", "-screen", "0", SCREEN],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,),
            preexec_fn=die_with_parent)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_TIMEOUT
    with os.fdopen(read_end, "rb", buffering=0) as reader:
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            ready = select.select([reader], [], [], max(remaining, 0))[0] if remaining > 0 else []
            chunk = reader.read(16) if ready else b""
            if not chunk:
                stop_server(server)
                with open(log_path, "rb") as log:
                    output = log.read().decode(errors="replace").strip()
                why = (f"it ended with status {server.returncode}" if ready
                       else f"it named no display within {START_TIMEOUT} s")
                sys.exit(f"virtual_display.py: Xvfb did not start: {why}\n{output}")
            number += chunk
    display = ":" + number.decode().strip()
    add_cookie(authority, display, cookie)
    return server, display, authority


def stop_server(server):
    if server.poll() is None:
        server.terminate()
        try:
            server.wait(timeout=STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def main():
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} COMMAND [ARGUMENT...]")
    workdir = tempfile.mkdtemp(prefix="zembra-display-")
    server = None
    # A test timeout ends this script with SIGTERM: end the command and the server first.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        server, display, authority = start_server(workdir)
        env = dict(os.environ, DISPLAY=display, XAUTHORITY=authority)
        command = subprocess.Popen(sys.argv[1:], env=env, preexec_fn=die_with_parent)
        try:
            return command.wait()
        finally:
            if command.poll() is None:
                command.kill()
                command.wait()
    finally:
        if server is not None:
            stop_server(server)
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
