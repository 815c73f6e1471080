#!/bin/bash
# Where the window opens on screens whose primary monitor is not all on
# the screen, and on a screen smaller than the window: its rectangle must
# lie on the screen where it fits there, and its top-left corner (the
# caption's, under a window manager) never above or left of the screen.
# Usage: window_placement.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")

need_tools "xvfb xdotool x11-utils x11-xserver-utils openbox wmctrl" \
    Xvfb xdotool xwininfo xrandr openbox wmctrl
make_work velmora-placement
private_game_surroundings

# NAME, the screen, the primary monitor set on it (or "-"), the window
# manager (or "-"), what is checked: "on" the window wholly on the screen,
# "corner" its frame's top-left corner on the screen.
cases=(
    "past-the-edge  2560x1440 1920/500x1080/300+1920+0 -       on"
    "tiny-corner    2560x1440 800/200x600/150+2000+1000 -      on"
    "beyond-the-root 2560x1440 800/200x600/150+3000+0   -      on"
    "small-screen   320x240   -                          -     corner"
    "small-with-wm  320x240   -                          openbox corner"
)

# The frame's (or, with no window manager, the window's) rectangle.
outer_geometry() {
    xwininfo -frame -id "$window" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
             /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

for case in "${cases[@]}"; do
    read -r name screen monitor manager check <<<"$case"
    xvfb_screen=${screen}x24
    start_display_or_fail 220 239
    if [ "$monitor" != - ]; then
        xrandr --setmonitor "*P" "$monitor" none >/dev/null || fail "$name: xrandr cannot set $monitor"
    fi
    if [ "$manager" != - ]; then
        "$manager" >"$work/$name.wm.log" 2>&1 &
        track_pid $!
        for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    start_game_window "$name"
    # The window manager may move it once it is mapped.
    sleep 0.5
    read -r x y w h <<<"$(outer_geometry)"
    read -r sw sh <<<"${screen/x/ }"
    where="the window at ($x, $y), ${w}x$h, on a ${screen} screen"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] || fail "$name: $where: its top-left corner is off the screen"
    if [ "$check" = on ]; then
        [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] ||
            fail "$name: $where: it runs off the screen"
    fi
    kill -TERM "$game_pid"
    wait_end "$game_pid" 5 || fail "$name: SIGTERM did not end the game"
    pass "$name: $where"
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
done
echo "window_placement: all passed"
