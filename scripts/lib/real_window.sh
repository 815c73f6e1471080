# shellcheck shell=bash
# What the real-window tests share: a work folder that goes on every exit
# path, an Xvfb display of their own, the game's private surroundings, and
# xdotool and ImageMagick wrapped for waiting on windows, holding keys and
# taking screenshots. Sourced, not run:
#
#   . "$(dirname "$0")/../../scripts/lib/real_window.sh"
#   expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
#   need_tools "xvfb xdotool" Xvfb xdotool
#   make_work velmora-e2e          # $work, removed at exit
#   start_display 90 120           # DISPLAY, or returns 1
#                                  # (VELMORA_DISPLAYS="FIRST LAST" overrides)
#   track_pid "$pid"               # killed at exit if still running
#
# Functions that can fail return nonzero and leave the verdict to the caller,
# but for check_log_lines, which calls fail: a script may define its own
# fail after sourcing this. Works under `set -euo pipefail` as under `set -u`.

# The class the kit gives the game's window (kit/backends/sdl_window.cpp,
# win32_window.cpp); the tests find the window by it.
# shellcheck disable=SC2034 # for the scripts that source this
velmora_class=D123987X
# ImageMagick's convert, by the path its Debian package gives it.
# shellcheck disable=SC2034 # for the scripts that source this
convert=/usr/bin/convert

work=""
keep_work=false  # a failed test leaves its folder
# The screen start_display gives each Xvfb; a script may set another first.
xvfb_screen=1024x768x24
xvfb_pid=""
xvfb_pids=()
tracked_pids=()
# What the script's own start_game DIR sets: the game's pid.
game_pid=""
cleanup_hooks=()

# expect_arguments "WORD..." ARG...: a usage line naming the WORDs and exit
# 2 unless there is an ARG for each.
expect_arguments() {
    local words=()
    read -ra words <<<"$1"
    shift
    [ $# -eq ${#words[@]} ] || { echo "usage: $0 ${words[*]}" >&2; exit 2; }
}

# need_tools DEBIAN_PACKAGES TOOL...: exits 1 naming the first one missing.
need_tools() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            { echo "FAIL: $tool is missing (Debian: $packages)"; exit 1; }
    done
}

# Runs at every exit, including the signals below: the games first, then
# what the caller added, then the display, then the folder.
real_window_cleanup() {
    local pid hook
    for pid in "${tracked_pids[@]+"${tracked_pids[@]}"}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    for hook in "${cleanup_hooks[@]+"${cleanup_hooks[@]}"}"; do
        "$hook" || true
    done
    for pid in "${xvfb_pids[@]+"${xvfb_pids[@]}"}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$work" ] && ! $keep_work; then rm -rf "$work"; fi
}

# make_work STEM: a fresh $work under /tmp (no space in it: sanitizer options
# cannot quote a path), and the traps that remove it.
make_work() {
    work=$(mktemp -d "/tmp/$1-XXXXXX") || { echo "FAIL: no work folder"; exit 1; }
    trap real_window_cleanup EXIT
    # An interrupted or killed-by-timeout test still leaves nothing behind.
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
    trap 'exit 141' PIPE
}

# on_cleanup FUNCTION: runs FUNCTION at exit, before the display goes.
on_cleanup() { cleanup_hooks+=("$1"); }

track_pid() { tracked_pids+=("$1"); }
# Once reaped, a pid may be given to some other process: not ours to kill.
untrack_pid() {
    local kept=() pid
    for pid in "${tracked_pids[@]+"${tracked_pids[@]}"}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    tracked_pids=("${kept[@]+"${kept[@]}"}")
}

# start_display [FIRST LAST]: an Xvfb of our own on the first free display
# number in the range, or on one Xvfb picks itself when no range is given;
# exports DISPLAY, its server's pid in $xvfb_pid. Called again, another one
# beside it. VELMORA_DISPLAYS="FIRST LAST" replaces the range, given or not,
# so that one machine's runs can be kept to their own numbers. Returns 1
# when none would start.
start_display() {
    local n _
    # Deliberately split into two words.
    # shellcheck disable=SC2086
    [ -n "${VELMORA_DISPLAYS:-}" ] && set -- $VELMORA_DISPLAYS
    if [ $# -eq 0 ]; then
        # Xvfb writes the number it took once it is ready.
        Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$xvfb_screen" \
            3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -s "$work/display" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        [ -s "$work/display" ] || { cat "$work/xvfb.log"; return 1; }
        xvfb_pids+=("$xvfb_pid")
        DISPLAY=":$(tr -d '\n' <"$work/display")"
        export DISPLAY
        return 0
    fi
    for n in $(seq "$1" "$2"); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
        Xvfb ":$n" -screen 0 "$xvfb_screen" -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            xdpyinfo -display ":$n" >/dev/null 2>&1 && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        # Answered by our server, not by one that took the number first.
        if xdpyinfo -display ":$n" >/dev/null 2>&1 &&
            [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
            xvfb_pids+=("$xvfb_pid")
            export DISPLAY=":$n"
            return 0
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    return 1
}

# start_display_or_fail FIRST LAST: start_display, or fail naming the range.
start_display_or_fail() {
    start_display "$1" "$2" ||
        fail "no Xvfb display could be started (tried ${VELMORA_DISPLAYS:-$1 $2})"
}

# The game's surroundings for a test run: its own runtime folder (so the
# single-copy lock is the test's alone), X11 and a sound device that plays
# nothing but pulls samples like a real one.
private_game_surroundings() {
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy
    # Under the sanitizer build: libdbus, which SDL uses, keeps one buffer for good.
    if [ -z "${LSAN_OPTIONS:-}" ]; then
        echo "leak:libdbus-1.so" >"$work/lsan.supp"
        export LSAN_OPTIONS="suppressions=$work/lsan.supp"
    fi
}

# game_dir NAME ROOT: $work/NAME holding a link to ROOT's sozai/; prints it.
game_dir() {
    local dir="$work/$1"
    mkdir "$dir"
    ln -s "$2/sozai" "$dir/sozai"
    echo "$dir"
}

# start_game_window NAME: $velmora in a fresh game_dir NAME of $root, its
# standard error in stderr.txt there, and its window; sets dir, game_pid and
# window, or fails when no window comes within 10 s.
# shellcheck disable=SC2154 # velmora and root are the sourcing script's
start_game_window() {
    dir=$(game_dir "$1" "$root")
    (cd "$dir" && exec "$velmora" >stderr.txt 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
    window=$(window_by_class "$velmora_class" 10)
    [ -n "$window" ] || fail "$1: no window appeared within 10 s"
}

# wait_end PID SECONDS: 0 once PID has ended, its status in $end_status;
# 1 when it still runs after SECONDS.
# shellcheck disable=SC2034 # end_status is for the caller
wait_end() {
    local pid=$1 tenths=$(($2 * 10))
    while kill -0 "$pid" 2>/dev/null; do
        tenths=$((tenths - 1))
        [ $tenths -le 0 ] && return 1
        sleep 0.1
    done
    end_status=0
    wait "$pid" || end_status=$?
    untrack_pid "$pid"
    return 0
}

# wait_for_line FILE TEXT SECONDS [PID]: 0 once FILE holds a line with TEXT;
# 1 after SECONDS, or as soon as PID has ended without it.
wait_for_line() {
    local tenths=$(($3 * 10))
    until grep -aqF -- "$2" "$1" 2>/dev/null; do
        tenths=$((tenths - 1))
        [ $tenths -gt 0 ] || return 1
        [ -z "${4:-}" ] || kill -0 "$4" 2>/dev/null || return 1
        sleep 0.1
    done
}

# window_by_class CLASS SECONDS, window_by_name REGEX SECONDS: the first
# matching window's id once it is mapped, or nothing.
window_by_class() { timeout "$2" xdotool search --sync --class "$1" 2>/dev/null | head -n 1; }
window_by_name() { timeout "$2" xdotool search --sync --name "$1" 2>/dev/null | head -n 1; }

focus() { xdotool windowfocus --sync "$1"; }

# window_size WINDOW: its inside as WIDTHxHEIGHT.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# ends_without_display ROOT SECONDS LINE COMMAND...: COMMAND, run in a game
# folder of its own with no DISPLAY nor WAYLAND_DISPLAY, ends with 0 within
# SECONDS and its well-formed Log.txt holds LINE; fail otherwise.
ends_without_display() {
    local dir seconds=$2 line=$3 pid
    dir=$(game_dir nodisplay "$1")
    shift 3
    (cd "$dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$@" >stderr.txt 2>&1) &
    pid=$!
    track_pid "$pid"
    wait_end "$pid" "$seconds" || fail "without a display the game did not end within $seconds s"
    [ "$end_status" -eq 0 ] || fail "without a display the game exited with $end_status"
    grep -q "$line" "$dir/Log.txt" || fail "without a display Log.txt does not say '$line'"
    check_log_lines "$dir/Log.txt"
}

# start_main_game ROOT FIND...: the game started by the script's own
# start_game in $work/main ($main, its pid $main_pid) and its window in
# $window once FIND (window_by_class or window_by_name, with their
# arguments) finds it; fail otherwise.
# shellcheck disable=SC2034 # main, main_pid and window are for the caller
start_main_game() {
    main=$(game_dir main "$1")
    shift
    start_game "$main"
    main_pid=$game_pid
    window=$("$@")
    [ -n "$window" ] || fail "no window of the game appeared ($*)"
}

# second_copy_ends DIR FIRST_PID SECONDS COMMAND...: a second copy, started
# in DIR by the script's own start_game DIR, ends with 0 within SECONDS,
# leaves one window (COMMAND prints a line for each), the first copy
# running and its Log.txt untouched; fail otherwise.
second_copy_ends() {
    local dir=$1 first=$2 seconds=$3 log_before head_before windows
    shift 3
    log_before=$(stat -c '%i %s' "$dir/Log.txt")
    head_before=$(head -n 1 "$dir/Log.txt")
    start_game "$dir"
    wait_end "$game_pid" "$seconds" || fail "the second copy did not end within $seconds s"
    [ "$end_status" -eq 0 ] || fail "the second copy exited with $end_status"
    windows=$("$@" | wc -l)
    [ "$windows" -eq 1 ] || fail "$windows windows of the game, not 1"
    [ "$(stat -c '%i %s' "$dir/Log.txt")" = "$log_before" ] || fail "the second copy touched Log.txt"
    [ "$(head -n 1 "$dir/Log.txt")" = "$head_before" ] || fail "Log.txt's first line changed"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"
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

# fail MESSAGE: says so with the end of every game folder's log (and of a
# sound server's, sound_server.sh), exits 1. The work folder stays, so that
# the screenshot or recording a message names can still be looked at.
fail() {
    echo "FAIL: $*"
    local log
    [ -n "$work" ] && for log in "$work"/*/Log.txt "$work"/*/server.log; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log" | tr -d '\r'; }
    done
    if [ -n "$work" ]; then
        keep_work=true
        echo "kept for a look: $work"
    fi
    exit 1
}

pass() { echo "ok: $*"; }

# show_logs FILE...: the end of each that is not empty, under its name, for
# a fail of a script's own that knows where its game writes.
show_logs() {
    local log
    for log in "$@"; do
        [ -s "$log" ] && { echo "--- ${log##*/}"; tail -n 20 "$log" | tr -d '\r'; }
    done
    return 0
}

# check_log_lines LOG: every line "<ms>:<tabs><text>" CR LF, the last one
# too, or fail.
check_log_lines() {
    local log=$1 bad
    [ -s "$log" ] || fail "$log is missing or empty"
    bad=$(LC_ALL=C grep -cvP '^[0-9]+:\t*[^\t].*\r$' "$log" || true)
    [ "$bad" -eq 0 ] || fail "$log has $bad lines not shaped '<ms>:<tabs><text>' CR LF"
    [ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "$log does not end in CR LF"
}
