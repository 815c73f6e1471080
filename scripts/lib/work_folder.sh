# shellcheck shell=bash disable=SC2154 # xvfb_pids is xvfb_display.sh's
# A real-window test's work folder, removed on every exit path unless the
# test failed, the processes it must end, and its verdict. Sourced by
# real_window.sh.

work=""
keep_work=false  # a failed test leaves its folder
tracked_pids=()
cleanup_hooks=()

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
