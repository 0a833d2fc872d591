#!/usr/bin/env bash
# The web player's browser tests: installs the pinned npm packages when the lock
# file changed, builds each sample quiz as a web folder, one HTML file and a
# SCORM package with the Windows build's vexal-pack (under Wine), then runs the
# tests with node's own runner in Debian's chromium.
#   web/tests/run.sh [BUILD_DIR] [node --test arguments…]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/windows}
[ $# -gt 0 ] && shift

command -v node >/dev/null || { echo "web tests: node is not installed" >&2; exit 1; }
browser=$(command -v chromium || true)
[ -n "$browser" ] || { echo "web tests: chromium is not installed (scripts/deps.sh installs it)" >&2; exit 1; }

# npm ci only when the lock file differs from the one last installed.
stamp=$here/node_modules/.vexal-lock
if ! cmp -s "$here/package-lock.json" "$stamp" 2>/dev/null; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$here/package-lock.json" "$stamp"
fi

out=$build/web-tests
rm -rf "$out"
mkdir -p "$out"
pack() {  # pack SAMPLE: the three forms of examples/SAMPLE
    local s=$1 log=$out/$1.log
    mkdir -p "$out/$s"
    {
        VEXAL_BUILD_DIR=$build "$root/tools/vexal-pack.sh" build "$root/examples/$s/$s.quiz" --web "$out/$s/web" &&
        VEXAL_BUILD_DIR=$build "$root/tools/vexal-pack.sh" build "$root/examples/$s/$s.quiz" --web-single "$out/$s/single.html" &&
        VEXAL_BUILD_DIR=$build "$root/tools/vexal-pack.sh" build "$root/examples/$s/$s.quiz" --scorm "$out/$s/scorm.zip" &&
        mkdir -p "$out/$s/scorm" && (cd "$out/$s/scorm" && python3 -m zipfile -e ../scorm.zip .)
    } >"$log" 2>&1 || { echo "web tests: building the sample $s failed:" >&2; cat "$log" >&2; return 1; }
}
pids=()
for s in capitales drapeaux formes mots; do pack "$s" & pids+=($!); done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ $failed -eq 0 ] || exit 1

export VEXAL_WEB_BUNDLES=$out VEXAL_CHROMIUM=$browser VEXAL_ROOT=$root
cd "$here"
exec node --test --test-concurrency=7 --test-timeout=90000 "$@" ./*.test.js
