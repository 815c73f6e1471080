#!/bin/bash
# The hold in a real window under Xvfb with a window manager (openbox): on
# the idle title the game's thread sleeps; Down answers at once, another
# window over it and away again leaves the right picture, minimising and
# restoring go on where it was, and Esc, the close box and SIGTERM end it
# with 0.
# Usage: hold_window.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")

need_tools "xvfb xdotool x11-utils imagemagick openbox wmctrl x11-apps" \
    Xvfb xdotool xdpyinfo /usr/bin/import "$convert" openbox wmctrl xlogo
make_work velmora-hold
private_game_surroundings
# VELMORA_DISPLAYS="FIRST LAST" for another range.
start_display_or_fail 140 159
openbox >"$work/openbox.log" 2>&1 &
track_pid $!
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

# start NAME: a fresh game in its own folder, its window focused and the
# title's cursor shown; sets dir, game_pid and window.
start() {
    start_game_window "$1"
    wmctrl -ia "$window"
    await_white 300 || fail "$1: no cursor at the start row; see $shot"
}

# White pixels in the 16x16 box at (200, $2) of screenshot $1.
cursor_pixels() {
    "$convert" "$1" -crop "16x16+200+$2" +repage -depth 8 txt:- | grep -ciE '#FFFFFF( |$)'
}

# await_white ROW: screenshots until the cursor shows at ROW, for up to 3 s.
await_white() {
    local _
    for _ in $(seq 30); do
        screenshot && [ "$(cursor_pixels "$shot" "$1")" -ge 8 ] && return 0
        sleep 0.1
    done
    return 1
}

# Context switches of the game's main thread so far.
main_switches() {
    awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$game_pid/task/$game_pid/status"
}

# quiet SECONDS: 0 once the main thread has woken at most twice in SECONDS;
# a busy machine may take a while to settle what the last event started, so
# it tries four times. A game that runs its passes wakes 60 times a second.
quiet() {
    local before _
    for _ in 1 2 3 4; do
        before=$(main_switches)
        sleep "$1"
        woken=$(($(main_switches) - before))
        [ "$woken" -le 2 ] && return 0
    done
    return 1
}

same_picture() {
    [ "$("$convert" "$1" "$2" -metric AE -compare -format '%[distortion]' info: 2>/dev/null)" = 0 ]
}

# --- Held on the idle title; Down moves the cursor.
start title
sleep 0.5
quiet 2 || fail "on the idle title the main thread woke $woken times in 2 s"
pass "on the idle title the main thread sleeps ($woken wake-ups in 2 s)"
xdotool keydown Down
await_white 400 || fail "Down from the hold did not move the cursor; see $shot"
xdotool keyup Down
sleep 0.3
screenshot
exit_row=$shot
[ "$(cursor_pixels "$exit_row" 300)" -lt 8 ] || fail "the start row still shows the cursor; see $exit_row"
pass "Down from the hold moves the cursor"

# --- Another window over it and away again while held. The window manager
# gives the new window the focus; the game's window gets it back under it,
# so that the uncovering reaches a held game, not an inactive one.
quiet 1 || fail "after Down the main thread did not settle ($woken wake-ups in 1 s)"
read -r x y < <(xdotool getwindowgeometry "$window" | awk -F'[ ,]+' '/Position/ { print $3, $4 }')
xlogo -geometry "400x300+$((x + 100))+$((y + 150))" 2>/dev/null &
cover=$!
track_pid "$cover"
[ -n "$(window_by_name '^xlogo$' 5)" ] || fail "the covering window did not appear"
sleep 0.3
focus "$window"
quiet 1 || fail "covered and focused, the main thread did not settle ($woken wake-ups in 1 s)"
screenshot
same_picture "$shot" "$exit_row" && fail "the other window does not cover the game's; see $shot"
kill "$cover"
wait_end "$cover" 5 || true
sleep 0.5
screenshot
same_picture "$shot" "$exit_row" || fail "uncovered, the window does not show its picture again; see $shot"
pass "covered and uncovered while held, the window shows the right picture"
quiet 1 || fail "uncovered, the main thread did not settle ($woken wake-ups in 1 s)"
pass "and goes back to sleep ($woken wake-ups in 1 s)"

# --- Minimised from the hold and restored: the game goes on where it was.
xdotool windowminimize --sync "$window" || fail "the window cannot be minimised"
sleep 0.5
wmctrl -ia "$window"
await_white 400 || fail "restored, the window does not show the exit row's cursor; see $shot"
xdotool keydown Up
await_white 300 || fail "after restoring, Up did not move the cursor back; see $shot"
xdotool keyup Up
pass "minimised from the hold and restored, the game goes on"

# --- Esc, the close box and SIGTERM from the hold end the game with 0.
# ended HOW: waits for the game to end, with 0 and the kit ended in order.
ended() {
    wait_end "$game_pid" 5 || fail "$1 from the hold did not end the game within 5 s"
    [ "$end_status" -eq 0 ] || fail "after $1 from the hold the game exited with $end_status"
    tr -d '\r' <"$dir/Log.txt" | tail -n 1 | grep -q "kit ended$" ||
        fail "after $1 from the hold the kit did not end in order"
    pass "$1 from the hold ends the game with 0"
}
quiet 1 || fail "the main thread did not settle ($woken wake-ups in 1 s)"
xdotool keydown Escape
ended Esc
xdotool keyup Escape

start close
quiet 1 || fail "close: the main thread did not settle ($woken wake-ups in 1 s)"
wmctrl -ic "$window"
ended "the close box"

start term
quiet 1 || fail "term: the main thread did not settle ($woken wake-ups in 1 s)"
kill -TERM "$game_pid"
ended SIGTERM

echo "hold_window: all passed"
