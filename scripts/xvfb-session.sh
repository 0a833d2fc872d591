#!/usr/bin/env bash
# xvfb-session.sh COMMAND...: runs COMMAND with one private Xvfb display exported
# for its whole duration, then waits for the Wine server to end before the
# display goes away (a wineserver outliving its display breaks the next run).
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$fifo" || display=""
rm -f "$fifo"
[ -n "$display" ] || { echo "xvfb-session: Xvfb did not start" >&2; kill "$xvfb" 2>/dev/null; exit 2; }
export DISPLAY=":$display"
"$@"
status=$?
if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
