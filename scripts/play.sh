#!/usr/bin/env bash
# Installs what is missing, builds the player and the authoring tool, builds a
# sample quiz and opens it (under Wine on Linux).
#   scripts/play.sh [QUIZ_SOURCE]      default: examples/capitales/capitales.quiz
#   scripts/play.sh --studio [FILE]    opens Vexal Studio instead (scripts/studio.sh)
set -eu
if [ "${1:-}" = "--studio" ]; then
    shift
    exec "$(dirname "$0")/studio.sh" "$@"
fi
# A source given is named from the caller's folder; the rest runs in the repository.
source=examples/capitales/capitales.quiz
if [ $# -ge 1 ]; then
    source=$1
    folder=$(dirname "$1")
    [ -d "$folder" ] && source=$(cd "$folder" && pwd)/$(basename "$1")
fi
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc 2>/dev/null || echo 2)"
export WINEPREFIX="$root/build/windows/wineprefix"
out="$root/build/play"
mkdir -p "$out"
name=$(basename "${source%.*}")
build/windows/wine-run --init 2>/dev/null || true
"$root/tools/vexal-pack.sh" build "$source" -o "$out/$name.exe"
cd "$out"
echo "Opening $out/$name.exe (answers are saved next to it as $name.txt)"
exec "$root/build/windows/wine-run" "$out/$name.exe"
