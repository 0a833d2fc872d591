#!/usr/bin/env python3
"""Draws the player's cursor and icons and writes them beside this script:

  hand.cur   cursor 1003, the hand over the header's link label (monochrome)
  play.ico   icon 1004, play button: black right-pointing triangle on 0xF4F4F4
  stop.ico   icon 1005, stop button: black square on 0xEAEAEA
  vexal.ico  application icon "A", the executable's file icon

The files are committed; run this again only to change the drawings.
Usage: python3 make_resources.py [output directory]
"""

import math
import os
import struct
import sys

# The hand: '#' black, '.' white, anything else transparent. Hot spot at the
# tip of the index finger.
HAND = [
    "      ##",
    "     #..#",
    "     #..#",
    "     #..#",
    "     #..#",
    "     #..###",
    "     #..#..###",
    "     #..#..#..##",
    "  ## #..#..#..#.#",
    " #..##........#..#",
    " #...#...........#",
    "  #..............#",
    "   #.............#",
    "   #............#",
    "    #...........#",
    "    #..........#",
    "     #.........#",
    "     #........#",
    "      #.......#",
    "      #########",
]
HAND_HOTSPOT = (6, 0)


def bitmap_info(width, height, bits, colours):
    # Icon and cursor images store the XOR and AND masks stacked: twice the height.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, colours, 0)


def mask_rows(width, height, bit_at):
    """1 bit per pixel, rows bottom-up, each padded to 32 bits."""
    stride = (width + 31) // 32 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            if bit_at(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    return bytes(data)


def two_colour_image(size, background, foreground, is_foreground, transparent=None):
    """A 1-bit image: palette entry 0 `background`, 1 `foreground` (0xRRGGBB)."""
    def rgbq(c):
        return struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0)

    transparent = transparent or (lambda x, y: False)
    return (bitmap_info(size, size, 1, 2) + rgbq(background) + rgbq(foreground)
            + mask_rows(size, size, is_foreground) + mask_rows(size, size, transparent))


def icon_file(images, cursor_hotspot=None):
    """images: list of (width, height, colour count, bits, data)."""
    kind = 2 if cursor_hotspot else 1
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for width, height, colours, bits, data in images:
        if cursor_hotspot:
            planes, bit_count = cursor_hotspot
        else:
            planes, bit_count = 1, bits
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, planes, bit_count,
                           len(data), offset)
        offset += len(data)
    for image in images:
        out += image[4]
    return out


def hand_cursor():
    def cell(x, y):
        return HAND[y][x] if y < len(HAND) and x < len(HAND[y]) else " "

    # XOR 1 = white; AND 1 = transparent.
    data = (bitmap_info(32, 32, 1, 2) + struct.pack("<II", 0x000000, 0xFFFFFF)
            + mask_rows(32, 32, lambda x, y: cell(x, y) == ".")
            + mask_rows(32, 32, lambda x, y: cell(x, y) not in "#."))
    return icon_file([(32, 32, 2, 1, data)], cursor_hotspot=HAND_HOTSPOT)


def play_icon():
    # Tip at the right, flat side at x 10, rows 6 to 25.
    def inside(x, y):
        if not 6 <= y <= 25:
            return False
        half = min(y - 6, 25 - y)
        return 10 <= x <= 10 + half * 15 // 10
    return icon_file([(32, 32, 2, 1, two_colour_image(32, 0xF4F4F4, 0x000000, inside))])


def stop_icon():
    def inside(x, y):
        return 9 <= x <= 22 and 9 <= y <= 22
    return icon_file([(32, 32, 2, 1, two_colour_image(32, 0xEAEAEA, 0x000000, inside))])


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def application_image(size):
    """A 32-bit image: a round tile in the quiz background colour with a white V."""
    s = size / 32.0
    tile = (0x5A, 0x5F, 0x96)  # R 90, G 95, B 150
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            edge = 15.5 * s - math.hypot(cx - 16 * s, cy - 16 * s)
            alpha = max(0.0, min(1.0, edge + 0.5))
            stroke = min(segment_distance(cx, cy, 8 * s, 8 * s, 16 * s, 25 * s),
                         segment_distance(cx, cy, 16 * s, 25 * s, 24 * s, 8 * s))
            white = max(0.0, min(1.0, 2.6 * s - stroke + 0.5))
            r, g, b = (round(c + (255 - c) * white) for c in tile)
            row.append((r, g, b, round(255 * alpha)))
        pixels.append(row)
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for r, g, b, a in pixels[y]:
            xor += struct.pack("<BBBB", b, g, r, a)
    and_mask = mask_rows(size, size, lambda x, y: pixels[y][x][3] == 0)
    return bitmap_info(size, size, 32, 0) + bytes(xor) + and_mask


def application_icon():
    return icon_file([(n, n, 0, 32, application_image(n)) for n in (48, 32, 16)])


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {
        "hand.cur": hand_cursor(),
        "play.ico": play_icon(),
        "stop.ico": stop_icon(),
        "vexal.ico": application_icon(),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
