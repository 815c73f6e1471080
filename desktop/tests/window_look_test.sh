#!/bin/bash
# What the real window tells window managers under Xvfb, read with xprop:
# its icon is the generator's 64 x 64 picture, pixel for pixel, and its
# Motif hints allow moving, minimising and closing and no maximising or
# resizing.
# Usage: window_look_test.sh PATH/TO/velmora SOURCE_DIR   (exit 0 = pass)
set -u
game=$1 source=$2
class=D123987X
icon="$source/desktop/icons/velmora-64.png"

for tool in Xvfb xdotool xprop /usr/bin/convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (Debian: xvfb xdotool x11-utils imagemagick)"; exit 1; }
done

work=$(mktemp -d /tmp/velmora-look-XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
if [ -z "${LSAN_OPTIONS:-}" ]; then
    echo "leak:libdbus-1.so" >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp"
fi

mkdir "$work/run"
ln -s "$source/sozai" "$work/run/sozai"
(cd "$work/run" && exec "$game" >"$work/stderr.txt" 2>&1) &
game_pid=$!
window=$(timeout 10 xdotool search --sync --class "$class" | head -n 1)
[ -n "$window" ] || { cat "$work/stderr.txt"; echo "FAIL: no window of class $class within 10 s"; exit 1; }

# --- Motif hints: flags (functions and decorations given), functions
# (move 0x4, minimise 0x8, close 0x20), decorations (border 0x2, title 0x8,
# menu 0x10, minimise 0x20), input mode, status.
hints=$(xprop -id "$window" -notype _MOTIF_WM_HINTS)
[ "$hints" = "_MOTIF_WM_HINTS = 0x3, 0x2c, 0x3a, 0x0, 0x0" ] ||
    fail "the Motif hints are '$hints', not move, minimise and close with border, title, menu and minimise"

# --- The icon: width, height, then one 0xAARRGGBB number a pixel.
xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
    sed 's/^_NET_WM_ICON=//' | tr -d ' ' | tr ',' '\n' >"$work/icon.x11"
{
    echo 64
    echo 64
    /usr/bin/convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk 'NF == 4 {printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}'
} >"$work/icon.png.txt"
read -r width height < <(head -n 2 "$work/icon.x11" | tr '\n' ' ')
[ "${width:-}x${height:-}" = 64x64 ] || fail "the window's icon is ${width:-none}x${height:-none}, not 64x64"
[ "$(wc -l <"$work/icon.png.txt")" -eq $((2 + 64 * 64)) ] || fail "the generator's icon cannot be read"
if ! cmp -s "$work/icon.x11" "$work/icon.png.txt"; then
    differing=$(paste -d' ' "$work/icon.x11" "$work/icon.png.txt" | awk '$1 != $2' | wc -l)
    fail "the window's icon differs from $icon in $differing values"
fi

xdotool windowfocus --sync "$window"
xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
    fail "Esc did not end the game within 5 s"
else
    wait "$game_pid"
    status=$?
    game_pid=""
    [ "$status" -eq 0 ] || fail "the game exited with $status: $(tail -n 20 "$work/stderr.txt")"
fi
[ "$failures" -eq 0 ] && echo "window_look: the icon is the generator's 64x64 picture, the Motif hints forbid maximising and resizing"
[ "$failures" -eq 0 ]
