#!/bin/bash
# Quit signals and a lost display at the moments that used to go wrong,
# each try a fresh game on a fresh Xvfb, several side by side:
#   held    the game held, a pointer motion, SIGTERM 0-300 us later
#   early   SIGTERM, SIGINT or SIGHUP in the first milliseconds after exec
#   lost    the X server killed while the game starts
#   logout  SIGTERM to the held game and its X server at once, and with
#           the server SIGKILLed
# Every try must end within a second (4 s in the sanitizer build, whose exit
# scans for leaks; a lost signal never ends), with 0
# and a whole log (the last line
# "kit ended", or the kit's refusal to start for a display lost before the
# window was up, with the line that says why).
# Usage: quit_races.sh PATH/TO/velmora REPO_ROOT PATH/TO/signal_probe
# QUIT_RACE_TRIES="HELD EARLY LOST LOGOUT" sets the tries of each (the test
# run's default is short; scripts/quit_races.sh runs the long sweep).
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT PATH/TO/signal_probe" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")
probe=$(realpath "$3")
read -r held_tries early_tries lost_tries logout_tries <<<"${QUIT_RACE_TRIES:-24 8 8 8}"
side_by_side=3
limit_ms=$(slower_if_sanitized "$velmora" 1000 4000)

need_tools "xvfb xdotool" Xvfb xdotool
make_work velmora-quit-races
private_game_surroundings

# Every process a try starts, so that an interrupted run leaves none.
kill_started() {
    local pid
    [ -f "$work/pids" ] || return 0
    while read -r pid; do kill -KILL "$pid" 2>/dev/null || true; done <"$work/pids"
}
on_cleanup kill_started

# own_display TRY: an Xvfb for this try alone; sets DISPLAY and server, or
# returns 1 when none said its number within 10 s.
own_display() {
    local _ number
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
        3>"$work/$1.display" 2>/dev/null &
    server=$!
    echo "$server" >>"$work/pids"
    for _ in $(seq 200); do
        [ -s "$work/$1.display" ] && break
        sleep 0.05
    done
    number=$(tr -d '\n' <"$work/$1.display")
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
}

# end_display: the try's server gone, and what a killed one leaves.
end_display() {
    kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -f "/tmp/.X11-unix/X${DISPLAY#:}" "/tmp/.X${DISPLAY#:}-lock"
}

# verdict TRY WHAT OUTCOME: OUTCOME is the probe's "exit N MS"; a line for
# the report in $work/TRY.verdict.
verdict() {
    local try=$1 what=$2 outcome=$3 log="$work/$1/Log.txt" last
    last=$(tail -n 1 "$log" 2>/dev/null | tr -d '\r')
    read -r how status ms <<<"$outcome"
    if [ "$how" != exit ] || [ "$status" != 0 ] || [ "${ms:-99999}" -gt "$limit_ms" ]; then
        echo "FAIL $what: ended '$outcome' (want 'exit 0' within $limit_ms ms); last line: $last"
    elif ! LC_ALL=C grep -qvP '^[0-9]+:\t*[^\t].*\r$' "$log" 2>/dev/null && [ -s "$log" ] &&
        { [[ $last == *"kit ended" ]] || grep -aq "the kit does not start" "$log"; }; then
        echo "ok $what: exit 0 in $ms ms"
    else
        echo "FAIL $what: exit 0 in $ms ms, but the log is not whole; last line: $last"
    fi >"$work/$try.verdict"
}

# started_game TRY: the game in a fresh folder on this try's display, its
# window focused and held; sets game and window, or returns 1.
started_game() {
    game_dir "$1" "$root" >/dev/null
    (cd "$work/$1" && exec "$velmora" >stderr.txt 2>&1) &
    game=$!
    echo "$game" >>"$work/pids"
    window=$(timeout 10 xdotool search --sync --pid "$game" --class "$velmora_class" 2>/dev/null |
        head -n 1)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
}

# ending TRY WHAT SAID: the try's game reaped after the probe SAID how it
# ended ("ended MS" or "running"), for verdict.
ending() {
    if [ "$3" = running ] || [ -z "$3" ]; then
        kill -KILL "$game" 2>/dev/null
        wait "$game" 2>/dev/null
        verdict "$1" "$2" "running"
        return
    fi
    local status=0
    wait "$game" || status=$?
    verdict "$1" "$2" "exit $status ${3#ended }"
}

try_held() {
    local try=held$1 delay=$((($1 * 53) % 301))
    own_display "$try" || { echo "FAIL ${try%%[0-9]*}: try $1 got no display of its own" >"$work/$try.verdict"; return; }
    local said
    if started_game "$try" && said=$("$probe" held "$game" "$window" "$delay" "TERM:$game"); then
        ending "$try" "held, SIGTERM ${delay} us after a motion" "$said"
    else
        kill -KILL "$game" 2>/dev/null
        echo "FAIL held: try $1 never got a held window" >"$work/$try.verdict"
    fi
    end_display
}

try_logout() {
    local try=logout$1 kill=TERM
    [ $(($1 % 2)) -eq 0 ] && kill=KILL
    own_display "$try" || { echo "FAIL ${try%%[0-9]*}: try $1 got no display of its own" >"$work/$try.verdict"; return; }
    local said
    if started_game "$try" && said=$("$probe" held "$game" "$window" 0 "TERM:$game" "$kill:$server"); then
        ending "$try" "logout, SIGTERM to the game and SIG$kill to its server" "$said"
    else
        kill -KILL "$game" 2>/dev/null
        echo "FAIL logout: try $1 never got a held window" >"$work/$try.verdict"
    fi
    end_display
}

# Odd tries: 1-20 ms after exec, while the dynamic loader still works and
# nothing of the game runs to catch a signal, under a parent that blocks
# them as a launcher can. Even tries: 0-20 ms after the kit's handlers are
# in place, before SDL starts.
try_early() {
    local try=early$1 signals=(TERM INT HUP) delay how
    local signal=${signals[$(($1 % 3))]}
    delay=$((1000 + ($1 * 1700) % 19000))
    how=blocked
    [ $(($1 % 2)) -eq 0 ] && how=caught
    own_display "$try" || { echo "FAIL ${try%%[0-9]*}: try $1 got no display of its own" >"$work/$try.verdict"; return; }
    game_dir "$try" "$root" >/dev/null
    local outcome
    outcome=$(cd "$work/$try" && "$probe" start "$how:$delay" "$signal:0" -- "$velmora" 2>stderr.txt)
    verdict "$try" "SIG$signal $((delay / 1000)).$((delay % 1000 / 100)) ms after exec ($how)" \
        "$outcome"
    end_display
}

# 0-60 ms after the log's first line: SDL starting, the window opening and
# being shown, its first frame; a try in four before the log, at exec.
try_lost() {
    local try=lost$1 delay=$((($1 * 4100) % 60000)) from=logged
    [ $(($1 % 4)) -eq 0 ] && from="exec"
    own_display "$try" || { echo "FAIL ${try%%[0-9]*}: try $1 got no display of its own" >"$work/$try.verdict"; return; }
    game_dir "$try" "$root" >/dev/null
    local outcome when=$delay
    [ $from = logged ] && when=logged:$delay
    outcome=$(cd "$work/$try" && "$probe" start "$when" "KILL:$server" -- "$velmora" 2>stderr.txt)
    delay="$((delay / 1000)) ms after $from"
    verdict "$try" "X killed $delay" "$outcome"
    if ! grep -aqE "the display was lost|no display" "$work/$try/Log.txt" 2>/dev/null &&
        ! grep -q "^FAIL" "$work/$try.verdict"; then
        echo "FAIL X killed $delay: no line says why" >"$work/$try.verdict"
    fi
    end_display
}

# sweep KIND TRIES: try_KIND 1..TRIES, side_by_side at a time; every
# verdict counted, the failures shown.
sweep() {
    local kind=$1 tries=$2 n
    for n in $(seq "$tries"); do
        while [ "$(jobs -rp | wc -l)" -ge $side_by_side ]; do wait -n; done
        "try_$kind" "$n" &
    done
    wait
    local failed
    failed=$(cat "$work/$kind"*.verdict 2>/dev/null | grep -c '^FAIL')
    grep -h '^FAIL' "$work/$kind"*.verdict 2>/dev/null | head -n 10
    [ "$failed" -eq 0 ] || fail "$kind: $failed of $tries tries went wrong"
    pass "$kind: $tries of $tries tries ended with 0 within $limit_ms ms and a whole log"
}

[ "$held_tries" -gt 0 ] && sweep held "$held_tries"
[ "$early_tries" -gt 0 ] && sweep early "$early_tries"
[ "$lost_tries" -gt 0 ] && sweep lost "$lost_tries"
[ "$logout_tries" -gt 0 ] && sweep logout "$logout_tries"
echo "quit_races: all passed"
