#!/bin/bash
# The game on native Wayland: weston at output scale 1 and 2, with and
# without libdecor's caption (weston draws none itself), its output in an
# Xvfb window (weston's headless backend has no seat, and SDL 2.26
# crashes in its start-up without one), keys through that window. What it
# shows, taken by weston-screenshooter, is held against velmora-replay's
# frames, enlarged by ImageMagick.
# Usage: wayland_window.sh PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT
# (exit 0 = pass, 77 = skipped: no weston)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT" "$@"
velmora=$(realpath "$1")
replay=$(realpath "$2")
root=$(realpath "$3")

if ! command -v weston >/dev/null || ! command -v weston-screenshooter >/dev/null; then
    echo "SKIP: weston is missing (Debian: weston); the game on native Wayland is not tested"
    exit 77
fi
need_tools "xvfb xdotool x11-utils imagemagick" Xvfb xdotool xdpyinfo "$convert" /usr/bin/compare
make_work velmora-wayland
private_game_surroundings
# libdecor draws no caption from a folder without plugins.
mkdir "$work/no-plugins"
# Room for weston's largest output, 800 x 600 points at scale 2.
xvfb_screen=1664x1264x24
start_display_or_fail 90 120
x11_display=$DISPLAY
unset DISPLAY

# No panel, so that a window as large as the output stands at its corner.
cat >"$work/weston.ini" <<'EOF'
[shell]
panel-position=none
background-color=0xff336699
EOF

weston_pid=""
stop_weston() {
    [ -n "$weston_pid" ] || return 0
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    weston_pid=""
}
on_cleanup stop_weston

# start_weston NAME SHELL WIDTH HEIGHT SCALE [OPTION...]: weston on the
# socket NAME in the private runtime folder, WIDTH x HEIGHT points, with
# OPTIONs too; WAYLAND_DISPLAY set.
start_weston() {
    local _
    stop_weston
    # Out of weston's window, so that no pointer is drawn over the picture
    # until a case puts one where it wants it.
    DISPLAY=$x11_display xdotool mousemove 1663 1263
    DISPLAY=$x11_display weston --backend=x11-backend.so --use-pixman --debug \
        --shell="$2" -c "$work/weston.ini" --socket="$1" --idle-time=0 \
        --width="$3" --height="$4" --scale="$5" "${@:6}" >"$work/weston-$1.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 50); do
        [ -S "$XDG_RUNTIME_DIR/$1" ] && break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/$1" ] || { cat "$work/weston-$1.log"; fail "weston did not start"; }
    export WAYLAND_DISPLAY=$1
}

# start_game NAME [ENV...]: the game natively on Wayland in a fresh folder
# NAME ($dir), its pid in $game_pid, once its title is up; ENV for it too.
start_game() {
    dir=$(game_dir "$1" "$root")
    # Under the sanitizer build leaks are not looked for here: Mesa, libdecor
    # and SDL's Wayland driver keep some to the end, Mesa's in a driver it
    # unloads before LeakSanitizer could name it for a suppression.
    (cd "$dir" && exec env "${@:2}" "$no_leak_check" "$velmora" >stderr.txt 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
    wait_for_line "$dir/Log.txt" "first picture shown" 10 "$game_pid" ||
        fail "$1: the title did not come within 10 s"
}

# weston_shot: the whole output as the next $work/shotN.png, in $shot.
weston_shot() {
    local taken
    shot_number=$((shot_number + 1))
    shot="$work/shot$shot_number.png"
    rm -f "$work"/wayland-screenshot*.png
    (cd "$work" && weston-screenshooter) >/dev/null 2>&1 || return 1
    taken=$(ls "$work"/wayland-screenshot*.png 2>/dev/null) || return 1
    # Its pixels' top byte is 0, which ImageMagick reads as transparent.
    "$convert" "$taken" -alpha off -depth 8 "$shot"
}

# expected FRAME WIDTH HEIGHT: FRAME as a WIDTH x HEIGHT window shows it,
# at the largest whole scale, centred on black; in $expect.
expected() {
    local s=$(($2 / 640 < $3 / 480 ? $2 / 640 : $3 / 480))
    expect="$work/expect-${1##*/}-$2x$3.png"
    "$convert" -size "$2x$3" xc:black \( "$1" -sample "$((s * 100))%" \) \
        -geometry "+$((($2 - 640 * s) / 2))+$((($3 - 480 * s) / 2))" -composite \
        -depth 8 "$expect"
}

# await_output PICTURE: screenshots for up to 3 s until the output is
# PICTURE but for its bottom 16 rows, under the pointer; 1 when none was.
await_output() {
    local tries=30 size cut
    size=$("$convert" "$1" -format '%wx%h' info:)
    cut="${size%x*}x$((${size#*x} - 16))+0+0"
    while [ "$tries" -gt 0 ]; do
        weston_shot || fail "weston-screenshooter took no picture"
        [ "$(differing "${shot}[$cut]" "${1}[$cut]")" = 0 ] && return 0
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

# pointer_to_corner WIDTH HEIGHT: weston's pointer to the last pixel of
# its WIDTH x HEIGHT output, where await_output does not look, and the
# keyboard to weston's X window.
pointer_to_corner() {
    local weston_window
    weston_window=$(DISPLAY=$x11_display xdotool search --class weston | head -n 1)
    [ -n "$weston_window" ] || fail "weston's X window is not found"
    DISPLAY=$x11_display xdotool windowfocus "$weston_window" \
        mousemove --window "$weston_window" $(($1 - 1)) $(($2 - 1))
}

# press_in_weston KEY: KEY through weston's X window, which has the focus.
press_in_weston() { DISPLAY=$x11_display hold_key "$1" "$press_s"; }

# --- The frames the window should show: the title, and the title after Down.
replay_dir=$(game_dir replay "$root")
printf '1 save\n3 Down\n5 save\n' >"$replay_dir/keys.txt"
(cd "$replay_dir" && "$replay" keys.txt .) >"$replay_dir/out.txt" 2>&1 ||
    { cat "$replay_dir/out.txt"; fail "velmora-replay failed"; }

# --- The window on an output exactly its size in points: at scale 2 it is
# twice as many pixels, each game pixel a 2 x 2 block, not the compositor's
# blur of a 640 x 480 one. A key moves the cursor and Esc ends the game.
# The cases: name, output in points, its scale, the window in pixels.
while read -r name width height scale pixels; do
    start_weston "velmora-$name" desktop-shell.so "$width" "$height" "$scale"
    start_game "$name" LIBDECOR_PLUGIN_DIR="$work/no-plugins"
    grep -q "video on wayland: a Wayland compositor and no X server; the window has no caption" \
        "$dir/Log.txt" || fail "$name: Log.txt does not say the window has no caption"
    grep -q "scale $scale from the output's scale" "$dir/Log.txt" ||
        fail "$name: Log.txt does not say the output's scale $scale"
    grep -q "window open: $pixels on SDL's wayland driver" "$dir/Log.txt" ||
        fail "$name: Log.txt does not say the window is $pixels pixels"
    expected "$replay_dir/frame-1.png" "${pixels%x*}" "${pixels#*x}"
    pointer_to_corner "${pixels%x*}" "${pixels#*x}"
    await_output "$expect" || fail "$name: the title is not the replay's, enlarged $scale times"
    press_in_weston Down
    expected "$replay_dir/frame-5.png" "${pixels%x*}" "${pixels#*x}"
    await_output "$expect" || fail "$name: Down did not move the cursor to EXIT"
    press_in_weston Escape
    wait_end "$game_pid" 5 || fail "$name: Esc did not end the game within 5 s"
    [ "$end_status" -eq 0 ] || fail "$name: the game exited with $end_status after Esc"
    check_log_lines "$dir/Log.txt"
    pass "$name: $pixels pixels, sharp, Down and Esc"
done <<'EOF'
scale1 640 480 1 640x480
scale2 640 480 2 1280x960
EOF

# --- libdecor's caption: weston draws none, so with a plugin libdecor
# draws a bar above the picture, where the desktop's blue would otherwise
# be, and the log says nothing is missing. On an output with room for it.
if compgen -G "/usr/lib/*/libdecor/plugins-1/*.so" >/dev/null; then
    start_weston velmora-caption desktop-shell.so 1000 700 1
    start_game caption
    grep -q "no caption" "$dir/Log.txt" && fail "caption: Log.txt says there is no caption"
    grep -q "does not keep the window" "$dir/Log.txt" && fail "caption: weston did not keep the size"
    pointer_to_corner 1000 700
    "$convert" "$replay_dir/frame-1.png" -depth 8 "rgb:$work/title.rgb"
    found=""
    for _ in $(seq 30); do
        weston_shot || fail "weston-screenshooter took no picture"
        "$convert" "$shot" -depth 8 "rgb:$work/shot.rgb"
        found=$(/usr/bin/python3 "$root/shell/tests/find_picture.py" "$work/shot.rgb" 1000 700 \
            "$work/title.rgb" 640 480) && [ "$(echo "$found" | cut -d' ' -f3)" = 0 ] && break
        found=""
        sleep 0.1
    done
    [ -n "$found" ] || fail "caption: the title is not in the screenshot pixel for pixel ($shot)"
    read -r x y _ <<<"$found"
    [ "$y" -ge 20 ] || fail "caption: no room above the picture at $x,$y for a bar ($shot)"
    for row in 3 12 20; do
        [ "$("$convert" "$shot" -format "%[hex:p{$((x + 320)),$((y - row))}]" info:)" != 336699 ] ||
            fail "caption: the desktop, not a bar, $row rows above the picture ($shot)"
    done
    press_in_weston Escape
    wait_end "$game_pid" 5 || fail "caption: Esc did not end the game within 5 s"
    pass "caption: libdecor's bar above the picture at $x,$y"
else
    echo "note: no libdecor plugin (Debian: libdecor-0-plugin-1-cairo); the bar is not looked for"
fi

# --- With Xwayland beside, which weston enlarges itself at scale 2: the
# kit goes native where libdecor can give a caption, and prefers X11,
# saying why, where natively there would be none. The cases: name, the
# plugin folder (- for libdecor's own), the driver and the log's reason.
start_weston velmora-xwayland desktop-shell.so 640 480 2 --xwayland
for _ in $(seq 50); do
    x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$work/weston-velmora-xwayland.log")
    [ -n "$x_display" ] && break
    sleep 0.1
done
[ -n "$x_display" ] || fail "weston's Xwayland has no display"
while read -r name plugins driver why; do
    if [ "$plugins" = - ]; then
        compgen -G "/usr/lib/*/libdecor/plugins-1/*.so" >/dev/null || continue
        plugins=""
    fi
    dir=$(game_dir "$name" "$root")
    (cd "$dir" && exec env DISPLAY="$x_display" ${plugins:+LIBDECOR_PLUGIN_DIR="$work/$plugins"} \
        "$velmora" >stderr.txt 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
    wait_for_line "$dir/Log.txt" "first picture shown" 15 "$game_pid" ||
        fail "$name: the title did not come within 15 s"
    grep -q "video on $driver: $why" "$dir/Log.txt" ||
        fail "$name: Log.txt does not say 'video on $driver: $why'"
    kill -TERM "$game_pid"
    wait_end "$game_pid" 10 || fail "$name: the game did not end within 10 s of SIGTERM"
    pass "$name: on $driver, and Log.txt says why"
done <<'EOF'
xwayland-no-caption no-plugins x11 the compositor resamples Xwayland's windows .*, but natively the window would have no caption
xwayland-caption - wayland the compositor resamples Xwayland's windows
EOF

# --- A shell that makes every window as large as the output: the picture
# stands centred at the largest whole scale, black around it.
start_weston velmora-kiosk kiosk-shell.so 800 600 2
start_game kiosk LIBDECOR_PLUGIN_DIR="$work/no-plugins"
pointer_to_corner 1600 1200
expected "$replay_dir/frame-1.png" 1600 1200
await_output "$expect" || fail "kiosk: the title is not centred at scale 2 in the 1600x1200 window"
grep -q "the compositor does not keep the window at 640x480 points: it made it 800x600" \
    "$dir/Log.txt" || fail "kiosk: Log.txt does not say the compositor refused the fixed size"
pass "kiosk: the refused size logged, centred at scale 2 in 1600x1200 pixels"

# --- The compositor goes away under the game: it ends as if closed.
stop_weston
wait_end "$game_pid" 5 || fail "the game did not end within 5 s of weston's end"
[ "$end_status" -eq 0 ] || fail "the game exited with $end_status when weston ended"
[ "$(tail -n 1 "$dir/Log.txt" | tr -d '\r' | cut -d: -f2-)" = "kit ended" ] ||
    fail "Log.txt does not end with 'kit ended' after weston's end"
pass "weston ended: the game ended with 0"
