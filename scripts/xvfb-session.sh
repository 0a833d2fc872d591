#!/usr/bin/env bash
# xvfb-session.sh COMMAND...: runs COMMAND with one private Xvfb display exported
# for its whole duration, then waits for the Wine server to end before the
# display goes away (a wineserver outliving its display breaks the next run).
set -u
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "xvfb-session: no free display" >&2; exit 2; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
"$@"
status=$?
for server in $(command -v wineserver /usr/lib/wine/wineserver64 2>/dev/null); do
    [ -n "${WINEPREFIX:-}" ] && WINEPREFIX=$WINEPREFIX "$server" -w 2>/dev/null
done
kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
exit $status
