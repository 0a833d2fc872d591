#!/usr/bin/env bash
# Installs what is missing, builds Vexal Studio and opens it (under Wine on
# Linux), with a quiz source or a quiz executable when one is given.
#   scripts/studio.sh [FILE]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc 2>/dev/null || echo 2)" --target vexal-studio
export WINEPREFIX="$root/build/windows/wineprefix"
build/windows/wine-run --init 2>/dev/null || true
# The file as Windows names it: Wine shows the Unix root as drive Z:.
file=()
if [ $# -gt 0 ]; then
    unix="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    file=("Z:${unix//\//\\}")
fi
exec "$root/build/windows/wine-run" "$root/build/windows/tools/vexal-studio.exe" "${file[@]}"
