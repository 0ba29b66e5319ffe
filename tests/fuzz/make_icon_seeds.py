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


def palette_png(width, height):
    """A PNG of a palette of two colours at 1 bit a pixel, as ImageMagick writes one."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))
    row_bytes = (width + 7) // 8
    rows = b"".join(b"\0" + bytes([0xa5 if y % 2 else 0x5a]) * row_bytes for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes([0x20, 0x80, 0x80, 0xf0, 0xe0, 0x10]))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def header(width, height, bits, compression=0, colors_used=0, image_bytes=0):
    return struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, compression,
                       image_bytes, 0, 0, colors_used, 0)


def direct(width, height, bits, compression=0, masks=(), colors_used=0, with_masks=True):
    """A bitmap of 16, 24 or 32 bits a pixel: colours that change in every pixel."""
    color_row = (width * bits + 31) // 32 * 4
    mask_row = (width + 31) // 32 * 4
    rows = b""
    for y in range(height):
        row = b"".join(((x * 16 + y * 0x10305 + 0xc0000000) & (2 ** bits - 1))
                       .to_bytes(bits // 8, "little") for x in range(width))
        rows += row + bytes(color_row - len(row))
    fields = b"".join(struct.pack("<I", m) for m in masks) if with_masks else b""
    mask = bytes([0x0f]) * mask_row * height
    return (header(width, height, bits, compression, colors_used) + fields
            + bytes(4 * colors_used) + rows + mask)


def run_length(bits):
    """A run-length encoded bitmap of 16 x 16: one run a row, each ended, then the end."""
    runs = b"".join(bytes([16, 0x05 if bits == 8 else 0x55, 0, 0]) for _ in range(16))
    runs += bytes([0, 1])
    return (header(16, 16, bits, 1 if bits == 8 else 2, 0, len(runs))
            + bytes(4 * 2 ** bits) + runs + bytes(4 * 16))


def palette_overrun():
    """An 8-bit bitmap of a palette of 16 colours with one pixel of colour 200."""
    rows = bytearray([1]) * (16 * 16)
    rows[5 * 16 + 3] = 200
    return header(16, 16, 8, 0, 16) + bytes([0x60]) * 64 + bytes(rows) + bytes(4 * 16)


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
        "bitmap-rle8-16": icon([(16, 16, 8, run_length(8))]),
        "bitmap-rle4-16": icon([(16, 16, 4, run_length(4))]),
        "bitfields-32bit-bgr-16": icon([(16, 16, 32, direct(16, 16, 32, 3,
                                                            (0xff, 0xff00, 0xff0000)))]),
        "bitfields-32bit-without-masks-16": icon([(16, 16, 32, direct(
            16, 16, 32, 3, (0xff, 0xff00, 0xff0000), with_masks=False))]),
        "bitfields-32bit-alpha-16": icon([(16, 16, 32, direct(
            16, 16, 32, 6, (0xff000000, 0xff0000, 0xff00, 0xff)))]),
        "bitfields-16bit-565-16": icon([(16, 16, 16, direct(16, 16, 16, 3,
                                                            (0xf800, 0x07e0, 0x001f)))]),
        "bitmap-16bit-16": icon([(16, 16, 16, direct(16, 16, 16))]),
        "bitmap-24bit-colour-table-17": icon([(17, 17, 24, direct(17, 17, 24, colors_used=3))]),
        "png-palette-directory-32": icon([(16, 16, 32, palette_png(16, 16))]),
        "palette-overrun-8bit-16": icon([(16, 16, 8, palette_overrun())]),
        "tiny-64-of-1": icon([(1, 1, 32, bitmap(1, 1, 32)) for _ in range(64)]),
        # Just within the bound on decoded pixels (8 MiB): 32 sizes of 256 px wide.
        "near-the-memory-bound": icon([(256, 256 - i, 32, png(256, 256 - i))
                                       for i in range(32)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".ico"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
