# shellcheck shell=bash disable=SC2154 # work is work_folder.sh's
# Xvfb displays of a test's own, ended at exit (work_folder.sh). Sourced
# by real_window.sh.

# The screen start_display gives each Xvfb; a script may set another first.
xvfb_screen=1024x768x24
xvfb_pid=""
xvfb_pids=()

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
        # Xvfb writes the number it took once it is ready. The file is
        # emptied here, not by the background command's own redirection,
        # which may come after the wait below has read the last server's.
        : >"$work/display"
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
