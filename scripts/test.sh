#!/usr/bin/env bash
# Builds everything and runs every test: the portable logic natively (unit
# tests, bounded fuzzing, benchmark smoke runs) and the Windows programs under
# Wine on a private Xvfb display. Installs missing Debian packages first.
set -u
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1
jobs=$(nproc 2>/dev/null || echo 2)

set -e
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
set +e

ctest --preset native -j "$jobs" "$@"
native=$?
export WINEPREFIX="$PWD/build/windows/wineprefix"
scripts/xvfb-session.sh ctest --preset windows -j "$jobs" "$@"
windows=$?

if [ $native -ne 0 ] || [ $windows -ne 0 ]; then
    echo "FAILED: native tests exit $native, Windows tests exit $windows"
    exit 1
fi
