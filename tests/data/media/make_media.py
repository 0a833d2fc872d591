#!/usr/bin/env python3
"""Makes the small media files the media player tests carry as resources.

  tone.wav        2 s, 440 Hz, 8 kHz mono 8-bit PCM
  tone-id3.mp3    the same tone as MPEG-2 layer III with a leading ID3v2 tag
  tone-plain.mp3  the same without any tag (first bytes FF F3)
  tone-mpeg1.mp3  the same as MPEG-1 layer III, no tag (first bytes FF FB)
  bars.avi        1 s of 8 uncompressed 64x48 frames, a bar moving across

The MP3 files need the `lame` encoder on the machine that regenerates them; the
outputs are committed, so the tests never need it.
Run from anywhere:  python3 tests/data/media/make_media.py
"""
import math
import os
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def make_wav(path, seconds=2.0, rate=8000, freq=440.0):
    frames = bytearray()
    for i in range(int(seconds * rate)):
        frames.append(int(128 + 100 * math.sin(2 * math.pi * freq * i / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def make_mp3(wav, path, tagged, khz="16"):
    # 16 kHz output is MPEG-2, whose frame header starts FF F3; 32 kHz is
    # MPEG-1, FF FB.
    args = ["lame", "--quiet", "--resample", khz, "-b", "32", "-m", "m", "-t"]
    if tagged:
        args += ["--id3v2-only", "--tt", "tone"]
    subprocess.run(args + [wav, path], check=True)


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, data):
    return kind + struct.pack("<I", len(data) + 4) + fourcc + data


def make_avi(path, width=64, height=48, count=8, fps=8):
    row = width * 3  # 24-bit rows; 64 * 3 is a multiple of 4
    size = row * height
    frames = []
    for f in range(count):
        pixels = bytearray(size)
        bar = f * width // count
        for y in range(height):
            for x in range(width):
                o = y * row + x * 3
                if bar <= x < bar + width // count:
                    pixels[o:o + 3] = b"\x20\x20\xe0"  # red bar (BGR)
                else:
                    pixels[o:o + 3] = b"\xc0\xc0\xc0"
        frames.append(bytes(pixels))
    usec = 1000000 // fps
    avih = struct.pack("<10I4I", usec, size * fps, 0, 0x10, count, 0, 1, size,
                       width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1,
                       fps, 0, count, size, 0xFFFFFFFF, 0, 0, 0, width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 0, 0, 0, 0)
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", strf))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)
    movi_data = b"".join(chunk(b"00db", f) for f in frames)
    movi = riff_list(b"LIST", b"movi", movi_data)
    index = b""
    offset = 4  # from the "movi" fourcc
    for f in frames:
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(f))
        offset += 8 + len(f)
    body = hdrl + movi + chunk(b"idx1", index)
    with open(path, "wb") as out:
        out.write(riff_list(b"RIFF", b"AVI ", body))


def main():
    wav = os.path.join(HERE, "tone.wav")
    make_wav(wav)
    make_mp3(wav, os.path.join(HERE, "tone-id3.mp3"), tagged=True)
    make_mp3(wav, os.path.join(HERE, "tone-plain.mp3"), tagged=False)
    make_mp3(wav, os.path.join(HERE, "tone-mpeg1.mp3"), tagged=False, khz="32")
    make_avi(os.path.join(HERE, "bars.avi"))


if __name__ == "__main__":
    main()
