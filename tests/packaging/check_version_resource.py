#!/usr/bin/python3
"""Compiles the generated zembra-demo.rc with the MinGW resource compiler and reads the
result back: the version record field by field, and the icon it embeds.

Exit status: 0 passed, 1 failed, 77 skipped (no resource compiler).
"""

import argparse
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def read_name(data, at):
    """A type or name in a .res header: an ordinal after 0xFFFF, or a UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, at)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def align4(n):
    return (n + 3) & ~3


def read_res(data):
    """Every resource in a .res file as {(type, name): bytes}."""
    resources = {}
    at = 0
    while at < len(data):
        expect(at + 8 <= len(data), f"truncated resource header at byte {at}")
        data_size, header_size = struct.unpack_from("<II", data, at)
        kind, after = read_name(data, at + 8)
        name, after = read_name(data, after)
        start = at + header_size
        expect(start + data_size <= len(data), f"resource {kind}/{name} runs past the file")
        if not (kind == 0 and name == 0):  # the empty entry that opens every .res file
            expect((kind, name) not in resources, f"resource {kind}/{name} appears twice")
            resources[(kind, name)] = data[start:start + data_size]
        at = align4(start + data_size)
    return resources


def read_node(data, at, end):
    """One node of a version record: (key, type, value bytes, children, next offset)."""
    expect(at + 6 <= end, f"truncated version node at byte {at}")
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    node_end = at + length
    expect(length >= 6 and node_end <= end, f"version node at byte {at} overruns its parent")
    key_end = at + 6
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = align4(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length  # text counts characters
    value = data[value_at:value_at + value_bytes]
    expect(value_at + value_bytes <= node_end, f"the value of {key!r} overruns its node")
    children = []
    child = align4(value_at + value_bytes)
    while child < node_end:
        node = read_node(data, child, node_end)
        children.append(node)
        child = align4(node[4])
    return key, kind, value, children, node_end


def text(value):
    return value.decode("utf-16-le").rstrip("\0")


def check_version(record, version, display):
    key, kind, fixed, children, end = read_node(record, 0, len(record))
    expect(key == "VS_VERSION_INFO", f"the record is named {key!r}")
    expect(end == len(record), "the record's length does not match the resource's")
    expect(len(fixed) == 52, f"the fixed part is {len(fixed)} bytes, not 52")
    (signature, struct_version, file_ms, file_ls, product_ms, product_ls, flags_mask, flags,
     os_, file_type, subtype, date_ms, date_ls) = struct.unpack("<13I", fixed)
    major, minor, patch, tweak = version
    want_ms, want_ls = (major << 16) | minor, (patch << 16) | tweak
    fields = [
        ("signature", signature, 0xFEEF04BD),
        ("structure version", struct_version, 0x00010000),
        ("file version", (file_ms, file_ls), (want_ms, want_ls)),
        ("product version", (product_ms, product_ls), (want_ms, want_ls)),
        ("flags mask", flags_mask, 0),
        ("flags", flags, 0),
        ("OS (VOS__WINDOWS32)", os_, 0x4),
        ("file type (VFT_APP)", file_type, 0x1),
        ("file subtype (VFT2_UNKNOWN)", subtype, 0),
        ("file date", (date_ms, date_ls), (0, 0)),
    ]
    def shown(value):
        return ", ".join(f"{v:#x}" for v in value) if isinstance(value, tuple) else f"{value:#x}"

    for label, actual, wanted in fields:
        expect(actual == wanted, f"{label} is {shown(actual)}, not {shown(wanted)}")

    blocks = [child[0] for child in children]
    expect(blocks == ["StringFileInfo", "VarFileInfo"], f"the blocks are {blocks}")
    tables = children[0][3]
    expect([t[0] for t in tables] == ["040904B0"],
           f"the string tables are {[t[0] for t in tables]}")
    strings = [(s[0], text(s[2]), s[1]) for s in tables[0][3]]
    wanted_strings = [
        ("CompanyName", "The zembra developers"),
        ("ProductName", "zembra demo"),
        ("FileVersion", display),
        ("ProductVersion", display),
        ("InternalName", "zembra-demo"),
        ("OriginalFilename", "zembra-demo.exe"),
    ]
    expect([(k, v) for k, v, _ in strings] == wanted_strings,
           f"the strings are {[(k, v) for k, v, _ in strings]},\n  not {wanted_strings}")
    expect(all(kind == 1 for _, _, kind in strings), "a string value is not marked as text")

    variables = children[1][3]
    expect([v[0] for v in variables] == ["Translation"],
           f"VarFileInfo holds {[v[0] for v in variables]}")
    translation = struct.unpack("<HH", variables[0][2])
    expect(translation == (0x0409, 0x04B0),
           f"the translation is {translation[0]:#06x}, {translation[1]:#06x}")


def check_icon(resources, ico):
    """Icon group 1 lists the .ico's three images, each stored byte for byte."""
    expect((RT_GROUP_ICON, 1) in resources, "there is no icon group 1")
    group = resources[(RT_GROUP_ICON, 1)]
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    expect((reserved, kind, count) == (0, 1, 3), f"the icon group header is {reserved, kind, count}")
    expect(struct.unpack_from("<HHH", ico, 0) == (0, 1, 3), "the .ico does not hold 3 icons")
    for i in range(count):
        width, height, colours, _, planes, bits, size, ident = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * i)
        offset = struct.unpack_from("<I", ico, 6 + 16 * i + 12)[0]
        expect(group[6 + 14 * i:6 + 14 * i + 12] == ico[6 + 16 * i:6 + 16 * i + 12],
               f"icon group entry {i + 1} differs from the .ico's directory")
        expect((RT_ICON, ident) in resources, f"icon group entry {i + 1} names a missing icon")
        expect(resources[(RT_ICON, ident)] == ico[offset:offset + size],
               f"icon {ident} differs from image {i + 1} of the .ico")
    return [(w, h, b) for w, h, _, _, _, b, _, _ in
            (struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rc", type=Path, help="the generated zembra-demo.rc")
    parser.add_argument("ico", type=Path, help="the .ico the resource script embeds")
    parser.add_argument("version", help="the project's version, major.minor.patch.tweak")
    args = parser.parse_args()

    windres = shutil.which("x86_64-w64-mingw32-windres")
    if windres is None:
        print("SKIP: x86_64-w64-mingw32-windres not found; "
              "scripts/setup.sh installs it (package binutils-mingw-w64-x86-64)")
        return SKIP
    # MinGW's own gcc would be the default preprocessor; the host's serves as well, since
    # the script includes no Windows headers.
    cpp = shutil.which("cpp")
    if cpp is None:
        print("FAIL: no C preprocessor (cpp) to run the resource compiler with")
        return 1

    parts = [int(p) for p in args.version.split(".")]
    version = tuple((parts + [0, 0, 0, 0])[:4])
    display = f"{version[0]}.{version[1]:02d}"

    with tempfile.TemporaryDirectory(prefix="zembra-rc-") as work:
        res = Path(work) / "zembra-demo.res"
        command = [windres, f"--preprocessor={cpp}", "--preprocessor-arg=-DRC_INVOKED",
                   "-O", "res", str(args.rc), str(res)]
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            print("FAIL: the resource compiler rejected", args.rc)
            print(result.stdout + result.stderr)
            return 1
        data = res.read_bytes()

    try:
        resources = read_res(data)
        expect((RT_VERSION, 1) in resources, "there is no version record 1")
        check_version(resources[(RT_VERSION, 1)], version, display)
        icons = check_icon(resources, args.ico.read_bytes())
    except (Failure, struct.error, UnicodeDecodeError, IndexError) as error:
        print("FAIL:", error)
        return 1
    print(f"PASS: version {'.'.join(map(str, version))} shown as {display}; icons {icons}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
