#!/usr/bin/env python3
"""Makes the pictures, sounds and films of the sample quizzes.

    examples/make_examples.py            (re)writes every generated file

Needs ImageMagick's `convert` (JPEG and GIF, and the names written on the
answer pictures), `espeak-ng` (the spoken words) and `ffmpeg` (small WAV files
and the films). The PNG files are written by this script itself. The outputs
are committed, so only whoever changes the samples needs these programs.
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def need(program):
    if shutil.which(program) is None:
        sys.exit(f"make_examples: {program} is needed (apt-get install {'imagemagick' if program == 'convert' else program})")


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# --- PNG, by hand -----------------------------------------------------------

def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b); 8-bit RGB, filter 0 on every row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --- Flags --------------------------------------------------------------------

BLUE, WHITE, RED = (0, 85, 164), (255, 255, 255), (239, 65, 53)
GREEN, BLACK, GOLD = (0, 146, 70), (0, 0, 0), (255, 206, 0)
SWISS_RED, SWEDISH_BLUE, SWEDISH_YELLOW = (218, 41, 28), (0, 106, 167), (254, 204, 0)
JAPAN_RED = (188, 0, 45)

W, H = 180, 120


def vertical(*colours):
    return lambda x, y: colours[x * len(colours) // W]


def horizontal(*colours):
    return lambda x, y: colours[y * len(colours) // H]


def japan(x, y):
    inside = (x - W / 2) ** 2 + (y - H / 2) ** 2 <= (H * 0.3) ** 2
    return JAPAN_RED if inside else WHITE


def switzerland(x, y):
    # A square flag would be right; the picture box fits either shape.
    cx, cy, arm, half = W / 2, H / 2, 36, 11
    in_cross = (abs(x - cx) <= half and abs(y - cy) <= arm) or (abs(y - cy) <= half and abs(x - cx) <= arm)
    return WHITE if in_cross else SWISS_RED


def sweden(x, y):
    in_cross = 55 <= x < 75 or 50 <= y < 70
    return SWEDISH_YELLOW if in_cross else SWEDISH_BLUE


FLAGS = [
    # file stem, drawing, question format, name on the answer picture, answer format
    ("france", vertical(BLUE, WHITE, RED), "jpg", "France", "png"),
    ("italie", vertical(GREEN, WHITE, RED), "gif", "Italie", "jpg"),
    ("allemagne", horizontal(BLACK, RED, GOLD), "png", "Allemagne", "gif"),
    ("japon", japan, "jpg", "Japon", "png"),
    ("suisse", switzerland, "gif", "Suisse", "jpg"),
    ("suede", sweden, "png", "Suède", "gif"),
]

# No dates or other changing chunks, so a second run writes the same bytes.
IM_CLEAN = ["-strip", "-define", "png:exclude-chunks=date,time"]


def make_flags(tmp):
    folder = os.path.join(HERE, "drapeaux", "images")
    os.makedirs(folder, exist_ok=True)
    for stem, draw, question_format, name, answer_format in FLAGS:
        png = os.path.join(tmp, stem + ".png")
        write_png(png, W, H, draw)
        question = os.path.join(folder, f"{stem}.{question_format}")
        if question_format == "png":
            shutil.copyfile(png, question)
        else:
            run("convert", png, *IM_CLEAN, "-quality", "85", question)
        # The answer picture: the flag with the country's name on a band across
        # its foot, the same size as the question picture so that it fills the
        # same box.
        answer = os.path.join(folder, f"{stem}-nom.{answer_format}")
        run("convert", png, "-fill", "white", "-draw", f"rectangle 0,{H - 34} {W},{H}",
            "-gravity", "south", "-font", "DejaVu-Sans-Bold", "-pointsize", "22", "-fill", "black",
            "-annotate", "+0+5", name, *IM_CLEAN, "-quality", "85", answer)


# --- Spoken words ------------------------------------------------------------

WORDS = ["grenouille", "papillon", "écureuil", "citrouille", "parapluie", "hérisson"]


def make_words(tmp):
    folder = os.path.join(HERE, "mots", "sons")
    os.makedirs(folder, exist_ok=True)
    for i, word in enumerate(WORDS, 1):
        raw = os.path.join(tmp, f"mot{i}.wav")
        run("espeak-ng", "-v", "fr", "-s", "130", "-w", raw, word)
        # 11 kHz, 8 bits, mono: a word is a few kilobytes and still clear.
        run("ffmpeg", "-y", "-loglevel", "error", "-i", raw, "-ar", "11025", "-ac", "1", "-c:a", "pcm_u8",
            "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
            os.path.join(folder, f"mot{i}.wav"))


# --- Films of moving shapes --------------------------------------------------

VW, VH, FPS, SECONDS = 160, 120, 25, 2  # MPEG-1 knows 25 frames a second, not fewer

SHAPES = [
    # file stem, shape, colour (name, rgb), container
    ("cercle-rouge", "cercle", (220, 30, 30), "wmv"),
    ("carre-bleu", "carré", (30, 70, 220), "mpg"),
    ("triangle-vert", "triangle", (20, 160, 60), "avi"),
    ("losange-jaune", "losange", (235, 200, 0), "wmv"),
    ("croix-violette", "croix", (140, 40, 170), "mpg"),
    ("rectangle-orange", "rectangle", (245, 130, 20), "avi"),
]


def inside(shape, dx, dy, r):
    """Is the point (dx, dy), relative to the centre, inside the shape of size r?"""
    if shape == "cercle":
        return dx * dx + dy * dy <= r * r
    if shape == "carré":
        return abs(dx) <= r * 0.85 and abs(dy) <= r * 0.85
    if shape == "triangle":
        return -r <= dy <= r * 0.8 and abs(dx) <= (dy + r) * 0.6
    if shape == "losange":
        return abs(dx) + abs(dy) <= r
    if shape == "croix":
        return (abs(dx) <= r * 0.3 and abs(dy) <= r) or (abs(dy) <= r * 0.3 and abs(dx) <= r)
    if shape == "rectangle":
        return abs(dx) <= r * 1.3 and abs(dy) <= r * 0.6
    raise ValueError(shape)


def frames(shape, colour):
    count = FPS * SECONDS
    for f in range(count):
        t = f / count
        cx = VW * (0.25 + 0.5 * t)  # drifts from left to right
        cy = VH / 2 + 12 * math.sin(2 * math.pi * t)
        frame = bytearray()
        for y in range(VH):
            for x in range(VW):
                if inside(shape, x - cx, y - cy, 28):
                    frame.extend(colour)
                else:
                    frame.extend((235, 235, 225))
        yield bytes(frame)


CODECS = {
    "wmv": ["-c:v", "wmv2", "-b:v", "200k"],
    "mpg": ["-c:v", "mpeg1video", "-b:v", "200k", "-f", "mpeg"],
    "avi": ["-c:v", "mpeg4", "-vtag", "xvid", "-b:v", "200k"],
}


def make_films():
    folder = os.path.join(HERE, "formes", "videos")
    os.makedirs(folder, exist_ok=True)
    for stem, shape, colour, container in SHAPES:
        out = os.path.join(folder, f"{stem}.{container}")
        ffmpeg = subprocess.Popen(
            ["ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{VW}x{VH}",
             "-r", str(FPS), "-i", "-", "-an", "-pix_fmt", "yuv420p", *CODECS[container],
             "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact", out],
            stdin=subprocess.PIPE)
        for frame in frames(shape, colour):
            ffmpeg.stdin.write(frame)
        ffmpeg.stdin.close()
        if ffmpeg.wait() != 0:
            sys.exit(f"make_examples: ffmpeg failed on {out}")


def main():
    for program in ("convert", "espeak-ng", "ffmpeg"):
        need(program)
    with tempfile.TemporaryDirectory() as tmp:
        make_flags(tmp)
        make_words(tmp)
    make_films()
    for folder in ("drapeaux/images", "mots/sons", "formes/videos"):
        path = os.path.join(HERE, folder)
        for name in sorted(os.listdir(path)):
            size = os.path.getsize(os.path.join(path, name))
            print(f"{folder}/{name}: {size} bytes")


if __name__ == "__main__":
    main()
