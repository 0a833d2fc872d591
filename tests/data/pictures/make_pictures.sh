#!/usr/bin/env bash
# Makes the small JPEG, GIF and PNG pictures the picture loader's Windows tests
# read (ImageMagick). The outputs are committed, so the tests need no tool; run
# this again only to change them. Sizes are those whose fitted sizes the tests check.
set -eu
cd "$(dirname "$0")"
# WIDTHxHEIGHT FORMAT: a gradient with a checkerboard over it, so that scaling
# and byte order both show.
while read -r size format; do
    convert -size "$size" gradient:'#d02010-#1040e0' \
        \( -size "$size" pattern:checkerboard -alpha set -channel A -evaluate set 35% \) \
        -composite -strip -quality 85 "picture-$size.$format"
done <<'LIST'
366x283 jpg
640x480 gif
300x200 jpg
200x300 gif
100x50 jpg
184x184 gif
3x7 jpg
1x1 gif
45x50 jpg
260x260 jpg
LIST
# A PNG (RGB, 8 bits) for the raw-data path: left half red, right half blue.
convert -size 20x30 xc:'#ff0000' -size 20x30 xc:'#0000ff' +append -strip \
    -define png:color-type=2 -define png:exclude-chunks=date,time PNG24:picture-40x30.png
