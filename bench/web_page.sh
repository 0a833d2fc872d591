#!/usr/bin/env bash
# The web page of a 96-photo quiz, measured: built by vexal-pack --web from
# photographs made here (4000 x 3000 JPEG, thrown away afterwards), served on
# 127.0.0.1 and opened in Debian's chromium under the "Fast 3G" network profile
# and 4x CPU slow-down. Prints when the first question shows after navigation,
# how many pictures load before any scrolling, and the page's weight against the
# quiz executable's size. Needs the Windows build; installs web/tests' pinned
# npm packages when they are missing. WEB_BENCH_RUNS changes the 5 runs.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows
work=$build/web-bench
rm -rf "$work"
mkdir -p "$work/quiz"
export WINEPREFIX="$build/wineprefix"
[ -d web/tests/node_modules/playwright-core ] || (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)

echo "making 96 photographs of 4000 x 3000 pixels ..."
for i in $(seq 1 96); do printf '%d %02d\n' "$i" "$i"; done |
    xargs -P 4 -n 2 sh -c 'convert -seed "$0" -size 1000x750 plasma:fractal -resize "4000x3000!" \
        -attenuate 0.35 +noise Gaussian -quality 90 "'"$work"'/quiz/photo$1.jpg"'
{
    printf 'titre: Banc d'"'"'essai de la page web\ntype: image\nr\xc3\xa9v\xc3\xa9lation: rien\n'
    for i in $(seq 1 96); do printf '\nimage: photo%02d.jpg\nr\xc3\xa9ponse: photo %d\n' "$i" "$i"; done
} >"$work/quiz/photos.quiz"

tools/vexal-pack.sh build "$work/quiz/photos.quiz" -o "$work/photos.exe" >"$work/exe.log" 2>&1 || { cat "$work/exe.log" >&2; exit 1; }
tools/vexal-pack.sh build "$work/quiz/photos.quiz" --web "$work/web" >"$work/web.log" 2>&1 && [ -f "$work/web/index.html" ] ||
    { echo "the web folder was not made:" >&2; cat "$work/web.log" >&2; exit 1; }
rm -rf "$work/quiz"
VEXAL_CHROMIUM=$(command -v chromium) exec node bench/web_page_bench.js "$work/web" "$work/photos.exe" "${WEB_BENCH_RUNS:-5}"
