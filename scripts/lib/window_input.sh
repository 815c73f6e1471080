# shellcheck shell=bash disable=SC2154 # work is work_folder.sh's
# xdotool and ImageMagick wrapped: waiting on windows, holding keys, taking
# and comparing screenshots. Sourced by real_window.sh.

# ImageMagick's convert, by the path its Debian package gives it.
# shellcheck disable=SC2034 # for the scripts that source this
convert=/usr/bin/convert

# window_by_class CLASS SECONDS, window_by_name REGEX SECONDS: the first
# matching window's id once it is mapped, or nothing.
window_by_class() { timeout "$2" xdotool search --sync --class "$1" 2>/dev/null | head -n 1; }
window_by_name() { timeout "$2" xdotool search --sync --name "$1" 2>/dev/null | head -n 1; }

focus() { xdotool windowfocus --sync "$1"; }

# window_size WINDOW: its inside as WIDTHxHEIGHT.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# hold_key KEY SECONDS: down, SECONDS, up.
hold_key() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# press KEY: held long enough to be seen in a frame, then released as long;
# press_s (0.1) seconds each way, shorter where a script only needs the game
# to see it.
press_s=0.1
press() {
    hold_key "$1" "$press_s"
    sleep "$press_s"
}

# screenshot [WINDOW]: the picture of WINDOW (by default $window) as the
# next $work/shotN.png, named in $shot; 1 when ImageMagick could not take it.
shot_number=0
screenshot() {
    shot_number=$((shot_number + 1))
    shot="$work/shot$shot_number.png"
    /usr/bin/import -window "${1:-$window}" -depth 8 "$shot" 2>/dev/null
}

# differing PICTURE PICTURE: how many pixels differ (ImageMagick's AE count).
differing() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# await_frame PICTURE TENTHS: screenshots of $window for up to TENTHS tenths
# of a second until one is PICTURE pixel for pixel; 1 when none was.
await_frame() {
    local tries=$2
    while [ "$tries" -gt 0 ]; do
        screenshot "$window" || fail "no screenshot of the window"
        [ "$(differing "$shot" "$1")" = 0 ] && return 0
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}
