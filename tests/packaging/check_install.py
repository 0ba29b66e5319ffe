#!/usr/bin/python3
"""Installs the build into a scratch folder and checks the result.

  check_install.py layout ...   the installed files, also when staged with DESTDIR: the
                                program, its icons, desktop entry, metainfo and manual
                                page, the component's library, headers, CMake package and
                                pkg-config file, and nothing else in the library folders
  check_install.py launch ...   the installed program starts on a virtual display, from a
                                prefix moved away from where it was installed
  check_install.py window ...   (run by launch, inside the display) finds the window

Every wait is bounded; the test's TIMEOUT is the last resort, not the plan.
"""

import argparse
import os
import re
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PROGRAM = "zembra-demo"
LIBRARY = "libzembra.so"
PACKAGE = "Zembra"
PNG_SIZES = (16, 32, 48, 256)
WINDOW_TITLE = "Form1"


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def header_names(cmake_list):
    """The file names in a CMake list of header paths."""
    return [Path(h).name for h in cmake_list.split(";")]


def report(check):
    """Runs check(); a failed check prints its message and gives status 1."""
    try:
        return check()
    except (Failure, subprocess.TimeoutExpired) as error:
        print("FAIL:", error)
        return 1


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


def dynamic_section(path):
    """The dynamic section's entries, as (tag, value) pairs: ("RUNPATH", "$ORIGIN/..")."""
    result = subprocess.run(["readelf", "-d", "-W", str(path)], capture_output=True, text=True,
                            timeout=30)
    expect(result.returncode == 0, f"readelf -d {path} failed:\n{result.stderr}")
    entries = []
    for line in result.stdout.splitlines():
        match = re.match(r"\s*0x[0-9a-f]+\s+\((\w+)\)\s+.*?\[(.*)\]\s*$", line)
        if match:
            entries.append((match.group(1), match.group(2)))
    return entries


def entries(section, tag):
    return [value for t, value in section if t == tag]


def check_program_links(args, program, root):
    """The program loads the component's shared library through a RUNPATH relative to
    itself, so the tree works wherever it is unpacked."""
    section = dynamic_section(program)
    so_name = f"{LIBRARY}.{args.soversion}"
    expect(so_name in entries(section, "NEEDED"),
           f"{program.name} does not load {so_name}; it needs {entries(section, 'NEEDED')}")
    expect(not entries(section, "RPATH"),
           f"{program.name} has a DT_RPATH, which LD_LIBRARY_PATH cannot override; "
           "link with --enable-new-dtags so it becomes a RUNPATH")
    runpath = [p for value in entries(section, "RUNPATH") for p in value.split(":")]
    expect(runpath, f"{program.name} has no RUNPATH, so it finds {so_name} only by chance; "
                    "its INSTALL_RPATH in app/CMakeLists.txt names the library folder")
    absolute = [p for p in runpath if not p.startswith("$ORIGIN")]
    expect(not absolute, f"{program.name}'s RUNPATH names absolute folders {absolute}; "
                         "a moved tree would load the library from there or not at all; "
                         "make INSTALL_RPATH in app/CMakeLists.txt start with $ORIGIN")
    folders = {Path(os.path.normpath(p.replace("$ORIGIN", str(program.parent)))) for p in runpath}
    expect(root / args.lib_dir in folders,
           f"{program.name}'s RUNPATH {runpath} does not lead to {root / args.lib_dir}")


def check_exported_symbols(library):
    """Only the component's own names leave the library."""
    result = subprocess.run(["nm", "-D", "--defined-only", "-C", str(library)],
                            capture_output=True, text=True, timeout=30)
    expect(result.returncode == 0, f"nm -D {library} failed:\n{result.stderr}")
    ours = re.compile(r"^(?:(?:typeinfo|typeinfo name|vtable|VTT) for |"
                      r"(?:virtual|non-virtual) thunk to )?zembra::")
    foreign = []
    names = set()
    for line in result.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) != 3:
            continue
        kind, name = parts[1], parts[2]
        names.add(name)
        if ours.match(name) or name in ("__bss_start", "_edata", "_end"):
            continue
        # The standard library's headers give its types default visibility: every module
        # using them carries a weak copy of their type information, merged at load time.
        if kind in "VWu" and "std::" in name and "zembra" not in name:
            continue
        foreign.append(f"{kind} {name}")
    expect(not foreign, f"{library.name} exports names outside namespace zembra:\n  "
                        + "\n  ".join(sorted(foreign)))
    for wanted in ("zembra::Zembra::Zembra(QWidget*, zembra::SavedSettings const&)",
                   "zembra::Zembra::staticMetaObject", "zembra::Zembra::action(int) const",
                   "zembra::shortcutFor(int, int)",
                   "zembra::MenuBar::MenuBar(QMainWindow*)",
                   "zembra::MenuBar::add(QAction*, zembra::ItemOptions const&)",
                   "zembra::MenuBar::staticMetaObject"):
        expect(wanted in names, f"{library.name} does not export {wanted}")


def check_package(args, root):
    """The component as a library: the shared object with its SONAME links, its public
    headers and the CMake package, and no other library or header of the project."""
    lib = root / args.lib_dir
    real = lib / f"{LIBRARY}.{args.library_version}"
    so_link = lib / f"{LIBRARY}.{args.soversion}"
    dev_link = lib / LIBRARY
    expect(real.is_file() and not real.is_symlink(), f"{real} is missing")
    expect(real.read_bytes()[:4] == b"\x7fELF", f"{real} is not a shared library")
    section = dynamic_section(real)
    soname = entries(section, "SONAME")
    expect(soname == [so_link.name], f"{real.name}'s SONAME is {soname}, not {so_link.name}")
    for link, target in ((so_link, real.name), (dev_link, so_link.name)):
        expect(link.is_symlink() and os.readlink(link) == target,
               f"{link} is not a symlink to {target}")
    absolute = [p for tag in ("RPATH", "RUNPATH") for value in entries(section, tag)
                for p in value.split(":") if not p.startswith("$ORIGIN")]
    expect(not absolute, f"{real.name} keeps absolute library paths {absolute}")
    check_exported_symbols(real)

    package_dir = Path(args.lib_dir) / "cmake" / PACKAGE
    wanted = {str(Path(args.lib_dir) / name) for name in (real.name, so_link.name, dev_link.name)}
    wanted |= {str(Path(args.include_dir) / "zembra" / name) for name in args.headers}
    wanted |= {str(package_dir / f"{PACKAGE}{part}.cmake")
               for part in ("Config", "ConfigVersion", "Targets")}
    pc_file = Path(args.lib_dir) / "pkgconfig" / "zembra.pc"
    wanted.add(str(pc_file))
    found = set()
    for top in (Path(args.lib_dir), Path(args.include_dir)):
        if (root / top).is_dir():
            found |= {str(p.relative_to(root)) for p in (root / top).rglob("*")
                      if p.is_file() or p.is_symlink()}
    # One file of imported locations per build type, named after it.
    per_config = {f for f in found
                  if re.fullmatch(re.escape(str(package_dir / f"{PACKAGE}Targets-")) + r"\w+\.cmake", f)}
    expect(per_config, f"no {package_dir}/{PACKAGE}Targets-<build type>.cmake")
    expect(not wanted - found, f"missing from the package: {sorted(wanted - found)}")
    extra = found - wanted - per_config
    expect(not extra, f"installed beside the component's library and headers, which only "
                      f"the component may put there: {sorted(extra)}")
    check_pkg_config_file(args, root, root / pc_file)
    return sorted(wanted | per_config)


def check_pkg_config_file(args, root, pc_file):
    """zembra.pc names the folders the tree was installed to, as the prefix it was
    installed for (under DESTDIR, the prefix without it)."""
    fields = {}
    variables = {}
    for line in pc_file.read_text(encoding="utf-8").splitlines():
        if re.match(r"^\w+:", line):
            key, value = line.split(":", 1)
            fields[key] = value.strip()
        elif re.match(r"^\w+=", line):
            key, value = line.split("=", 1)
            variables[key] = value.strip()
    def expand(value):
        return re.sub(r"\$\{(\w+)\}", lambda m: expand(variables[m.group(1)]), value)
    prefix = Path(expand("${prefix}"))
    expect(root == prefix or str(root).endswith(str(prefix)),
           f"{pc_file.name}: prefix {prefix} is not where it was installed, {root}")
    for variable, folder in (("libdir", args.lib_dir), ("includedir", args.include_dir)):
        expect(Path(expand(variables.get(variable, ""))) == prefix / folder,
               f"{pc_file.name}: {variable} is {variables.get(variable)}, not {prefix / folder}")
    for key, value in {"Version": args.library_version, "Requires": "Qt6Widgets",
                       "Libs": f"-L${{libdir}} -l{args.library_name}", "Cflags": "-I${includedir}"}.items():
        expect(fields.get(key) == value, f"{pc_file.name}: {key} is {fields.get(key)!r}, not {value!r}")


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

    desktop = root / args.data_dir / "applications" / f"{args.desktop_id}.desktop"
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

    metainfo = root / args.data_dir / "metainfo" / f"{args.desktop_id}.metainfo.xml"
    expect(metainfo.is_file(), f"{metainfo} is missing")
    man_page = root / args.man_dir / "man1" / f"{PROGRAM}.1.gz"
    expect(man_page.is_file() and man_page.read_bytes()[:2] == b"\x1f\x8b",
           f"{man_page} is missing or not compressed")

    for size in PNG_SIZES:
        png = root / args.data_dir / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{PROGRAM}.png"
        expect(png.is_file(), f"{png} is missing")
        expect(png_header(png) == (size, size, 8, 6),
               f"{png} is {png_header(png)}, not {size}x{size} 8-bit RGBA")

    check_program_links(args, program, root)
    return check_package(args, root)


def run_layout(args):
    with tempfile.TemporaryDirectory(prefix="zembra-install-") as work:
        prefix = Path(work) / "prefix"
        install(args, prefix)
        # Installing again over the same tree must work: the bin link already exists.
        install(args, prefix)
        package_files = check_tree(args, prefix)

        # As a package build stages it: a system prefix under DESTDIR.
        stage = Path(work) / "stage"
        install(args, "/usr", destdir=stage)
        check_tree(args, stage / "usr")
    print(f"PASS: program in {args.program_dir}, link in {args.bin_dir}, "
          f"desktop entry and {len(PNG_SIZES)} theme icons in {args.data_dir}; "
          f"the component's package:\n  " + "\n  ".join(package_files))
    return 0


VIRTUAL_DISPLAY = Path(__file__).resolve().parent.parent / "support" / "virtual_display.py"


def run_launch(args):
    expect(shutil.which("Xvfb"), "Xvfb not found; scripts/setup.sh installs it (package xvfb)")
    with tempfile.TemporaryDirectory(prefix="zembra-launch-") as work:
        installed = Path(work) / "prefix"
        install(args, installed)
        # Moved after installing: nothing may lead back to where the tree was put first.
        prefix = Path(work) / "moved" / "elsewhere"
        prefix.parent.mkdir()
        installed.rename(prefix)
        link = prefix / args.bin_dir / PROGRAM
        command = [sys.executable, str(VIRTUAL_DISPLAY),
                   sys.executable, os.path.abspath(__file__), "window", str(link)]
        # Its own process group, so a hang can be ended without touching anything else.
        process = subprocess.Popen(command, start_new_session=True)
        try:
            return process.wait(timeout=90)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise Failure("the program on its virtual display did not finish within 90 s")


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
    # The library must be found through the program's RUNPATH alone.
    env.pop("LD_LIBRARY_PATH", None)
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
        p.add_argument("--lib-dir", required=True)
        p.add_argument("--include-dir", required=True)
        p.add_argument("--version", required=True, help="the project's, major.minor...")
        p.add_argument("--library-version", required=True,
                       help="the component library's, major.minor.patch; major is the SOVERSION")
        p.add_argument("--desktop-id", required=True)
        p.add_argument("--library-name", required=True, help="zembra, or zembrad in Debug")
        p.add_argument("--man-dir", required=True)
        p.add_argument("--headers", required=True, type=header_names,
                       help="the installed headers, as a CMake list")
    sub.add_parser("window").add_argument("program")
    args = parser.parse_args()
    if args.mode != "window":
        major, minor, _ = (int(p) for p in (args.version.split(".") + ["0", "0"])[:3])
        args.display_version = f"{major}.{minor:02d}"
        # The library's file carries its own major.minor.patch, its SONAME the major alone.
        args.soversion = args.library_version.split(".")[0]
    return report(lambda: {"layout": run_layout, "launch": run_launch,
                           "window": run_window}[args.mode](args))


if __name__ == "__main__":
    sys.exit(main())
