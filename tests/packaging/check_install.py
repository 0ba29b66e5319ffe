#!/usr/bin/python3
"""Installs the build into a scratch folder and checks the result.

  check_install.py layout ...   the installed files, also when staged with DESTDIR
  check_install.py launch ...   the installed program starts on a virtual display
  check_install.py window ...   (run by launch, inside the display) finds the window

Every wait is bounded; the test's TIMEOUT is the last resort, not the plan.
"""

import argparse
import os
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PROGRAM = "zembra-demo"
PNG_SIZES = (16, 32, 48, 256)
WINDOW_TITLE = "Form1"


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def install(args, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = str(destdir)
    result = subprocess.run([args.cmake, "--install", args.build, "--prefix", str(prefix)],
                            capture_output=True, text=True, timeout=120, env=env)
    expect(result.returncode == 0,
           f"cmake --install failed:\n{result.stdout}{result.stderr}")


def png_header(path):
    data = path.read_bytes()[:33]
    expect(data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", f"{path} is not a PNG")
    width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
    return width, height, depth, colour_type


def desktop_entry(path):
    entry, group = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("[") and line.endswith("]"):
            group = line[1:-1]
        elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    return entry


def check_tree(args, root):
    """The installed files under root, the install prefix as it lands on disk."""
    program_dir = root / args.program_dir
    program = program_dir / PROGRAM
    expect(program.is_file() and os.access(program, os.X_OK),
           f"{program} is missing or not executable")
    expect(program.read_bytes()[:4] == b"\x7fELF", f"{program} is not a program")

    # The menu icons, beside the real program file, exactly as in the source.
    wanted = {p.name: p.read_bytes() for p in Path(args.menu_icons).glob("*.ico")}
    expect(wanted, f"no menu icons found in {args.menu_icons}")
    images = program_dir / "Images"
    expect(images.is_dir(), f"{images} is missing")
    installed = {p.name: p.read_bytes() for p in images.iterdir()}
    expect(set(installed) == set(wanted),
           f"Images holds {sorted(set(installed) - set(wanted))} too many and "
           f"{sorted(set(wanted) - set(installed))} too few")
    changed = sorted(n for n in wanted if installed[n] != wanted[n])
    expect(not changed, f"installed icons differ from the source: {changed}")

    # A relative link, so the tree still works when staged or moved.
    link = root / args.bin_dir / PROGRAM
    expect(link.is_symlink(), f"{link} is not a symlink")
    expect(not os.path.isabs(os.readlink(link)), f"{link} points to an absolute path")
    expect(link.resolve() == program.resolve(), f"{link} leads to {link.resolve()}")

    desktop = root / args.data_dir / "applications" / f"{PROGRAM}.desktop"
    expect(desktop.is_file(), f"{desktop} is missing")
    validate = shutil.which("desktop-file-validate")
    expect(validate, "desktop-file-validate not found; scripts/setup.sh installs it "
                     "(package desktop-file-utils)")
    result = subprocess.run([validate, str(desktop)], capture_output=True, text=True, timeout=30)
    expect(result.returncode == 0 and not result.stdout.strip(),
           f"desktop-file-validate complains:\n{result.stdout}{result.stderr}")
    entry = desktop_entry(desktop)
    for key, value in {"Type": "Application", "Terminal": "false", "Icon": PROGRAM,
                       "Exec": PROGRAM, "X-Zembra-Version": args.display_version}.items():
        expect(entry.get(key) == value, f"{desktop.name}: {key} is {entry.get(key)!r}, not {value!r}")
    expect("Development" in entry.get("Categories", "").split(";"),
           f"{desktop.name}: Categories lacks Development")

    for size in PNG_SIZES:
        png = root / args.data_dir / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{PROGRAM}.png"
        expect(png.is_file(), f"{png} is missing")
        expect(png_header(png) == (size, size, 8, 6),
               f"{png} is {png_header(png)}, not {size}x{size} 8-bit RGBA")
    return program


def run_layout(args):
    with tempfile.TemporaryDirectory(prefix="zembra-install-") as work:
        prefix = Path(work) / "prefix"
        install(args, prefix)
        # Installing again over the same tree must work: the bin link already exists.
        install(args, prefix)
        check_tree(args, prefix)

        # As a package build stages it: a system prefix under DESTDIR.
        stage = Path(work) / "stage"
        install(args, "/usr", destdir=stage)
        check_tree(args, stage / "usr")
    print(f"PASS: program in {args.program_dir}, link in {args.bin_dir}, "
          f"desktop entry and {len(PNG_SIZES)} theme icons in {args.data_dir}")
    return 0


def run_launch(args):
    xvfb_run = shutil.which("xvfb-run")
    expect(xvfb_run, "xvfb-run not found; scripts/setup.sh installs it (package xvfb)")
    with tempfile.TemporaryDirectory(prefix="zembra-launch-") as work:
        prefix = Path(work) / "prefix"
        install(args, prefix)
        link = prefix / args.bin_dir / PROGRAM
        errors = Path(work) / "xvfb.log"
        command = [xvfb_run, "-a", "-e", str(errors), "-s", "-screen 0 1280x1024x24 -nolisten tcp",
                   sys.executable, os.path.abspath(__file__), "window", str(link)]
        # Its own process group, so a hang can be ended without touching anything else.
        process = subprocess.Popen(command, start_new_session=True)
        try:
            code = process.wait(timeout=90)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise Failure("the program under xvfb-run did not finish within 90 s")
        if code != 0 and errors.exists() and errors.read_text().strip():
            print("xvfb-run reported:\n" + errors.read_text())
        return code


def read_window(window_id):
    """The window's class and the icon sizes it offers, read over the X connection."""
    from Xlib import X, display

    connection = display.Display()
    try:
        window = connection.create_resource_object("window", window_id)
        wm_class = window.get_wm_class()
        icon = window.get_full_property(connection.intern_atom("_NET_WM_ICON"),
                                        X.AnyPropertyType)
        images = {}
        values = list(icon.value) if icon is not None else []
        at = 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            images[(width, height)] = values[at + 2:at + 2 + width * height]
            at += 2 + width * height
        return wm_class, images
    finally:
        connection.close()


def run_window(args):
    """Starts the program through its bin link, from an unrelated folder, and waits for
    its window; the Images folder is found only if the link is resolved to the real file."""
    xdotool = shutil.which("xdotool")
    expect(xdotool, "xdotool not found; scripts/setup.sh installs it (package xdotool)")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    log = tempfile.TemporaryFile()
    program = subprocess.Popen([args.program], cwd="/", env=env,
                               stdout=log, stderr=subprocess.STDOUT)
    try:
        search = subprocess.Popen([xdotool, "search", "--sync", "--onlyvisible", "--name",
                                   f"^{WINDOW_TITLE}$"], stdout=subprocess.PIPE, text=True)
        def output():
            log.seek(0)
            return log.read().decode(errors="replace")

        deadline = time.monotonic() + 30
        while search.poll() is None:
            if program.poll() is not None:
                search.kill()
                search.wait()
                raise Failure(f"the program exited with {program.returncode} before showing "
                              f"its window; it printed:\n{output()}")
            if time.monotonic() > deadline:
                search.kill()
                search.wait()
                raise Failure(f"no visible window named {WINDOW_TITLE!r} within 30 s; "
                              f"the program printed:\n{output()}")
            time.sleep(0.1)
        windows = search.stdout.read().split()
        expect(search.returncode == 0 and windows, "xdotool found no window")
        expect(program.poll() is None, "the program exited after showing its window")

        wm_class, icons = read_window(int(windows[0]))
        expect(wm_class is not None and wm_class[1] == PROGRAM,
               f"the window's class is {wm_class}, which the desktop entry does not name")
        expect((32, 32) in icons, f"the window offers no 32 px icon, only {sorted(icons)}")
        centre = icons[(32, 32)][16 * 32 + 16]
        expect(centre == 0xFFFFFFFF, f"the 32 px window icon is {centre:#010x} in the middle, "
                                     "not the white of the application icon")
        print(f"PASS: window {WINDOW_TITLE!r} shown, class {wm_class[1]}, "
              f"icon sizes {sorted(w for w, _ in icons)}")
        return 0
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        log.close()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="mode", required=True)
    for mode in ("layout", "launch"):
        p = sub.add_parser(mode)
        p.add_argument("--cmake", required=True)
        p.add_argument("--build", required=True)
        p.add_argument("--menu-icons", required=True)
        p.add_argument("--program-dir", required=True)
        p.add_argument("--bin-dir", required=True)
        p.add_argument("--data-dir", required=True)
        p.add_argument("--version", required=True, help="the project's, major.minor...")
    sub.add_parser("window").add_argument("program")
    args = parser.parse_args()
    if args.mode != "window":
        major, minor = (int(p) for p in args.version.split(".")[:2])
        args.display_version = f"{major}.{minor:02d}"
    try:
        return {"layout": run_layout, "launch": run_launch, "window": run_window}[args.mode](args)
    except (Failure, subprocess.TimeoutExpired) as error:
        print("FAIL:", error)
        return 1


if __name__ == "__main__":
    sys.exit(main())
