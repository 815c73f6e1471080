#!/bin/bash
# SIGINT on the real game in an Xvfb window, on the title and on the board:
# it must end like a closed window, with 0 and the kit ended in order.
# (SIGTERM is checked by e2e_window.sh.)
# Usage: signals.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 PATH/TO/velmora REPO_ROOT" >&2
    exit 2
fi
velmora=$(realpath "$1")
root=$(realpath "$2")
class=D123987X

for tool in Xvfb xdotool xdpyinfo; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (Debian: xvfb xdotool x11-utils)"; exit 1; }
done

work=$(mktemp -d /tmp/velmora-signals-XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$dir/Log.txt" ] && { echo "--- Log.txt"; tr -d '\r' <"$dir/Log.txt" | tail -n 20; }
    exit 1
}

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
if [ -z "${LSAN_OPTIONS:-}" ]; then
    echo "leak:libdbus-1.so" >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp"
fi

for n in $(seq 121 139); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xdpyinfo -display ":$n" >/dev/null 2>&1 && break
        sleep 0.1
    done
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "FAIL: no Xvfb display could be started (tried :121 to :139)"; exit 1; }

# run NAME KEYS...: starts a fresh game, presses KEYS in its window, sends
# SIGINT and checks how it ended.
run() {
    local name=$1
    shift
    dir="$work/$name"
    mkdir "$dir"
    ln -s "$root/sozai" "$dir/sozai"
    (cd "$dir" && exec "$velmora" >stderr.txt 2>&1) &
    game_pid=$!
    local window
    window=$(timeout 10 xdotool search --sync --class "$class" | head -n 1)
    [ -n "$window" ] || fail "$name: no window appeared within 10 s"
    for key in "$@"; do
        xdotool windowfocus --sync "$window" 2>/dev/null
        xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.2
    done
    sleep 0.3
    kill -INT "$game_pid"
    local tenths=50
    while kill -0 "$game_pid" 2>/dev/null; do
        tenths=$((tenths - 1))
        [ $tenths -gt 0 ] || fail "$name: SIGINT did not end the game within 5 s"
        sleep 0.1
    done
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    [ "$status" -eq 0 ] || fail "$name: after SIGINT the game exited with $status"
    tr -d '\r' <"$dir/Log.txt" | tail -n 1 | grep -q "kit ended$" ||
        fail "$name: the log does not end with the kit ended in order"
    echo "ok: SIGINT $name: exits 0, the kit ends in order"
}

run "on the title"
run "on the board" Return
echo "signals: all passed"
