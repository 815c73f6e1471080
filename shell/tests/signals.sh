#!/bin/bash
# SIGINT on the real game in an Xvfb window, on the title and on the board:
# it must end like a closed window, with 0 and the kit ended in order; one
# the parent ignores changes nothing.
# (SIGTERM is checked by e2e_window.sh.)
# Usage: signals.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")

need_tools "xvfb xdotool x11-utils" Xvfb xdotool xdpyinfo
make_work velmora-signals

fail() {
    echo "FAIL: $*"
    [ -f "$dir/Log.txt" ] && { echo "--- Log.txt"; tr -d '\r' <"$dir/Log.txt" | tail -n 20; }
    exit 1
}

private_game_surroundings
start_display 121 139 || { echo "FAIL: no Xvfb display could be started"; exit 1; }

# run NAME KEYS...: starts a fresh game, presses KEYS in its window, sends
# SIGINT and checks how it ended.
run() {
    local name=$1
    shift
    dir=$(game_dir "$name" "$root")
    # A background job of a script may be handed SIGINT ignored (bash 5.3),
    # which the game keeps: this one is started as a terminal starts it.
    (cd "$dir" && exec env --default-signal=INT "$velmora" >stderr.txt 2>&1) &
    local game_pid=$!
    track_pid "$game_pid"
    local window
    window=$(window_by_class "$velmora_class" 10)
    [ -n "$window" ] || fail "$name: no window appeared within 10 s"
    for key in "$@"; do
        focus "$window" 2>/dev/null
        hold_key "$key" 0.1; sleep 0.2
    done
    sleep 0.3
    kill -INT "$game_pid"
    wait_end "$game_pid" 5 || fail "$name: SIGINT did not end the game within 5 s"
    [ "$end_status" -eq 0 ] || fail "$name: after SIGINT the game exited with $end_status"
    tr -d '\r' <"$dir/Log.txt" | tail -n 1 | grep -q "kit ended$" ||
        fail "$name: the log does not end with the kit ended in order"
    echo "ok: SIGINT $name: exits 0, the kit ends in order"
}

run "on the title"
run "on the board" Return

# A signal the parent ignores stays ignored: nohup's SIGHUP, an ignored
# SIGINT. The game runs on; SIGTERM still ends it in order.
ignored() {
    local name=$1 signal=$2
    shift 2
    dir=$(game_dir "$name" "$root")
    (cd "$dir" && exec "$@" "$velmora" >stderr.txt 2>&1) &
    local game_pid=$!
    track_pid "$game_pid"
    [ -n "$(window_by_class "$velmora_class" 10)" ] || fail "$name: no window appeared within 10 s"
    kill "-$signal" "$game_pid"
    sleep 1
    kill -0 "$game_pid" 2>/dev/null || fail "$name: SIG$signal ended the game"
    kill -TERM "$game_pid"
    wait_end "$game_pid" 5 || fail "$name: SIGTERM did not end the game within 5 s"
    [ "$end_status" -eq 0 ] || fail "$name: after SIGTERM the game exited with $end_status"
    echo "ok: $name: SIG$signal ignored as the parent set, SIGTERM ends it"
}

ignored "under nohup" HUP nohup
ignored "with SIGINT ignored" INT env --ignore-signal=INT
echo "signals: all passed"
