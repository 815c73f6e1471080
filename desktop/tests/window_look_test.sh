#!/bin/bash
# What the real window tells window managers under Xvfb, read with xprop:
# its icon is the generator's 64 x 64 picture, pixel for pixel, and its
# Motif hints allow moving, minimising and closing and no maximising or
# resizing; it names its desktop entry and, started as a launcher starts it,
# the launch it answers.
# Usage: window_look_test.sh PATH/TO/velmora SOURCE_DIR   (exit 0 = pass)
set -u
game=$1 source=$2
icon="$source/desktop/icons/velmora-64.png"
. "$source/scripts/lib/real_window.sh"

need_tools "xvfb xdotool x11-utils imagemagick" Xvfb xdotool xprop /usr/bin/convert
make_work velmora-look
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

start_display || { echo "FAIL: Xvfb did not start"; exit 1; }
private_game_surroundings

run=$(game_dir run "$source")
startup_id="velmora-window-look-$$_TIME12345"
(cd "$run" && DESKTOP_STARTUP_ID=$startup_id exec "$game" >"$work/stderr.txt" 2>&1) &
game_pid=$!
track_pid "$game_pid"
window=$(window_by_class "$velmora_class" 10)
[ -n "$window" ] || { cat "$work/stderr.txt"; echo "FAIL: no window of class $velmora_class within 10 s"; exit 1; }

# --- Motif hints: flags (functions and decorations given), functions
# (move 0x4, minimise 0x8, close 0x20), decorations (border 0x2, title 0x8,
# menu 0x10, minimise 0x20), input mode, status.
hints=$(xprop -id "$window" -notype _MOTIF_WM_HINTS)
[ "$hints" = "_MOTIF_WM_HINTS = 0x3, 0x2c, 0x3a, 0x0, 0x0" ] ||
    fail "the Motif hints are '$hints', not move, minimise and close with border, title, menu and minimise"

# --- Names: the class the single-copy rule goes by, the entry KWin and
# GNOME Shell look for, the launch a window manager ends the feedback of.
while read -r property expected; do
    got=$(xprop -id "$window" -notype "$property")
    # The class alone: sdl2-compat names the instance after the program.
    [ "$property" = WM_CLASS ] && got="WM_CLASS = ${got##*, }"
    [ "$got" = "$property = $expected" ] || fail "$property is '$got', not $expected"
done <<EOF
WM_CLASS "$velmora_class"
_KDE_NET_WM_DESKTOP_FILE "io.github.velmora.velmora"
_GTK_APPLICATION_ID "io.github.velmora.velmora"
_NET_STARTUP_ID "$startup_id"
EOF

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

focus "$window"
hold_key Escape 0.1
if ! wait_end "$game_pid" 5; then
    fail "Esc did not end the game within 5 s"
else
    [ "$end_status" -eq 0 ] || fail "the game exited with $end_status: $(tail -n 20 "$work/stderr.txt")"
fi
[ "$failures" -eq 0 ] && echo "window_look: the class, entry and startup id named, the icon is the generator's 64x64 picture, the Motif hints forbid maximising and resizing"
[ "$failures" -eq 0 ]
