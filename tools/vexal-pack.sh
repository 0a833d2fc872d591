#!/usr/bin/env bash
# vexal-pack on Linux: runs the Windows build's vexal-pack.exe under Wine, from
# any folder, with ordinary Unix paths, and prints them back as they were written.
#   tools/vexal-pack.sh build SOURCE [-o QUIZ.exe] [--keep-pictures] [--web FOLDER] [--web-single FILE.html] [--scorm FILE.zip]
#   tools/vexal-pack.sh check SOURCE
#   tools/vexal-pack.sh extract QUIZ.exe [-o FOLDER] [--force]
#   tools/vexal-pack.sh import TABLE [-o QUIZ.quiz] [--kind KIND] [--force]
# VEXAL_BUILD_DIR names another Windows build tree (default: build/windows).
# WINEPREFIX, when set, is the Wine prefix to use (default: the build tree's).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXAL_BUILD_DIR:-$root/build/windows}
exe=$build/tools/vexal-pack.exe
if [ ! -f "$exe" ]; then
    echo "vexal-pack: $exe is not built; in $root run:" >&2
    echo "  cmake --preset windows && cmake --build --preset windows" >&2
    exit 2
fi
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine gives the program a console of its own; this says it is a Unix command
# line all the same: it prints rather than showing a message box, and joins
# the names it makes with "/".
export VEXAL_PACK_UNIX=1
wine=/usr/lib/wine/wine64; [ -x "$wine" ] || wine=$(command -v wine)

# The first run makes the prefix, and Wine reports every step of that; its
# report goes to a log that is shown only when it fails.
# (Wine writes system.reg only when its server ends, some seconds later; the
# Windows folder is there as soon as wineboot is done.)
if [ ! -f "$WINEPREFIX/system.reg" ] && [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
    echo "vexal-pack: preparing Wine in $WINEPREFIX (the first time only, some seconds)" >&2
    log=$(mktemp)
    if ! "$wine" wineboot -i >"$log" 2>&1 || [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
        echo "vexal-pack: Wine could not prepare $WINEPREFIX:" >&2
        cat "$log" >&2
        rm -f "$log"
        exit 2
    fi
    rm -f "$log"
fi
# Codes are measured against the player's header in the system's dialog font:
# Wine's own, as on Windows, rather than a wider Linux face.
"$root/scripts/wine-fonts.sh" "$WINEPREFIX"

# Wine takes "/home/x/a.quiz" on the current drive, which is Z: (the Unix root)
# unless the current folder lies inside another drive of the prefix, such as
# its drive_c. There the absolute paths are given with Z: in front.
here=$(pwd -P)
rooted=yes
for drive in "$WINEPREFIX"/dosdevices/?:; do
    [ -e "$drive" ] || continue
    target=$(readlink -f "$drive") || continue
    if [ "$target" != / ] && { [ "$here" = "$target" ] || [ "${here#"$target"/}" != "$here" ]; }; then rooted=no; fi
done
args=()
for a in "$@"; do
    case $rooted:$a in
        no:/*) args+=("Z:${a//\//\\}") ;;
        *) args+=("$a") ;;
    esac
done
exec "$wine" "$exe" "${args[@]}"
