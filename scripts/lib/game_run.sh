# shellcheck shell=bash disable=SC2154 # work and end_status are work_folder.sh's
# The game under test: its private surroundings, its folders, starting it
# and finding its window, a second copy, and its log. Sourced by
# real_window.sh.

# The class the kit gives the game's window (kit/backends/sdl_window.cpp,
# win32_window.cpp); the tests find the window by it.
# shellcheck disable=SC2034 # for the scripts that source this
velmora_class=D123987X
# What the script's own start_game DIR sets: the game's pid.
game_pid=""

# slower_if_sanitized PROGRAM PLAIN SANITIZED: prints SANITIZED when PROGRAM
# is a sanitizer build, which starts, runs and ends a few times slower on a
# busy machine, else PLAIN: the build without them holds the plain bound.
slower_if_sanitized() {
    if ldd "$1" 2>/dev/null | grep -qE 'lib[at]san'; then echo "$3"; else echo "$2"; fi
}

# For env: the sanitizer build's options without its leak check, for the
# cases whose libraries keep memory to the end beyond any suppression.
# shellcheck disable=SC2034 # for the scripts that source this
no_leak_check="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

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

# check_log_lines LOG: every line "<ms>:<tabs><text>" CR LF, the last one
# too, or fail.
check_log_lines() {
    local log=$1 bad
    [ -s "$log" ] || fail "$log is missing or empty"
    bad=$(LC_ALL=C grep -cvP '^[0-9]+:\t*[^\t].*\r$' "$log" || true)
    [ "$bad" -eq 0 ] || fail "$log has $bad lines not shaped '<ms>:<tabs><text>' CR LF"
    [ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "$log does not end in CR LF"
}
