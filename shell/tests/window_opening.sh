#!/bin/bash
# Where and how soon the window opens. On screens whose primary monitor is
# not all on the screen, and on a screen smaller than the window: its
# rectangle must lie on the screen where it fits there, and its top-left
# corner (the caption's, under a window manager) never above or left of
# the screen. With a resource database of megabytes: the first frame no
# later than with a usual one, give or take what the transfer costs.
# Usage: window_opening.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")

need_tools "xvfb xdotool x11-utils x11-xserver-utils openbox wmctrl" \
    Xvfb xdotool xwininfo xrandr openbox wmctrl
make_work velmora-opening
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
    start_display || fail "$name: no Xvfb display could be started"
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
# --- A 6 MB resource database against an almost empty one.
xvfb_screen=1024x768x24
start_display || fail "no Xvfb display could be started"
# first_frame_ms NAME: in $best, ms from the window's creation (the scale's
# line) to its first frame, the least of three runs. Before it, Xlib fetches the whole database at every
# connection SDL opens, which no program can spare.
first_frame_ms() {
    local n ms log
    best=999999
    for n in 1 2 3; do
        start_game_window "$1-$n"
        log="$work/$1-$n/Log.txt"
        wait_for_line "$log" "first frame shown" 10 "$game_pid" || fail "$1: no first frame"
        ms=$(($(grep -a "first frame shown" "$log" | cut -d: -f1) - $(grep -a "scale" "$log" | cut -d: -f1)))
        [ "$ms" -lt "$best" ] && best=$ms
        kill -TERM "$game_pid"
        wait_end "$game_pid" 5 || fail "$1: SIGTERM did not end the game"
    done
}
echo "Xcursor.size: 24" | xrdb -nocpp -load - || fail "xrdb cannot load a database"
first_frame_ms usual-resources
usual=$best
awk 'BEGIN { for (i = 0; i < 160000; i++) printf "app%d.resource%d.value: some text %d\n", i % 97, i, i
             print "Xcursor.size: 24" }' >"$work/huge.xrdb"
xrdb -nocpp -load "$work/huge.xrdb" || fail "xrdb cannot load a huge database"
[ "$(xrdb -query | wc -c)" -gt 5000000 ] || fail "the huge database did not reach the server"
first_frame_ms huge-resources
huge=$best
[ "$huge" -le $((usual + 100)) ] ||
    fail "with a 6 MB resource database the first frame came $huge ms after the window, with a usual one $usual ms"
grep -aq "the X resource database is" "$work/huge-resources-1/Log.txt" || fail "the log does not say the database was cut"
pass "a 6 MB resource database: the first frame $huge ms after the window, with a usual one $usual ms"
echo "window_opening: all passed"
