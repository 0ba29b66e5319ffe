"""A start that cannot load the menu: for every way an icon file can be wrong, and for a
program folder the program cannot name, the real program shows an error dialog instead of
Form1 (titled with the program's name, saying in sentences what failed and what to do; its
text is read back through Ctrl+C), writes one line naming the file and the reason, and
ends with status 1 once the dialog is dismissed.

All runs share one copy of the program, in a folder whose path has spaces and letters
outside ASCII; each run spoils one icon and puts it back afterwards."""

import os
import shutil
import struct
import sys
import time
import zlib

from zembra_e2e import (Program, Screen, StartupDialog, check, copy_program, main)

# A start that fails must not take longer than this, from the start to the status.
FAILED_START_LIMIT = 8

# Reads an unreadable file even as root: without these capabilities the file's mode holds.
NO_DAC = ("setpriv", "--bounding-set=-dac_override,-dac_read_search",
          "--inh-caps=-dac_override,-dac_read_search", "--")

def png(width, height):
    """A valid PNG of one colour."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))
    rows = b"".join(b"\0" + b"\x20\x80\x80\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def oversized_claim(data):
    """The first image's own header claims 4096 x 4096 pixels."""
    data = bytearray(data)
    offset = struct.unpack_from("<I", data, 18)[0]
    struct.pack_into("<ii", data, offset + 4, 4096, 2 * 4096)
    return bytes(data)


def every_height_one(data):
    """Every directory entry lists its image as one pixel high."""
    data = bytearray(data)
    for i in range(struct.unpack_from("<H", data, 4)[0]):
        data[6 + 16 * i + 1] = 1
    return bytes(data)


def many_sizes_over_one_image():
    """64 entries over one bitmap whose header says 1 x 1, each listing its own size from
    255 x 255 down, with bytes enough behind it for Qt, which decodes an image at the size
    its entry lists: 16 MiB of pixels for a file of 263 KiB."""
    image = (struct.pack("<IiiHHIIiiII", 40, 1, 2, 1, 32, 0, 0, 0, 0, 0, 0)
             + b"\x30\x60\x90\xff" * (255 * 255) + bytes(32 * 255))
    entries = b"".join(struct.pack("<BBBBHHII", 255, 255 - i, 0, 0, 1, 32, len(image),
                                   6 + 16 * 64) for i in range(64))
    return struct.pack("<HHH", 0, 1, 64) + entries + image


def no_permission(path, data):
    write(path, data)
    os.chmod(path, 0)


# name, icon to spoil, how (path, pristine bytes), reason, command prefix
FAULTS = [
    ("missing", "Print", lambda p, d: None, "file not found"),
    ("a folder", "Save", lambda p, d: os.mkdir(p), "it is a folder, not a file"),
    ("a named pipe", "Undo", lambda p, d: os.mkfifo(p),
     "not a regular file (it is a named pipe)"),
    ("a link to /dev/null", "Paste", lambda p, d: os.symlink("/dev/null", p),
     "not a regular file (it is a device)"),
    ("not readable", "ViewOpen", no_permission, "permission denied"),
    ("empty", "FullScreen", lambda p, d: write(p, b""), "the file is empty"),
    ("text", "Start", lambda p, d: write(p, b"not an icon\n"), "not an icon file"),
    ("cut by one byte", "Inmediate", lambda p, d: write(p, d[:-1]),
     "the icon file is damaged (image 4 of 4 runs past the end of the file)"),
    ("cut inside its directory", "DynamicHelp", lambda p, d: write(p, d[:20]),
     "the icon file is damaged (it ends inside its directory)"),
    ("every directory height 1", "Print", lambda p, d: write(p, every_height_one(d)),
     "the icon file is damaged "
     "(image 1 of 4: the directory says 16 x 1 pixels, its header 16 x 16)"),
    ("64 sizes listed over one 1 x 1 image", "Redo",
     lambda p, d: write(p, many_sizes_over_one_image()),
     "the icon file is damaged (images 1 and 2 overlap)"),
    ("an image claiming 4096 x 4096", "Search", lambda p, d: write(p, oversized_claim(d)),
     "an image in it is larger than 256 x 256 pixels"),
    ("over 1 MiB", "AddNewItem",
     lambda p, d: write(p, d + bytes(1024 * 1024 + 1 - len(d))),
     "the file is too large (over 1 MiB)"),
    ("missing beside a .ico.png", "OpenFile", lambda p, d: write(p + ".png", png(16, 16)),
     "file not found"),
]


def remove_any(path):
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)


def icon_failure_text(path, reason):
    """What the dialog says when an icon file cannot be loaded."""
    folder = os.path.dirname(os.path.dirname(path))
    return ("zembra-demo cannot start, because one of its menu icons cannot be loaded.\n\n"
            f'The icon file "{path}" cannot be loaded: {reason}.\n\n'
            'Put the "Images" folder with all its icon files back beside the program, '
            f'in "{folder}", or install zembra-demo again. zembra-demo will now close.')


def expect_failed_start(screen, program, line=None, ends_with=None, text=None,
                        text_has=()):
    """The dialog, then status 1 after Return, the whole run within the limit; the one
    stderr line, exactly line, or ending with ends_with; the dialog's text, exactly text,
    or holding each of text_has."""
    dialog = StartupDialog(screen, program)
    shown = dialog.copied_text()
    if text is not None:
        check(shown == text, f"the dialog reads {shown!r}, expected {text!r}")
    for part in text_has:
        check(part in shown, f"the dialog's text {shown!r} lacks {part!r}")
    # The dialog must wait for the user rather than close on its own.
    time.sleep(0.3)
    check(program.running(),
          f"the program ended with {program.ending()} before the dialog was dismissed")
    status = dialog.dismiss()
    took = time.monotonic() - program.started
    check(status == 1, f"the failed start ended with status {status}, expected 1")
    check(took < FAILED_START_LIMIT, f"the failed start took {took:.1f} s")
    if line is None and ends_with is None:
        return
    lines = program.stderr_lines()
    check(len(lines) == 1, f"expected one line on stderr, got {lines!r}")
    if line is not None:
        check(lines[0] == line, f"the stderr line is {lines[0]!r}, expected {line!r}")
    else:
        check(lines[0].endswith(ends_with),
              f"the stderr line {lines[0]!r} does not end with {ends_with!r}")


def test(program_path, workdir):
    screen = Screen()
    folder = os.path.join(workdir, "Zembra Démo ünïcode — program")
    program = copy_program(program_path, folder)
    images = os.path.join(folder, "Images")
    prefix_for_permission = NO_DAC if os.geteuid() == 0 else ()
    runs = 0

    for number, (name, icon, spoil, reason) in enumerate(FAULTS):
        print(f"-- {icon}.ico {name}")
        path = os.path.join(images, icon + ".ico")
        spare = os.path.join(workdir, icon + ".ico")
        with open(path, "rb") as f:
            pristine = f.read()
        os.rename(path, spare)
        try:
            spoil(path, pristine)
            prefix = prefix_for_permission if reason == "permission denied" else ()
            with Program(program, os.path.join(workdir, f"run{number}"), prefix) as run:
                expect_failed_start(
                    screen, run, line=f'zembra-demo: cannot load the menu icon "{path}": {reason}',
                    text=icon_failure_text(path, reason))
        finally:
            remove_any(path)
            remove_any(path + ".png")
            os.rename(spare, path)
        runs += 1

    print("-- no Images folder")
    lonely_folder = os.path.join(workdir, "Zembra Démo — without icons")
    os.makedirs(lonely_folder)
    lonely = shutil.copy2(program_path, lonely_folder)
    with Program(lonely, os.path.join(workdir, "run-lonely")) as run:
        missing = os.path.join(lonely_folder, "Images", "AddNewItem.ico")
        expect_failed_start(
            screen, run, line=f'zembra-demo: cannot load the menu icon "{missing}": file not found',
            text=icon_failure_text(missing, "file not found"))
    runs += 1

    print("-- Images a file, not a folder")
    write(os.path.join(lonely_folder, "Images"), b"not a folder\n")
    with Program(lonely, os.path.join(workdir, "run-images-a-file")) as run:
        reason = '"Images" is not a folder'
        expect_failed_start(
            screen, run, line=f'zembra-demo: cannot load the menu icon "{missing}": {reason}',
            text=icon_failure_text(missing, reason))
    runs += 1

    print("-- a program folder whose name is not UTF-8")
    bad_folder = os.path.join(os.fsencode(workdir), b"Zembra \xff\xfe folder")
    bad = copy_program(program_path, bad_folder)
    with Program(bad, os.path.join(workdir, "run-not-utf8")) as run:
        expect_failed_start(screen, run, ends_with='/Images/AddNewItem.ico": '
                                                   "the program's folder name is not valid UTF-8",
                            text_has=("zembra-demo cannot start, because it cannot tell which "
                                      "folder it was started from",
                                      "the program's folder name is not valid UTF-8.",
                                      "valid UTF-8 and shorter than",
                                      "zembra-demo will now close."))
    runs += 1

    # With standard error closed, the next file opened would take its number and receive
    # the message; the program must open it on the null device and carry on to the dialog.
    print("-- standard error closed")
    os.rename(os.path.join(images, "Print.ico"), os.path.join(workdir, "Print.ico"))
    try:
        with Program(program, os.path.join(workdir, "run-closed-stderr"),
                     close_stderr=True) as run:
            expect_failed_start(screen, run, text=icon_failure_text(
                os.path.join(images, "Print.ico"), "file not found"))
    finally:
        os.rename(os.path.join(workdir, "Print.ico"), os.path.join(images, "Print.ico"))
    runs += 1

    print(f"{runs} failed starts checked")


if __name__ == "__main__":
    sys.exit(main(test))
