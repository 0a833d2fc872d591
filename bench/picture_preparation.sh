#!/usr/bin/env bash
# Picture preparation, measured: an image quiz of 96 phone-sized photographs
# (4000 x 3000 JPEG, made here with ImageMagick and thrown away afterwards)
# built by vexal-pack with its pictures prepared and with --keep-pictures.
# Prints the executables' sizes, the build times and the player's start-up under
# Wine, each as a ratio prepared / original, and the quality of what the player
# shows: PSNR against a Lanczos reduction of the original, for the prepared
# picture and for the player's own run-time scaling of the original.
# Needs an X display (scripts/bench.sh runs it in scripts/xvfb-session.sh) and
# the Windows build. PICTURE_BENCH_QUESTIONS and PICTURE_BENCH_RUNS change the
# 96 questions and 5 start-up runs.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows
questions=${PICTURE_BENCH_QUESTIONS:-96}
runs=${PICTURE_BENCH_RUNS:-5}
work=$build/picture-bench
rm -rf "$work"
mkdir -p "$work/quiz"
export WINEPREFIX="$build/wineprefix"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
now() { date +%s.%N; }

echo "making $questions photographs of 4000 x 3000 pixels ..."
for i in $(seq 1 "$questions"); do printf '%d %02d\n' "$i" "$i"; done |
    xargs -P 4 -n 2 sh -c 'convert -seed "$0" -size 1000x750 plasma:fractal -resize "4000x3000!" \
        -attenuate 0.35 +noise Gaussian -quality 90 "'"$work"'/quiz/photo$1.jpg"'
{
    printf 'titre: Banc d'"'"'essai des images\ntype: image\nr\xc3\xa9v\xc3\xa9lation: rien\n'
    for i in $(seq 1 "$questions"); do printf '\nimage: photo%02d.jpg\nr\xc3\xa9ponse: photo %d\n' "$i" "$i"; done
} >"$work/quiz/photos.quiz"

"$build/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true  # the Wine server up before timing
build_quiz() {  # OUTPUT [OPTION]
    local start end
    start=$(now)
    tools/vexal-pack.sh build "$work/quiz/photos.quiz" -o "$work/$1" ${2:-} >"$work/$1.log" 2>&1 ||
        { cat "$work/$1.log" >&2; exit 1; }
    end=$(now)
    awk "BEGIN { print $end - $start }"
}
prepared_time=$(build_quiz prepared.exe)
original_time=$(build_quiz original.exe --keep-pictures)
prepared_size=$(stat -c %s "$work/prepared.exe")
original_size=$(stat -c %s "$work/original.exe")
tail -n 1 "$work/prepared.exe.log"

bench="$build/picture_preparation_bench_win.exe"
startup=$("$build/wine-run" "$bench" startup "$(winpath "$work/prepared.exe")" "$(winpath "$work/original.exe")" \
    "$questions" "$runs")
echo "$startup" | head -n 1

psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
quality_ok=yes
for q in 1 $(( (questions + 1) / 2 )) "$questions"; do
    n=$(printf '%02d' "$q")
    size=$("$build/wine-run" "$bench" shown "$(winpath "$work/prepared.exe")" $((400 + q)) "$(winpath "$work/prepared$n.bmp")" | tr -d '\r')
    "$build/wine-run" "$bench" shown "$(winpath "$work/original.exe")" $((400 + q)) "$(winpath "$work/player$n.bmp")" >/dev/null
    convert "$work/quiz/photo$n.jpg" -filter Lanczos -resize "$size!" "$work/reference$n.png"
    prepared_psnr=$(psnr "$work/prepared$n.bmp" "$work/reference$n.png")
    player_psnr=$(psnr "$work/player$n.bmp" "$work/reference$n.png")
    echo "picture $q ($size): PSNR to a Lanczos reduction: prepared $prepared_psnr dB, player's run-time scaling $player_psnr dB"
    awk "BEGIN { exit !($prepared_psnr >= $player_psnr) }" || quality_ok=no
done

printf 'size: prepared %d bytes, original pictures %d bytes\n' "$prepared_size" "$original_size"
printf 'build: prepared %.1f s, original pictures %.1f s\n' "$prepared_time" "$original_time"
awk "BEGIN { printf \"ratio size prepared / original: %.4f  (goal <= 0.05)\n\", $prepared_size / $original_size }"
awk "BEGIN { printf \"ratio build time prepared / original: %.2f\n\", $prepared_time / $original_time }"
echo "$startup" | grep '^ratio' | sed 's/$/  (goal <= 0.25)/'
echo "quality: prepared at least as close as the player's scaling: $quality_ok"
rm -rf "$work"
