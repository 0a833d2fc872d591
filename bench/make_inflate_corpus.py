#!/usr/bin/env python3
"""Writes the inflate benchmark corpus into OUTDIR: for each kind of data the
original (<kind>.bin) and zlib streams at levels 6 and 9 (<kind>-<level>.zlib).
Everything comes from fixed seeds, so every run writes the same bytes."""
import math
import os
import random
import struct
import sys
import zlib

VERSION = "inflate-corpus 1"
SIZE = 6 << 20


def text_data(rng):
    # Pseudo-words from syllables, drawn with a Zipf-like skew, in sentences.
    syllables = ["qu", "iz", "la", "re", "ponse", "ma", "tion", "pro", "ble", "me", "son", "ga",
                 "vi", "de", "o", "im", "age", "cha", "pi", "tre", "ex", "pli", "ca", "to", "ur"]
    vocab = []
    for _ in range(6000):
        vocab.append("".join(rng.choice(syllables) for _ in range(rng.randint(1, 4))))
    cumulative = []
    total = 0.0
    for i in range(len(vocab)):
        total += 1.0 / (i + 1)
        cumulative.append(total)
    out = []
    size = 0
    while size < SIZE:
        words = rng.choices(vocab, cum_weights=cumulative, k=rng.randint(4, 22))
        words[0] = words[0].capitalize()
        sentence = " ".join(words) + rng.choice([". ", ". ", ", ", "! ", "? ", ".\n", ".\n\n"])
        out.append(sentence)
        size += len(sentence)
    return "".join(out).encode("ascii")[:SIZE]


def binary_data(rng):
    # Records as a program or database would store them: ids, counters, slowly
    # varying floats, tags from a small set, and some noise.
    tags = [bytes(rng.choice(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ_") for _ in range(rng.randint(3, 8))).ljust(8, b"\0")
            for _ in range(40)]
    out = bytearray()
    rid = 1000
    level = 0.0
    while len(out) < SIZE:
        rid += rng.choice((1, 1, 1, 2, 7))
        level += rng.uniform(-0.5, 0.5)
        flags = rng.choice((0, 0, 1, 3, 0x80))
        out += struct.pack("<IHBBf", rid, rng.randint(0, 300), flags, rng.randint(0, 3), level)
        out += rng.choice(tags)
        if rng.random() < 0.3:
            out += rng.randbytes(rng.randint(1, 12))
        out += struct.pack("<d", round(level, 2))
    return bytes(out[:SIZE])


def photo_data(rng):
    # PNG image data (filter byte + RGB row, Sub filter) of a smooth picture
    # with fine noise, stronger in some bands than others, 1600 x 1200.
    width, height = 1600, 1200
    cols = [[int(96 + 60 * math.sin(x / (37.0 + 11 * c)) + 30 * math.sin(x / 171.0 + c)) for x in range(width)]
            for c in range(3)]
    col_line = bytes(v & 255 for x in range(width) for v in (cols[0][x], cols[1][x], cols[2][x]))
    blob = [int(40 * math.sin(x / 53.0) * math.sin(x / 23.0 + 1)) & 255 for x in range(width * 3)]
    out = bytearray()
    for y in range(height):
        shift = int(50 * math.sin(y / 89.0)) + y // 7
        k = int(64 + 63 * math.sin(y / 41.0))
        noise = rng.randbytes(width * 3)
        grain = (7, 3, 1, 0, 15)[(y // 97) % 5]
        row = bytes((c + shift + ((b * k) >> 6) + (n & grain)) & 255 for c, b, n in zip(col_line, blob, noise))
        out.append(1)
        out += row[:3]
        out += bytes((row[i] - row[i - 3]) & 255 for i in range(3, len(row)))
    return bytes(out)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for kind, make, seed in (("text", text_data, 1), ("binary", binary_data, 2), ("photo", photo_data, 3)):
        data = make(random.Random(seed))
        with open(os.path.join(outdir, kind + ".bin"), "wb") as f:
            f.write(data)
        for level in (6, 9):
            with open(os.path.join(outdir, "%s-%d.zlib" % (kind, level)), "wb") as f:
                f.write(zlib.compress(data, level))
    with open(os.path.join(outdir, "VERSION"), "w") as f:
        f.write(VERSION + "\n")


if __name__ == "__main__":
    main()
