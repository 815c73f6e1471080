#!/bin/bash
# The installed launcher starts the real game under Xvfb in the user's
# state folder, a second launch ends at once, and after the prefix is moved
# the launcher still finds everything and re-points the link.
# Usage: launcher_window_test.sh BUILD_DIR BINDIR LIBEXECDIR DATADIR  (exit 0 = pass)
set -u
build=$1 bindir=$2 datadir=$4
. "$(dirname "$0")/../../scripts/lib/real_window.sh"

need_tools "xvfb xdotool" Xvfb xdotool
make_work velmora-window

state_home="$work/state home"
fail() {
    echo "FAIL: $*"
    show_logs "$state_home/velmora/Log.txt" "$work/stderr.txt"
    exit 1
}

prefix="$work/pre fix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
class=$(sed -n 's/^StartupWMClass=//p' "$prefix/$datadir/applications/io.github.velmora.velmora.desktop")
[ -n "$class" ] || fail "the installed desktop entry names no StartupWMClass"

start_display || fail "Xvfb did not start"

# Private runtime and state folders, and a home nothing else uses.
private_game_surroundings
export XDG_STATE_HOME=$state_home
export HOME="$work/home"

# One launch from prefix $1 up to Esc, with a second launch while it runs.
play_once() {
    local prefix=$1 label=$2
    local state="$state_home/velmora"
    rm -f "$state/Log.txt"
    "$prefix/$bindir/velmora" >"$work/stderr.txt" 2>&1 &
    local game=$!
    track_pid "$game"
    local window
    window=$(window_by_class "$class" 10)
    [ -n "$window" ] || fail "$label: no window of class $class within 10 s"

    "$prefix/$bindir/velmora" >/dev/null 2>&1 &
    local second=$!
    track_pid "$second"
    wait_end "$second" 5 || fail "$label: a second launch did not end within 5 s"
    [ "$end_status" -eq 0 ] || fail "$label: a second launch exited with $end_status"
    kill -0 "$game" 2>/dev/null || fail "$label: the first copy ended when the second started"

    focus "$window" || fail "$label: the window cannot be focused"
    hold_key Escape 0.1
    wait_end "$game" 5 || fail "$label: Esc did not end the game within 5 s"
    [ "$end_status" -eq 0 ] || fail "$label: the game exited with $end_status: $(cat "$work/stderr.txt")"

    [ -s "$state/Log.txt" ] || fail "$label: no Log.txt in the state folder"
    grep -q 'Beat Rush.wav: loaded' "$state/Log.txt" || fail "$label: the tune was not loaded"
    ! grep -q 'not loaded' "$state/Log.txt" || fail "$label: an asset was not loaded"
    local assets
    assets=$(cd "$prefix/$datadir/velmora/sozai" && pwd -P)
    [ "$(readlink -f "$state/sozai")" = "$assets" ] ||
        fail "$label: sozai leads to '$(readlink -f "$state/sozai")', not $assets"
    pass "$label: window of class $class, a second launch ends with 0, Esc ends with 0, Log.txt and sozai in the state folder"
}

play_once "$prefix" "installed"
moved="$work/moved prefix"
mv "$prefix" "$moved"
play_once "$moved" "moved prefix"
echo "launcher_window: all passed"
