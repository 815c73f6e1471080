#!/bin/bash
# The real window where desktops differ: a HiDPI screen, RandR monitors
# sharing one output, an X server that goes away under the game, and
# window managers that make the window larger than it asked to be, or keep
# it as it is. What it shows is held against velmora-replay's frames,
# enlarged by ImageMagick.
# Usage: window_surroundings.sh PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT" "$@"
velmora=$(realpath "$1")
replay=$(realpath "$2")
root=$(realpath "$3")

need_tools "xvfb xdotool x11-utils x11-xserver-utils imagemagick fluxbox icewm openbox wmctrl" \
    Xvfb xdotool xwininfo xdpyinfo xrdb xrandr fluxbox icewm openbox wmctrl /usr/bin/import "$convert" /usr/bin/compare
make_work velmora-surroundings
private_game_surroundings
# VELMORA_DISPLAYS ("90 120"): the range of X display numbers to try.
read -r display_from display_to <<<"${VELMORA_DISPLAYS:-90 120}"

# start_game DIR [VAR=VALUE...]: the game in DIR; its pid in $game_pid.
start_game() {
    local dir=$1
    shift
    (cd "$dir" && exec env "$@" "$velmora" >"$dir/stderr.txt" 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
}

geometry() {
    xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
             /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# Waits up to 5 s for the window to be $1 ("WIDTH HEIGHT").
await_size() {
    local tries=50
    until [ "$(geometry | cut -d' ' -f3-)" = "$1" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# expected FRAME WIDTH HEIGHT: FRAME as a WIDTH x HEIGHT window should show
# it, at the largest whole scale, centred on black; its name in $expect.
expected() {
    local s=$(($2 / 640 < $3 / 480 ? $2 / 640 : $3 / 480))
    [ "$s" -ge 1 ] || s=1
    expect="$work/expect-${1##*/}-$2x$3.png"
    "$convert" -size "$2x$3" xc:black \( "$1" -sample "$((s * 100))%" \) \
        -geometry "+$((($2 - 640 * s) / 2))+$((($3 - 480 * s) / 2))" -composite \
        -depth 8 "$expect"
}

# --- What the window should show: the replay's frames, the title in tick
# 1, then one key every other tick, each frame saved in the tick after it.
# Moves that change the picture every time: discs into columns 0, 1 and 1.
moves=(Return space Right space space)
replay_dir=$(game_dir replay "$root")
{
    echo "1 save"
    tick=3
    for move in "${moves[@]}"; do
        case $move in Return) key=Enter ;; space) key=Space ;; *) key=$move ;; esac
        printf '%d %s\n%d save\n' "$tick" "$key" $((tick + 1))
        tick=$((tick + 2))
    done
} >"$replay_dir/keys.txt"
(cd "$replay_dir" && "$replay" keys.txt .) >"$replay_dir/out.txt" 2>&1 ||
    { cat "$replay_dir/out.txt"; fail "velmora-replay failed"; }
title=$replay_dir/frame-1.png
frames=()
tick=4
for _ in "${moves[@]}"; do
    frames+=("$replay_dir/frame-$tick.png")
    tick=$((tick + 2))
done
for frame in "$title" "${frames[@]}"; do
    [ -f "$frame" ] || { cat "$replay_dir/out.txt"; fail "the replay saved no ${frame##*/}"; }
done

# play_moves EXPECT_COMMAND: holds each move until the picture is the
# replay's frame after it, as EXPECT_COMMAND FRAME makes it into $expect.
play_moves() {
    local i
    for i in "${!moves[@]}"; do
        "$1" "${frames[$i]}"
        xdotool keydown "${moves[$i]}"
        await_frame "$expect" 50 || fail "after ${moves[$i]} the window is not the replay's frame $i; see $shot"
        xdotool keyup "${moves[$i]}"
    done
}

# --- A HiDPI screen: 3840 x 2160 at Xft.dpi 192.
xvfb_screen=3840x2160x24
start_display "$display_from" "$display_to" || fail "no Xvfb display could be started"
hidpi_xvfb=$xvfb_pid
echo "Xft.dpi: 192" | xrdb -merge || fail "xrdb cannot set Xft.dpi"
hidpi=$(game_dir hidpi "$root")
start_game "$hidpi"
window=$(window_by_class "$velmora_class" 10)
[ -n "$window" ] || fail "no window of class $velmora_class appeared within 10 s"
read -r x y w h <<<"$(geometry)"
[ "$w x $h" = "1280 x 960" ] || fail "at Xft.dpi 192 the window is ${w}x$h, not 1280x960"
focus "$window" || fail "the window cannot be focused"
twice() { expected "$1" 1280 960; }
twice "$title"
await_frame "$expect" 50 || fail "the title is not the replay's frame enlarged twice; see $shot"
play_moves twice
pass "Xft.dpi 192: a 1280x960 window, title and board pixel for pixel the replay's frames enlarged twice"

# A second copy says once why it does not start, not once per file.
second=$(game_dir second "$root")
first_pid=$game_pid
start_game "$second"
wait_end "$game_pid" 5 || fail "a second copy did not end"
[ "$end_status" -eq 0 ] || fail "a second copy exited with $end_status"
if [ "$(grep -c "another copy" "$second/stderr.txt")" -ne 1 ] || [ "$(wc -l <"$second/stderr.txt")" -gt 2 ]; then
    fail "a second copy's standard error is not one line on the other copy and one on its loads: $(cat "$second/stderr.txt")"
fi
pass "a second copy says so once on standard error"
game_pid=$first_pid
xdotool keydown Escape
wait_end "$game_pid" 5 || fail "Esc did not end the game"
xdotool keyup Escape

small=$(game_dir small "$root")
start_game "$small" GDK_SCALE=1
window=$(window_by_class "$velmora_class" 10)
[ -n "$window" ] || fail "with GDK_SCALE=1 no window appeared"
read -r x y w h <<<"$(geometry)"
[ "$w x $h" = "640 x 480" ] || fail "with GDK_SCALE=1 the window is ${w}x$h, not 640x480"
focus "$window"
await_frame "$title" 50 || fail "with GDK_SCALE=1 the title is not the replay's frame; see $shot"
kill -TERM "$game_pid"
wait_end "$game_pid" 5 || fail "SIGTERM did not end the game"
pass "GDK_SCALE=1: 640x480 and the replay's frame, as without a setting"

# --- Two RandR monitors on the one output: centred on the primary one.
for primary in left right; do
    xrandr --delmonitor left >/dev/null 2>&1
    xrandr --delmonitor right >/dev/null 2>&1
    left=left right=right
    if [ "$primary" = left ]; then left="*left"; else right="*right"; fi
    xrandr --setmonitor "$left" 1920/508x2160/571+0+0 screen >/dev/null ||
        fail "xrandr cannot set the left monitor"
    xrandr --setmonitor "$right" 1920/508x2160/571+1920+0 none >/dev/null ||
        fail "xrandr cannot set the right monitor"
    dir=$(game_dir "monitor-$primary" "$root")
    start_game "$dir"
    window=$(window_by_class "$velmora_class" 10)
    [ -n "$window" ] || fail "no window with the $primary monitor primary"
    read -r x y w h <<<"$(geometry)"
    if [ "$primary" = left ]; then want_x=960; else want_x=2880; fi
    dx=$((x + w / 2 - want_x)) dy=$((y + h / 2 - 1080))
    if [ "${dx#-}" -gt 1 ] || [ "${dy#-}" -gt 1 ]; then
        fail "with the $primary monitor primary the window's centre is ($((x + w / 2)), $((y + h / 2))), not ($want_x, 1080)"
    fi
    [ "$primary" = right ] && break
    kill -TERM "$game_pid"
    wait_end "$game_pid" 5 || fail "SIGTERM did not end the game"
done
pass "two monitors on one output: the window is centred on the primary one, left and right"

# --- The X server goes away under the running game.
monitor_log="$dir/Log.txt"
kill "$hidpi_xvfb"
lost_s=$(slower_if_sanitized "$velmora" 1 3)
wait_end "$game_pid" "$lost_s" || fail "the game still runs $lost_s s after its X server went away"
[ "$end_status" -eq 0 ] || fail "after the X server went away the game exited with $end_status"
grep -aq "terminate called" "$dir/stderr.txt" && fail "the game aborted: $(tail -n 2 "$dir/stderr.txt")"
check_log_lines "$monitor_log"
lost=$(grep -an "the display was lost" "$monitor_log" | cut -d: -f1)
[ -n "$lost" ] || fail "Log.txt does not say the display was lost"
# Only the kit's own shutdown follows.
tail -n +"$((lost + 1))" "$monitor_log" | tr -d '\r' | cut -d: -f2- |
    grep -vxE '[0-9]+ frames shown in [0-9]+ ms|kit ending|kit ended|.*(sound|audio).*' &&
    fail "Log.txt goes on after the display was lost as a game would not"
tail -n 1 "$monitor_log" | grep -q "kit ended" || fail "Log.txt does not end with the kit's end"
pass "a lost X server: exit 0 within $lost_s s, Log.txt says so and ends whole"

# --- Window managers as players run them: maximised, full screen, back
# again and an odd size, the picture held to the replay's frame at the size
# each one gives, and every move played at one of them. Fluxbox enlarges
# the window against its fixed size, IceWM only when full screen or told
# a size, Openbox never ("larger": any size above 640x480).
#   command  wmctrl's name  maximised  full screen  odd size  moves played
window_managers=(
    "fluxbox Fluxbox        larger     1920x1080    1001x703  full"
    "icewm   IceWM          640x480    1920x1080    1001x703  odd"
    "openbox Openbox        640x480    640x480      640x480   full"
)
xvfb_screen=1920x1080x24
start_display "$display_from" "$display_to" || fail "no second Xvfb display could be started"
mkdir -p "$work/home/.fluxbox"
# Fluxbox's default style asks for a wallpaper, which fails on Xvfb and
# leaves a dialog over the middle of the screen, across the window.
echo "background: none" >"$work/home/.fluxbox/overlay"

# settle SIZE BEFORE: waits for the window to be SIZE (WIDTHxHEIGHT, or
# larger), and, where it may not be done yet (resizing twice) or may only
# seem done (refusing, still BEFORE), a little longer; its geometry in x y w h.
settle() {
    if [ "$1" = larger ]; then
        local tries=50
        while [ "$(geometry | cut -d' ' -f3-)" = "640 480" ]; do
            tries=$((tries - 1))
            [ "$tries" -gt 0 ] || return 1
            sleep 0.1
        done
    fi
    if [ "$1" = larger ] || [ "$1" = "$2" ]; then sleep 0.3; fi
    [ "$1" = larger ] || await_size "${1/x/ }" || return 1
    read -r x y w h <<<"$(geometry)"
}

# as_placed FRAME: FRAME as the window of its present size should show it.
as_placed() { expected "$1" "$w" "$h"; }

# under STEP SIZE FRAME WMCTRL_ARGUMENT...: the step, the size it gives and
# the picture it shows.
under() {
    local step=$1 size=$2 frame=$3
    shift 3
    wmctrl -i -r "$window" "$@" || fail "$wm: wmctrl cannot ask for $step"
    settle "$size" "${w}x$h" || fail "$wm, $step: the window is $(geometry), not $size"
    focus "$window"
    as_placed "$frame"
    await_frame "$expect" 50 ||
        fail "$wm, $step ${w}x$h: not the frame centred at its largest whole scale on black; see $shot"
    sizes+=" $step ${w}x$h"
}

for row in "${window_managers[@]}"; do
    read -r wm wm_name maximised full odd moves_at <<<"$row"
    HOME=$work/home "$wm" >"$work/$wm.log" 2>&1 &
    wm_pid=$!
    track_pid "$wm_pid"
    # The one before leaves its name on the root window as it goes.
    for _ in $(seq 50); do
        wmctrl -m 2>/dev/null | grep -q "^Name: $wm_name" && break
        sleep 0.1
    done
    wmctrl -m 2>/dev/null | grep -q "^Name: $wm_name" || fail "$wm did not start; see $work/$wm.log"
    start_game "$(game_dir "wm-$wm" "$root")"
    window=$(window_by_class "$velmora_class" 10)
    [ -n "$window" ] || fail "under $wm no window appeared"
    sizes=""
    settle 640x480 "" || fail "under $wm the window is not 640x480 at first: $(geometry)"
    focus "$window"
    await_frame "$title" 50 || fail "under $wm the title is not the replay's frame; see $shot"
    under maximised "$maximised" "$title" -b add,maximized_vert,maximized_horz
    under "full screen" "$full" "$title" -b add,fullscreen
    shown=$title
    if [ "$moves_at" = full ]; then
        play_moves as_placed
        shown=${frames[${#frames[@]} - 1]}
    fi
    wmctrl -i -r "$window" -b remove,fullscreen
    # Out of full screen it is maximised again; not a step of its own.
    under normal 640x480 "$shown" -b remove,maximized_vert,maximized_horz
    under "an odd size" "$odd" "$shown" -e 0,-1,-1,1001,703
    [ "$moves_at" = odd ] && play_moves as_placed
    pass "$wm:$sizes: the frame centred at the largest whole scale on black, every move at the $moves_at size"
    focus "$window"
    xdotool keydown Escape
    wait_end "$game_pid" 5 || fail "Esc did not end the game under $wm"
    xdotool keyup Escape
    [ "$end_status" -eq 0 ] || fail "under $wm the game exited with $end_status"
    kill "$wm_pid"
    wait_end "$wm_pid" 5 || fail "$wm did not end"
done
