"""Writes the icon fuzzer's forged seeds: small icon files, each of one kind the loader
must tell apart, into the folder given. The fuzzer also starts from the shipped icons."""

import os
import struct
import sys
import zlib


def png(width, height, rgba=(0x20, 0x80, 0x80, 0xff)):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bitmap(width, height, bits, alpha=0xff, mask_bit=0):
    """An icon's bitmap: 40-byte header, colour table, colour rows, mask rows."""
    colors = 2 ** bits if bits <= 8 else 0
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, 0, 0)
    table = b"".join(struct.pack("<BBBB", 0x40 * (i % 4), 0x80, 0xc0, 0) for i in range(colors))
    color_row = (width * bits + 31) // 32 * 4
    mask_row = (width + 31) // 32 * 4
    if bits == 32:
        row = bytes([0x30, 0x60, 0x90, alpha]) * width
        row += bytes(color_row - len(row))
    else:
        row = bytes([0x5a]) * color_row
    mask = bytes([0xff if mask_bit else 0]) * mask_row
    return header + table + row * height + mask * height


def icon(images, entries=None):
    """images: list of (width, height, bits, bytes); entries may override each tuple."""
    entries = entries or images
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for (w, h, bits, data), (ew, eh, ebits, _) in zip(images, entries):
        out += struct.pack("<BBBBHHII", ew % 256, eh % 256, 0, 0, 1, ebits, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "png-16": icon([(16, 16, 32, png(16, 16))]),
        "bitmap-1bit-16": icon([(16, 16, 1, bitmap(16, 16, 1))]),
        "bitmap-4bit-16": icon([(16, 16, 4, bitmap(16, 16, 4))]),
        "bitmap-8bit-24": icon([(24, 24, 8, bitmap(24, 24, 8))]),
        "bitmap-24bit-32": icon([(32, 32, 24, bitmap(32, 32, 24))]),
        "bitmap-32bit-zero-alpha-16": icon([(16, 16, 32, bitmap(16, 16, 32, alpha=0))]),
        "two-sizes-16-48": icon([(16, 16, 32, bitmap(16, 16, 32)),
                                 (48, 48, 32, png(48, 48))]),
        "directory-disagrees": icon([(16, 16, 32, bitmap(16, 16, 32))],
                                    [(203, 1, 32, None)]),
        # Just within the bound on decoded pixels (8 MiB): 32 sizes of 256 px wide.
        "near-the-memory-bound": icon([(256, 256 - i, 32, png(256, 256 - i))
                                       for i in range(32)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".ico"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
