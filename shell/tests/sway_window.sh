#!/bin/bash
# The game on sway at 200 %, started as a player's terminal starts it: the
# window named by the desktop entry's id, floating and sharp, the picture
# velmora-replay's frame enlarged twice pixel for pixel; tiled and floated
# again it is back at its size; moved to an output at 150 % it is laid out
# again there, sharp, and back; Down moves the cursor and Esc ends with 0.
# Usage: sway_window.sh PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT PATH/TO/refused_setuid.so
# (exit 0 = pass, 77 = skipped: no sway, grim or wtype)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT PATH/TO/refused_setuid.so" "$@"
velmora=$(realpath "$1")
replay=$(realpath "$2")
root=$(realpath "$3")
refused_setuid=$(realpath "$4")
here=$(realpath "$(dirname "$0")")
python=/usr/bin/python3
app_id=io.github.velmora.velmora

for tool in sway swaymsg grim wtype; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (Debian: sway, grim, wtype); the game on sway is not tested"
        exit 77
    fi
done
if ! "$python" -c 'import numpy' 2>/dev/null; then
    echo "SKIP: python3-numpy is missing; screenshots cannot be searched"
    exit 77
fi
need_tools "imagemagick" "$convert"
make_work velmora-sway
private_game_surroundings
unset DISPLAY
export HOME="$work/home"
mkdir "$HOME"

# Two outputs of 3840 x 2160 pixels, at 200 % and beside it at 150 %; no
# Xwayland: the game goes native.
cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 3840x2160 position 0,0 scale 2
output HEADLESS-2 resolution 3840x2160 position 1920,0 scale 1.5
xwayland disable
CONF
WLR_HEADLESS_OUTPUTS=2 LD_PRELOAD=$refused_setuid WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
stop_sway() {
    kill "$sway_pid" 2>/dev/null
    wait "$sway_pid" 2>/dev/null
}
on_cleanup stop_sway
for _ in $(seq 50); do
    socket=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
    [ -n "$socket" ] && [ -n "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock")" ] && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "${socket:-}" ]; then
    tail -n 5 "$work/sway.log"
    echo "SKIP: sway did not start here; the game on sway is not tested"
    exit 77
fi
lock=$(compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" | head -n 1)
lock=${lock##*/}
export SWAYSOCK=$socket WAYLAND_DISPLAY=${lock%.lock}
# Without a keyboard on the seat no window gets the focus: a held Shift
# keeps wtype's there (for 25 minutes, ended with the test).
wtype -k Shift_L -s 1500000 &
track_pid $!
# A new window opens on the focused output, which sway 1.11 makes the
# last one it found.
swaymsg focus output HEADLESS-1 >/dev/null || fail "sway did not focus HEADLESS-1"

# the_window: the game's window as sway sees it, "APP_ID FLOATING W H X Y",
# its size and where its inside starts on the output, in points.
the_window() {
    swaymsg -t get_tree | "$python" -c '
import json, sys
def walk(node, floating):
    if node.get("pid") and node.get("app_id") is not None or node.get("window_properties"):
        rect = node["window_rect"]
        print(node.get("app_id") or "-", floating, rect["width"], rect["height"],
              node["rect"]["x"] + rect["x"], node["rect"]["y"] + rect["y"])
    for child in node.get("nodes", []):
        walk(child, False)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)' | head -n 1
}

# The output looked at: its name, where it starts in points, its scale.
output=HEADLESS-1 output_x=0 output_scale=2

# await_window FLOATING WIDTH HEIGHT: up to 5 s for the window to be so;
# in $window, and where its inside starts on $output in pixels in $at.
await_window() {
    local _ x y
    for _ in $(seq 50); do
        window=$(the_window)
        read -r _ _ _ _ x y <<<"$window"
        at=$("$python" -c "print(int(($x - $output_x) * $output_scale + 0.5), int($y * $output_scale + 0.5))")
        [ "${window% * *}" = "$app_id $1 $2 $3" ] && return 0
        sleep 0.1
    done
    return 1
}

# await_picture NAME: up to 5 s of screenshots until $expect stands pixel
# for pixel at the window's inside, $at, filling it; then $found is
# "X Y DIFFERING BLACK-EDGE".
await_picture() {
    local _
    for _ in $(seq 25); do
        grim -o "$output" -t ppm "$work/shot.ppm" 2>/dev/null || fail "$1: grim took no screenshot"
        "$convert" "$work/shot.ppm" -depth 8 "rgb:$work/shot.rgb"
        found=$("$python" "$here/find_picture.py" "$work/shot.rgb" 3840 2160 "$expect" 1280 960) &&
            [ "$(echo "$found" | cut -d' ' -f1-3)" = "$at 0" ] && return 0
        sleep 0.2
    done
    "$convert" "$work/shot.ppm" "$work/$1-last.png"
    fail "$1: no screenshot holds the replay's frame enlarged 2 times at $at (last: $found, $work/$1-last.png)"
}

expected() {
    expect="$work/expect-${1##*/}.rgb"
    "$convert" "$1" -sample 200% -depth 8 "rgb:$expect"
}

replay_dir=$(game_dir replay "$root")
printf '1 save\n3 Down\n5 save\n' >"$replay_dir/keys.txt"
(cd "$replay_dir" && "$replay" keys.txt .) >"$replay_dir/out.txt" 2>&1 ||
    { cat "$replay_dir/out.txt"; fail "velmora-replay failed"; }

dir=$(game_dir game "$root")
(cd "$dir" && exec env "$no_leak_check" "$velmora" >stderr.txt 2>&1) &
game_pid=$!
track_pid "$game_pid"
wait_for_line "$dir/Log.txt" "first picture shown" 15 "$game_pid" ||
    fail "the title did not come within 15 s"
grep -q "scale 2 from the output's scale, 2 pixels to a point: 640x480 points, 1280x960 pixels" \
    "$dir/Log.txt" || fail "Log.txt does not give the window 640x480 points, 1280x960 pixels"
await_window True 640 480 || fail "the window is '$window', not '$app_id True 640 480 ...'"
expected "$replay_dir/frame-1.png"
await_picture title
pass "app id $app_id, floating at 640x480 points, the title 2 times pixel for pixel"

# Tiled, the window gets the tile's size, or stands in it at its own; let
# go, it must come back at its own, not keep the tile's off the screen.
swaymsg "[app_id=$app_id] floating disable" >/dev/null || fail "sway did not tile the window"
await_window False 1916 1053 || await_window False 640 480 ||
    fail "tiled, the window is '$window'"
swaymsg "[app_id=$app_id] floating enable" >/dev/null || fail "sway did not float the window"
await_window True 640 480 || fail "floated again, the window is '$window', not 640x480 points"
await_picture floated
# A held game shows its new size only at its next frame: the log says what
# the window's pixels were last.
now=$(sed -n 's/.*the window is now \([0-9x]*\) pixels.*/\1/p' "$dir/Log.txt" | tail -n 1)
[ -z "$now" ] || [ "$now" = 1280x960 ] || fail "floated again, the window's pixels are $now"
pass "tiled and floated again: back at 640x480 points, the title 2 times pixel for pixel"

# Another output's scale: SDL sees the window enter it, and the kit lays
# it out again for 1.5 pixels to a point, 1281 x 960 pixels; then back.
while read -r name scale x points; do
    swaymsg "[app_id=$app_id] move container to output $name" >/dev/null ||
        fail "sway did not move the window to $name"
    output=$name output_x=$x output_scale=$scale
    await_window True "${points%x*}" "${points#*x}" ||
        fail "on $name, the window is '$window', not $points points"
    await_picture "$name"
    grep -q "the output's pixels to a point are now $scale: the window laid out again" \
        "$dir/Log.txt" || fail "on $name, Log.txt does not say the window was laid out for $scale"
    pass "on $name at $scale: $points points, the title 2 times pixel for pixel"
done <<'OUTPUTS'
HEADLESS-2 1.5 1920 854x640
HEADLESS-1 2 0 640x480
OUTPUTS
# Moved, the window left sway's focus on the output it came from.
swaymsg "[app_id=$app_id] focus" >/dev/null || fail "sway did not focus the window"

wtype -P Down -s 300 -p Down || fail "wtype gave no Down"
expected "$replay_dir/frame-5.png"
await_picture down
wtype -P Escape -s 300 -p Escape || fail "wtype gave no Esc"
wait_end "$game_pid" 10 || fail "Esc did not end the game within 10 s"
[ "$end_status" -eq 0 ] || fail "the game exited with $end_status after Esc"
check_log_lines "$dir/Log.txt"
pass "Down moved the cursor, Esc ended the game with 0"
