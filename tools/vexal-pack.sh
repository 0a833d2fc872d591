#!/usr/bin/env bash
# vexal-pack on Linux: runs the Windows build's vexal-pack.exe under Wine with
# the build tree's prefix, from any folder, with ordinary Unix paths.
#   tools/vexal-pack.sh build SOURCE [-o QUIZ.exe]
#   tools/vexal-pack.sh check SOURCE
#   tools/vexal-pack.sh extract QUIZ.exe [-o FOLDER] [--force]
# VEXAL_BUILD_DIR names another Windows build tree (default: build/windows).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXAL_BUILD_DIR:-$root/build/windows}
exe=$build/tools/vexal-pack.exe
if [ ! -f "$exe" ]; then
    echo "vexal-pack: $exe is not built; in $root run:" >&2
    echo "  cmake --preset windows && cmake --build --preset windows" >&2
    exit 2
fi
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64; [ -x "$wine" ] || wine=$(command -v wine)
# Wine shows the Unix root as drive Z:, and runs the program in the current
# folder, so relative paths need nothing; absolute ones get the drive.
args=()
for a in "$@"; do
    case $a in
        /*) args+=("Z:${a//\//\\}") ;;
        *) args+=("$a") ;;
    esac
done
exec "$wine" "$exe" "${args[@]}"
