#!/bin/bash
# The installed launcher starts the real game under Xvfb in the user's
# state folder, a second launch ends at once, and after the prefix is moved
# the launcher still finds everything and re-points the link.
# Usage: launcher_window_test.sh BUILD_DIR BINDIR LIBEXECDIR DATADIR  (exit 0 = pass)
set -u
build=$1 bindir=$2 datadir=$4

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (Debian: xvfb xdotool)"; exit 1; }
done

# No space here: sanitizer options cannot quote the suppressions path.
work=$(mktemp -d /tmp/velmora-window-XXXXXX)
xvfb_pid=""
game_pids=()
cleanup() {
    for pid in "${game_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

state_home="$work/state home"
fail() {
    echo "FAIL: $*"
    for log in "$state_home/velmora/Log.txt" "$work/stderr.txt"; do
        [ -s "$log" ] && { echo "--- ${log##*/}"; tail -n 20 "$log" | tr -d '\r'; }
    done
    exit 1
}
pass() { echo "ok: $*"; }

prefix="$work/pre fix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
class=$(sed -n 's/^StartupWMClass=//p' "$prefix/$datadir/applications/velmora.desktop")
[ -n "$class" ] || fail "the installed desktop entry names no StartupWMClass"

# Xvfb picks a free display itself and says which once it is ready.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"

# Private runtime and state folders, and a home nothing else uses.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_STATE_HOME=$state_home
export HOME="$work/home"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# Under the sanitizer build: libdbus, which SDL uses, keeps one buffer for good.
if [ -z "${LSAN_OPTIONS:-}" ]; then
    echo "leak:libdbus-1.so" >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp"
fi

# Waits up to $2 seconds for pid $1 to end; its status goes to $status.
wait_end() {
    local pid=$1 tenths=$(($2 * 10))
    while kill -0 "$pid" 2>/dev/null; do
        tenths=$((tenths - 1))
        [ $tenths -le 0 ] && return 1
        sleep 0.1
    done
    wait "$pid"
    status=$?
}

# One launch from prefix $1 up to Esc, with a second launch while it runs.
play_once() {
    local prefix=$1 label=$2
    local state="$state_home/velmora"
    rm -f "$state/Log.txt"
    "$prefix/$bindir/velmora" >"$work/stderr.txt" 2>&1 &
    local game=$!
    game_pids+=("$game")
    local window
    window=$(timeout 10 xdotool search --sync --class "$class" | head -n 1)
    [ -n "$window" ] || fail "$label: no window of class $class within 10 s"

    "$prefix/$bindir/velmora" >/dev/null 2>&1 &
    local second=$!
    game_pids+=("$second")
    wait_end "$second" 5 || fail "$label: a second launch did not end within 5 s"
    [ "$status" -eq 0 ] || fail "$label: a second launch exited with $status"
    kill -0 "$game" 2>/dev/null || fail "$label: the first copy ended when the second started"

    xdotool windowfocus --sync "$window" || fail "$label: the window cannot be focused"
    xdotool keydown Escape
    sleep 0.1
    xdotool keyup Escape
    wait_end "$game" 5 || fail "$label: Esc did not end the game within 5 s"
    [ "$status" -eq 0 ] || fail "$label: the game exited with $status: $(cat "$work/stderr.txt")"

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
