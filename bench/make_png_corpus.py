#!/usr/bin/env python3
"""Writes the PNG benchmark corpus into the folder given (python3 and zlib only).

Deterministic: fixed seeds, so every run writes the same bytes. Row filters are
drawn with fixed weights per image (the mixes encoders tend to pick for such
content) instead of searched for, which keeps this quick in plain Python.

    photo-2000x2000-rgb.png   smooth colour and fine noise, mostly Paeth
    rgba-1000x1000.png        RGB with an alpha ramp, mixed filters
    ui-1600x1200-rgb.png      flat panels, borders and text-like marks, Sub/Up/None
    adam7-1024x768-rgb.png    the photo kind, Adam7 interlaced
    palette-1200x900.png      8-bit indices into 200 colours, filter None
    grey16-1000x1000.png      16-bit grey, smooth with noise, mixed filters
"""
import math
import os
import random
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour_type, filtered, interlace=0, palette=None):
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))
    if palette:
        out += chunk(b"PLTE", palette)
    data = zlib.compress(filtered, 6)
    step = 1 << 16  # IDAT chunks of 64 KiB, as encoders write them
    for i in range(0, len(data), step):
        out += chunk(b"IDAT", data[i:i + step])
    return out + chunk(b"IEND", b"")


def paeth_row(cur, prev, bpp):
    a_row = bytes(bpp) + cur[:-bpp]
    c_row = bytes(bpp) + prev[:-bpp]
    out = bytearray(len(cur))
    for i, (x, a, b, c) in enumerate(zip(cur, a_row, prev, c_row)):
        pa = b - c
        pb = a - c
        pc = pa + pb
        pa = -pa if pa < 0 else pa
        pb = -pb if pb < 0 else pb
        pc = -pc if pc < 0 else pc
        p = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
        out[i] = (x - p) & 255
    return bytes(out)


def filter_row(kind, cur, prev, bpp):
    if kind == 0:
        return cur
    if kind == 1:
        return bytes((x - a) & 255 for x, a in zip(cur, bytes(bpp) + cur[:-bpp]))
    if kind == 2:
        return bytes((x - b) & 255 for x, b in zip(cur, prev))
    if kind == 3:
        return bytes((x - ((a + b) >> 1)) & 255 for x, a, b in zip(cur, bytes(bpp) + cur[:-bpp], prev))
    return paeth_row(cur, prev, bpp)


def filtered(rows, bpp, rng, weights):
    """Rows of raw bytes, each with a filter drawn from `weights` (None, Sub, Up, Average, Paeth)."""
    out = bytearray()
    prev = bytes(len(rows[0])) if rows else b""
    for row in rows:
        kind = rng.choices(range(5), weights)[0]
        out.append(kind)
        out += filter_row(kind, row, prev, bpp)
        prev = row
    return bytes(out)


def photo_rows(width, height, channels, seed):
    """Smooth colour fields with fine noise: what a photograph looks like to a filter."""
    rng = random.Random(seed)
    columns = [[int(90 + 60 * math.sin(x / (37.0 + 11 * c) + c) + 40 * math.sin(x / 211.0)) for x in range(width)]
               for c in range(channels)]
    rows = []
    for y in range(height):
        shift = [int(50 * math.sin(y / (53.0 + 7 * c) + 2 * c)) for c in range(channels)]
        noise = rng.randbytes(width * channels)
        row = bytearray(width * channels)
        for c in range(channels):
            col, s = columns[c], shift[c]
            row[c::channels] = bytes((v + s + (n & 7)) & 255 for v, n in zip(col, noise[c::channels]))
        rows.append(bytes(row))
    return rows


def ui_rows(width, height, seed):
    """Flat panels with borders and runs of text-like marks."""
    rng = random.Random(seed)
    panels = []
    for _ in range(40):
        x0, y0 = rng.randrange(width), rng.randrange(height)
        panels.append((x0, y0, x0 + rng.randrange(80, 600), y0 + rng.randrange(20, 300),
                       bytes(rng.randrange(256) for _ in range(3))))
    canvas = [bytearray(b"\xf0\xf0\xf0" * width) for _ in range(height)]
    for x0, y0, x1, y1, colour in panels:
        x1, y1 = min(x1, width), min(y1, height)
        for y in range(y0, y1):
            border = y in (y0, y1 - 1)
            canvas[y][3 * x0:3 * x1] = (b"\x40\x40\x40" if border else colour) * (x1 - x0)
            if not border and (y - y0) % 16 in (5, 6, 7, 8, 9) and x1 - x0 > 20:
                for x in range(x0 + 6, x1 - 6, 7):
                    if rng.random() < 0.6:
                        canvas[y][3 * x:3 * x + 9] = b"\x10\x10\x10" * 3
    return [bytes(r) for r in canvas]


def adam7(rows, width, height, bpp):
    """The seven passes' sub-images, each as a list of rows."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = []
    for x0, y0, dx, dy in passes:
        if x0 >= width or y0 >= height:
            continue
        sub = []
        for y in range(y0, height, dy):
            row = rows[y]
            sub.append(b"".join(row[bpp * x:bpp * x + bpp] for x in range(x0, width, dx)))
        out.append(sub)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    photo_mix = [5, 15, 20, 10, 50]
    files = {}

    rows = photo_rows(2000, 2000, 3, 1)
    files["photo-2000x2000-rgb.png"] = png(2000, 2000, 8, 2, filtered(rows, 3, random.Random(11), photo_mix))

    rows = photo_rows(1000, 1000, 3, 2)
    rgba = [b"".join(r[3 * x:3 * x + 3] + bytes([(x + y) * 255 // 1998]) for x in range(1000))
            for y, r in enumerate(rows)]
    files["rgba-1000x1000.png"] = png(1000, 1000, 8, 6, filtered(rgba, 4, random.Random(12), [10, 25, 25, 15, 25]))

    rows = ui_rows(1600, 1200, 3)
    files["ui-1600x1200-rgb.png"] = png(1600, 1200, 8, 2, filtered(rows, 3, random.Random(13), [30, 35, 35, 0, 0]))

    rows = photo_rows(1024, 768, 3, 4)
    data = b"".join(filtered(p, 3, random.Random(14), photo_mix) for p in adam7(rows, 1024, 768, 3))
    files["adam7-1024x768-rgb.png"] = png(1024, 768, 8, 2, data, interlace=1)

    rng = random.Random(5)
    palette = bytes(rng.randrange(256) for _ in range(200 * 3))
    blocks = [[rng.randrange(200) for _ in range(1200 // 8 + 1)] for _ in range(900 // 6 + 1)]
    rows = []
    for y in range(900):
        line = blocks[y // 6]
        rows.append(bytes(line[x // 8] if rng.random() < 0.97 else rng.randrange(200) for x in range(1200)))
    files["palette-1200x900.png"] = png(1200, 900, 8, 3, filtered(rows, 1, random.Random(15), [100, 0, 0, 0, 0]),
                                        palette=palette)

    grey = photo_rows(1000, 1000, 2, 6)  # two smooth fields: high and low byte of each sample
    rows = [bytes(b for i in range(0, 2000, 2) for b in (r[i], r[i + 1])) for r in grey]
    files["grey16-1000x1000.png"] = png(1000, 1000, 16, 0, filtered(rows, 2, random.Random(16), photo_mix))

    for name, data in files.items():
        with open(os.path.join(folder, name + ".part"), "wb") as f:
            f.write(data)
        os.replace(os.path.join(folder, name + ".part"), os.path.join(folder, name))


if __name__ == "__main__":
    main()
