#!/bin/bash
# start_display called again after its last server ended, as the window
# tests do between cases: each call must name the server it started, not
# the one before it, nor an empty display.
# Usage: xvfb_display_test.sh   (exit 0 = pass, 77 = no Xvfb)
set -u
. "$(dirname "$0")/../lib/real_window.sh"
command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null ||
    { echo "SKIP: Xvfb or xdpyinfo is missing"; exit 77; }
make_work velmora-xvfb-display
for try in $(seq 20); do
    start_display || fail "try $try: no Xvfb would start"
    [ "$DISPLAY" != ":" ] || fail "try $try: start_display named no display"
    # The server just started holds the display's listening socket.
    socket=$(awk -v path="@/tmp/.X11-unix/X${DISPLAY#:}" '$8 == path {print $7; exit}' /proc/net/unix)
    held=no
    for fd in "/proc/$xvfb_pid/fd/"*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "socket:[${socket:-none}]" ] && held=yes
    done
    [ "$held" = yes ] || fail "try $try: $DISPLAY is not the server just started (pid $xvfb_pid)"
    xdpyinfo >/dev/null 2>&1 || fail "try $try: $DISPLAY does not answer"
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
done
pass "20 servers one after another, each named as it started"
