#!/bin/bash
# A quit signal ends the game wherever it waits: in a Wayland compositor that
# never answers or answers by halves, in a window manager that never maps the
# window, on a stopped X server, on an X socket that never answers. Each
# time: ended within 2 s of SIGTERM, with 0, and a whole Log.txt.
# Usage: stuck_quit.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
. "$(dirname "$0")/../../scripts/lib/sound_server.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")
peer="python3 $(dirname "$(realpath "$0")")/stuck_peer.py"

need_tools "xvfb xdotool x11-utils python3" Xvfb xdotool xdpyinfo python3
make_work velmora-stuck-quit
private_game_surroundings
start_display_or_fail 160 179
xvfb=$xvfb_pid

# A sanitized build's own exit may take its leak scan's time on top.
bound=$(slower_if_sanitized "$velmora" 2 4)

# start_peer NAME ARGUMENTS...: stuck_peer.py in the background, its first
# line (the display number for x-silent) in $peer_said once ready, its pid
# in $peer_pid.
start_peer() {
    local name=$1 _
    shift
    $peer "$@" >"$work/$name.peer" 2>&1 &
    peer_pid=$!
    track_pid "$peer_pid"
    for _ in $(seq 50); do
        [ -s "$work/$name.peer" ] && break
        sleep 0.1
    done
    peer_said=$(head -n 1 "$work/$name.peer")
    [ -n "$peer_said" ] || fail "$name: the stuck peer did not start"
}

# start_game NAME ENV...: the game in a fresh folder under env ENV...
start_game() {
    dir=$(game_dir "$1" "$root")
    shift
    (cd "$dir" && exec env "$@" "$velmora" >stderr.txt 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
}

# quit_ends NAME: SIGTERM now; the game ends within the bound with 0 and a
# Log.txt whose every line is whole, saying how the kit ended.
quit_ends() {
    kill -0 "$game_pid" 2>/dev/null || fail "$1: the game ended before its SIGTERM"
    kill -TERM "$game_pid"
    wait_end "$game_pid" "$bound" || fail "$1: SIGTERM did not end the game within $bound s"
    [ "$end_status" -eq 0 ] || fail "$1: after SIGTERM the game exited with $end_status"
    [ -f "$dir/Log.txt" ] || fail "$1: no Log.txt"
    check_log_lines "$dir/Log.txt"
    tr -d '\r' <"$dir/Log.txt" | grep -Eq "kit ended$|the kit does not start$" ||
        fail "$1: Log.txt does not say how the kit ended"
    pass "$1: ended within $bound s of SIGTERM, 0, a whole Log.txt"
}

# Each stuck compositor, asked while the game starts.
for mode in wayland-silent wayland-short; do
    start_peer "$mode" "$mode" "$XDG_RUNTIME_DIR/$mode"
    start_game "$mode-quit" WAYLAND_DISPLAY="$mode"
    sleep 0.4
    quit_ends "$mode: SIGTERM while the compositor is asked"
    # Unasked, it is taken for none and the window opens on X11.
    start_game "$mode-absent" WAYLAND_DISPLAY="$mode"
    window=$(window_by_class "$velmora_class" 10)
    [ -n "$window" ] || fail "$mode: no window on X11 within 10 s"
    grep -aq "Wayland compositor.*taken for none" "$dir/Log.txt" ||
        fail "$mode: Log.txt does not say the compositor was taken for none"
    quit_ends "$mode: the window on X11"
done

# A window manager that takes the map request and never maps.
start_peer wm wm-never-maps "${DISPLAY#:}"
start_game wm-never-maps
sleep 1.5
quit_ends "a window manager that never maps"
kill "$peer_pid"

# The X server stopped under the title.
start_game stopped-server
window=$(window_by_class "$velmora_class" 10)
[ -n "$window" ] || fail "stopped server: no window within 10 s"
wait_for_line "$dir/Log.txt" "first picture shown" 10 "$game_pid" ||
    fail "stopped server: the title was not shown"
kill -STOP "$xvfb"
quit_ends "the X server stopped under the title"
kill -CONT "$xvfb"

# DISPLAY naming a socket that takes the connection and never answers.
start_peer x-silent x-silent 260 299
start_game x-silent DISPLAY=":$peer_said"
sleep 1
quit_ends "an X socket that never answers"

# The session's own look at Xwayland, asked where the compositor's output is
# scaled: an X server that never answers is taken for none within its bound,
# and one whose connection is cut after its setup reply still leaves a
# Log.txt saying so.
# probe_ends NAME LINE: the game ends by itself with 0 within 10 s, and its
# whole Log.txt holds LINE.
probe_ends() {
    wait_end "$game_pid" 10 || fail "$1: the game did not end within 10 s"
    [ "$end_status" -eq 0 ] || fail "$1: the game exited with $end_status"
    [ -f "$dir/Log.txt" ] || fail "$1: no Log.txt"
    check_log_lines "$dir/Log.txt"
    grep -aq "$2" "$dir/Log.txt" || fail "$1: Log.txt does not say '$2'"
    pass "$1: ended with 0, Log.txt says so"
}
start_peer x-probe-silent x-silent 260 299
silent_number=$peer_said
start_peer scaled wayland-scaled "$XDG_RUNTIME_DIR/wayland-scaled"
start_game x-probe-silent WAYLAND_DISPLAY=wayland-scaled DISPLAY=":$silent_number"
probe_ends "an X server silent to the session's look" "did not answer within"
start_peer x-cut x-cut 260 299 "${DISPLAY#:}"
cut_number=$peer_said
start_peer scaled-again wayland-scaled "$XDG_RUNTIME_DIR/wayland-scaled"
start_game x-probe-cut WAYLAND_DISPLAY=wayland-scaled DISPLAY=":$cut_number"
probe_ends "an X connection cut during the session's look" "the display was lost"

# SDL's own device on a stopped sound server: its close is given up, and
# its thread is still inside SDL while the process ends.
if start_pulseaudio; then
    start_game stopped-sound SDL_AUDIODRIVER=pulseaudio,dummy
    wait_for_line "$dir/Log.txt" "audio open: SDL's pulseaudio driver" 10 "$game_pid" ||
        fail "stopped sound: SDL's pulseaudio device did not open"
    kill -STOP "$sound_server_pid"
    quit_ends "a sound server stopped under SDL's device"
    kill -CONT "$sound_server_pid"
else
    echo "skipped: a sound server stopped under SDL's device ($why_not)"
fi

echo "stuck_quit: all passed"
