#!/usr/bin/env python3
"""Writes the raw-deflate corpus of bench/inflate_ratio.cpp into OUTDIR, from
data nobody here made as well as the generated one:

- IDAT streams of real PNG files (a wallpaper and a boot logo, screenshots,
  icons) taken from Debian packages fetched with `apt-get download` into
  OUTDIR/debs and unpacked there (nothing is installed on the system);
- a tar of this repository's committed files (git archive HEAD) compressed by
  gzip -9, gzip -1 and zopfli;
- the generated streams of bench/make_inflate_corpus.py (INFLATEDIR), without
  their zlib header and checksum.

With --smoke only two small streams of the tar's start are written (by
Python's zlib), for the suite's smoke runs.

Each stream is NAME.deflate (raw deflate, no header, no checksum) beside the
bytes it inflates to; corpus.txt lists `NAME DEFLATE ORIGINAL` a line. The PNG
files themselves are copied to OUTDIR/png for the PNG benchmarks."""
import glob
import os
import shutil
import struct
import subprocess
import sys
import zlib

VERSION = "real-corpus 1"

# (package, path inside it, name in the corpus). The packages are Debian's; a
# newer version with the same files serves as well.
PICTURES = [
    ("desktop-base", "usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png", "wallpaper-softwaves"),
    ("desktop-base", "usr/share/plymouth/themes/emerald/logo+emerald.png", "logo-emerald"),
    ("gnome-user-docs", "usr/share/help/C/gnome-help/figures/screenshot-tool.png", "screenshot-tool"),
    ("gnome-user-docs", "usr/share/help/C/gnome-help/figures/shell-appts.png", "screenshot-appts"),
    ("adwaita-icon-theme", "usr/share/icons/Adwaita/512x512/devices/camera-web.png", "icon-camera"),
    ("adwaita-icon-theme", "usr/share/icons/Adwaita/512x512/mimetypes/image-x-generic.png", "icon-image"),
]


def fail(message):
    sys.stderr.write("make_real_corpus: " + message + "\n")
    sys.exit(1)


def unpacked(debs, package):
    root = os.path.join(debs, package)
    if os.path.isdir(root):
        return root
    found = glob.glob(os.path.join(debs, package + "_*.deb"))
    if not found:
        if subprocess.call(["apt-get", "download", package], cwd=debs) != 0:
            fail("apt-get download %s failed (is the Debian mirror reachable?)" % package)
        found = glob.glob(os.path.join(debs, package + "_*.deb"))
    subprocess.check_call(["dpkg-deb", "-x", found[0], root + ".part"])
    os.rename(root + ".part", root)
    return root


def idat_stream(png):
    """The concatenated IDAT data of a PNG file (a zlib stream)."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG file")
    at, data = 8, []
    while at + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        if kind == b"IDAT":
            data.append(png[at + 8:at + 8 + length])
        at += 12 + length
    return b"".join(data)


def raw_of_zlib(stream):
    """The raw deflate inside a zlib stream, and what it inflates to."""
    d = zlib.decompressobj(-15)
    original = d.decompress(stream[2:]) + d.flush()
    used = len(stream) - 2 - len(d.unused_data)
    return stream[2:2 + used], original


def raw_of_gzip(member):
    """The raw deflate of a gzip member written with -n (no name, no extra fields)."""
    if member[:3] != b"\x1f\x8b\x08" or member[3] != 0:
        fail("unexpected gzip header")
    return member[10:-8]


def write_smoke(source, out):
    os.makedirs(out, exist_ok=True)
    tar = subprocess.check_output(["git", "-C", source, "archive", "--format=tar", "HEAD"])[:300000]
    with open(os.path.join(out, "start.tar"), "wb") as f:
        f.write(tar)
    lines = []
    for level in (1, 9):
        c = zlib.compressobj(level, zlib.DEFLATED, -15)
        with open(os.path.join(out, "smoke-%d.deflate" % level), "wb") as f:
            f.write(c.compress(tar) + c.flush())
        lines.append("smoke-%d smoke-%d.deflate start.tar" % (level, level))
    with open(os.path.join(out, "corpus.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    args = [a for a in sys.argv[1:] if a != "--smoke"]
    if len(args) != 3:
        fail("usage: make_real_corpus.py [--smoke] SOURCEDIR INFLATEDIR OUTDIR")
    source, inflate_dir, out = args
    if "--smoke" in sys.argv:
        write_smoke(source, out)
        return
    version_file = os.path.join(out, "VERSION")
    if os.path.exists(version_file) and open(version_file).read() == VERSION + "\n":
        return
    debs = os.path.join(out, "debs")
    for d in (out, debs, os.path.join(out, "png")):
        os.makedirs(d, exist_ok=True)
    lines = []

    def add(name, raw, original):
        raw_name, original_name = name + ".deflate", name + ".original"
        with open(os.path.join(out, raw_name), "wb") as f:
            f.write(raw)
        if original is not None:
            with open(os.path.join(out, original_name), "wb") as f:
                f.write(original)
        lines.append("%s %s %s" % (name, raw_name, original_name))

    for package, path, name in PICTURES:
        picture = os.path.join(unpacked(debs, package), path)
        if not os.path.isfile(picture):
            fail("%s holds no %s" % (package, path))
        shutil.copyfile(picture, os.path.join(out, "png", name + ".png"))
        raw, original = raw_of_zlib(idat_stream(open(picture, "rb").read()))
        add("png-" + name, raw, original)

    tar = subprocess.check_output(["git", "-C", source, "archive", "--format=tar", "HEAD"])
    with open(os.path.join(out, "repo.tar"), "wb") as f:
        f.write(tar)
    for level in ("-9", "-1"):
        member = subprocess.run(["gzip", "-n", level, "-c"], input=tar, stdout=subprocess.PIPE, check=True).stdout
        raw = raw_of_gzip(member)
        lines.append("repo-gzip%s %s repo.tar" % (level, "repo-gzip%s.deflate" % level))
        with open(os.path.join(out, "repo-gzip%s.deflate" % level), "wb") as f:
            f.write(raw)
    subprocess.check_call(["zopfli", "--deflate", "--i5", os.path.join(out, "repo.tar")])
    os.replace(os.path.join(out, "repo.tar.deflate"), os.path.join(out, "repo-zopfli.deflate"))
    lines.append("repo-zopfli repo-zopfli.deflate repo.tar")

    for stream in sorted(glob.glob(os.path.join(inflate_dir, "*.zlib"))):
        name = os.path.basename(stream)[:-5]
        raw, original = raw_of_zlib(open(stream, "rb").read())
        add(name, raw, original)

    with open(os.path.join(out, "corpus.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(version_file, "w") as f:
        f.write(VERSION + "\n")


if __name__ == "__main__":
    main()
