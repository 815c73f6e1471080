#!/bin/bash
# The real game started the way an unusual launcher or a hostile user would:
# standard error a pipe nobody reads, standard descriptors closed, Log.txt a
# folder, the lock's folder taken by someone else, no lock at all, two
# displays, and a tiny picture that is enormous once decoded.
# Usage: hostile_surroundings.sh PATH/TO/velmora REPO_ROOT PATH/TO/alternating_alpha_png
# (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT PATH/TO/alternating_alpha_png" "$@"
velmora=$(realpath "$1")
slow=$(slower_if_sanitized "$velmora" 1 3)
within=$(slower_if_sanitized "$velmora" "a second" "3 s (the sanitizer build)")
root=$(realpath "$2")
make_png=$(realpath "$3")
need_tools "xvfb xdotool x11-utils imagemagick" Xvfb xdotool xdpyinfo /usr/bin/import "$convert"

make_work velmora-hostile
# The games started by start below, whose pids are in files.
kill_started_games() {
    local pidfile
    for pidfile in "$work"/*/pid; do
        [ -f "$pidfile" ] && kill -KILL "$(cat "$pidfile")" 2>/dev/null
    done
    return 0
}
on_cleanup kill_started_games

case_name=""
fail() {
    echo "FAIL: $case_name: $*"
    for log in "$work"/*/Log.txt "$work"/*/stderr.txt; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 12 "$log" | tr -d '\r'; }
    done
    exit 1
}
pass() { echo "ok: $case_name"; }

private_game_surroundings
# The state and cache folders, where the lock goes without a runtime
# directory, are the test's own too.
export HOME="$work/home"
mkdir -m 700 "$HOME"
unset XDG_STATE_HOME XDG_CACHE_HOME
# Where no lock can be made: no runtime directory, and a home that is a file.
echo "not a folder" >"$work/home-file"
no_lock=(XDG_RUNTIME_DIR= HOME="$work/home-file")

# Two displays of our own. VELMORA_DISPLAYS ("20 29"): the range of X
# display numbers to try.
range=${VELMORA_DISPLAYS:-20 29}
displays=()
for _ in 1 2; do
    # shellcheck disable=SC2086
    start_display $range || { echo "FAIL: two Xvfb displays could not be started (tried $range)"; exit 1; }
    displays+=("$DISPLAY")
done
export DISPLAY=${displays[0]}

# start DIR REDIRECTIONS [VAR=VALUE...]: the game in DIR with those shell
# redirections and variables; its pid goes to DIR/pid, and its exit status
# to DIR/status when it ends.
start() {
    local dir=$1 redirect=$2
    shift 2
    rm -f "$dir/pid" "$dir/status"
    (
        cd "$dir" || exit 1
        eval "env \"\$@\" \"\$velmora\" $redirect &"
        echo $! >"$dir/pid.new"
        mv "$dir/pid.new" "$dir/pid"
        wait $!
        echo $? >"$dir/status"
    ) &
    for _ in $(seq 50); do
        [ -f "$dir/pid" ] && return 0
        sleep 0.1
    done
    fail "the game in $dir did not start"
}

# window_of DIR [DISPLAY]: the game's window, waiting up to 10 s; sets $window.
window_of() {
    local pid
    pid=$(cat "$1/pid")
    window=$(DISPLAY=${2:-$DISPLAY} timeout 10 xdotool search --sync --all --pid "$pid" --class "$velmora_class" 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "no window of the game in $1 within 10 s"
}

# ended DIR TENTHS: true once the game in DIR has ended, waiting up to TENTHS
# tenths of a second ($slow times as long in the sanitizer build); its
# status goes to $status.
ended() {
    local tenths=$(($2 * slow))
    while [ ! -f "$1/status" ]; do
        tenths=$((tenths - 1))
        [ $tenths -lt 0 ] && return 1
        sleep 0.1
    done
    status=$(cat "$1/status")
    return 0
}

# press_esc DIR [DISPLAY]: Esc in the game's window; it must end with 0 within a second
# ($within).
press_esc() {
    window_of "$1" "${2:-}"
    DISPLAY=${2:-$DISPLAY} xdotool windowfocus --sync "$window" 2>/dev/null
    DISPLAY=${2:-$DISPLAY} xdotool keydown Escape
    ended "$1" 10 || { DISPLAY=${2:-$DISPLAY} xdotool keyup Escape; fail "Esc did not end the game in $1 within $within"; }
    DISPLAY=${2:-$DISPLAY} xdotool keyup Escape
    [ "$status" = 0 ] || fail "after Esc the game in $1 exited with $status"
}

# Every line of $1 shaped "<ms>:<tabs><text>" CR LF, and the kit ended in order.
check_log() {
    check_log_lines "$1"
    tr -d '\r' <"$1" | tail -n 1 | grep -q "kit ended$" || fail "$1 does not end with the kit ended"
}

# on_null DIR FD...: the game's descriptors FD... are the null device, not a
# file of its own or its X connection.
on_null() {
    local dir=$1 fd
    shift
    for fd in "$@"; do
        [ "$(readlink "/proc/$(cat "$dir/pid")/fd/$fd")" = /dev/null ] ||
            fail "descriptor $fd is $(readlink "/proc/$(cat "$dir/pid")/fd/$fd"), not /dev/null"
    done
}

# count TEXT FILE: lines of FILE holding TEXT.
count() { grep -c -- "$1" "$2"; }

# Lit pixels of the game's window: the title menu is showing, not a black window.
shows_the_title() {
    sleep 0.5
    screenshot || fail "no screenshot of the window"
    local lit
    lit=$("$convert" "$shot" -crop 200x60+200+280 +repage -depth 8 txt:- | grep -v '^#' | grep -vciE '#000000( |$)')
    [ "$lit" -gt 0 ] || fail "the window shows nothing where the start item belongs"
}

# --- A pipe nobody reads: the game must not die of SIGPIPE.
case_name="standard error a pipe that head closes"
dir=$(game_dir pipe "$root")
(
    cd "$dir" || exit 1
    { "$velmora" 2>&1 & echo $! >"$dir/pid"; wait $!; echo $? >"$dir/status"; } | head -n 2 >/dev/null
) &
for _ in $(seq 50); do [ -f "$dir/pid" ] && break; sleep 0.1; done
window_of "$dir"
shows_the_title
press_esc "$dir"
check_log "$dir/Log.txt"
pass

# --- Both output descriptors closed: no file of the game may become one.
case_name="standard output and error closed"
dir=$(game_dir closed "$root")
start "$dir" ">&- 2>&-"
window_of "$dir"
on_null "$dir" 1 2
press_esc "$dir"
check_log "$dir/Log.txt"
[ "$(count "kit started" "$dir/Log.txt")" -eq 1 ] || fail "Log.txt has 'kit started' more than once"
[ "$(sort "$dir/Log.txt" | uniq -d | wc -l)" -eq 0 ] || fail "Log.txt has lines twice"
pass

# --- Standard error closed, Log.txt a folder and no lock: nothing may land
# in the X connection; Esc and SIGTERM end it at once.
case_name="standard error closed, Log.txt a folder, no lock possible"
dir=$(game_dir nolog "$root")
mkdir "$dir/Log.txt"
start "$dir" "2>&-" "${no_lock[@]}"
window_of "$dir"
on_null "$dir" 2
shows_the_title
press_esc "$dir"
start "$dir" "2>&-" "${no_lock[@]}"
window_of "$dir"
kill -TERM "$(cat "$dir/pid")"
ended "$dir" 10 || fail "SIGTERM did not end the game within $within"
[ "$status" = 0 ] || fail "after SIGTERM the game exited with $status"
[ -z "$(ls -A "$dir/Log.txt")" ] || fail "something was written into the Log.txt folder"
pass

# --- The lock's folder in the state folder made by another user: it is
# passed over, and the single copy still holds.
case_name="the fallback lock folder made by another user"
squatted="$HOME/.local/state/velmora-lock"
# The earlier copies' own locks went there too.
rm -rf "$squatted"
# shellcheck disable=SC2174 # only the lock folder itself is private
mkdir -p -m 700 "$squatted"
chown 65534:65534 "$squatted"
first=$(game_dir squat1 "$root")
second=$(game_dir squat2 "$root")
start "$first" ">stderr.txt 2>&1" XDG_RUNTIME_DIR=
window_of "$first"
grep -q "velmora-lock belongs to uid 65534" "$first/Log.txt" ||
    fail "Log.txt does not say the squatted folder was passed over"
[ -n "$(find "$HOME/.cache/velmora-lock" -name "$velmora_class-*.lock" 2>/dev/null)" ] ||
    fail "no lock in the cache folder"
[ -z "$(ls -A "$squatted")" ] || fail "the lock was made in the squatted folder"
start "$second" ">stderr.txt 2>&1" XDG_RUNTIME_DIR=
ended "$second" 50 || fail "a second copy did not end within 5 s"
[ "$status" = 0 ] || fail "the second copy exited with $status"
[ "$(xdotool search --class "$velmora_class" | wc -l)" -eq 1 ] || fail "a second window appeared"
grep -q "another copy is already running" "$second/stderr.txt" ||
    fail "the second copy did not say why it ended"
press_esc "$first"
pass

# --- No lock at all and two copies in one folder: the first one's log
# keeps its inode and its lines.
case_name="two copies in one folder without a lock"
dir=$(game_dir twice "$root")
start "$dir" ">stderr.txt 2>&1" "${no_lock[@]}"
window_of "$dir"
first_pid=$(cat "$dir/pid")
sleep 0.3
inode=$(stat -c %i "$dir/Log.txt")
opening=$(head -n 4 "$dir/Log.txt")
grep -q "not checking for another copy" "$dir/Log.txt" || fail "Log.txt does not say there is no lock"
other=$(game_dir twice-other "$root")
(cd "$dir" && exec env "${no_lock[@]}" "$velmora" >"$other/stderr.txt" 2>&1) &
echo $! >"$other/pid"
window_of "$other"
grep -q "Log.txt cannot be replaced (another running copy writes it); no log" "$other/stderr.txt" ||
    fail "the second copy did not say it leaves the log alone"
kill -TERM "$(cat "$other/pid")"
wait "$(cat "$other/pid")" || fail "the second copy did not end with 0 on SIGTERM"
rm "$other/pid"
[ "$(stat -c %i "$dir/Log.txt")" = "$inode" ] || fail "Log.txt is another file now"
[ "$(head -n 4 "$dir/Log.txt")" = "$opening" ] || fail "Log.txt's first lines changed"
[ "$(cat "$dir/pid")" = "$first_pid" ] || fail "lost the first copy"
press_esc "$dir"
check_log "$dir/Log.txt"
[ "$(count "kit starting" "$dir/Log.txt")" -eq 1 ] || fail "the second copy wrote into Log.txt"
pass

# --- One lock per display: copies on two displays both run, and none of the
# ways to reach the first display or its runtime folder gives a second window.
case_name="copies on two displays"
one=$(game_dir display1 "$root")
two=$(game_dir display2 "$root")
start "$one" ">stderr.txt 2>&1" DISPLAY="${displays[0]}"
window_of "$one" "${displays[0]}"
start "$two" ">stderr.txt 2>&1" DISPLAY="${displays[1]}"
window_of "$two" "${displays[1]}"
n=${displays[0]#:}
ln -s "$XDG_RUNTIME_DIR" "$work/runtime-link"
mkdir -m 700 "$work/runtime-other"
# libxcb reads the number with strtoul into an int: leading zeros and 2^32
# more name the same server.
second_copies=(
    "DISPLAY=:0$n"
    "DISPLAY=:$((4294967296 + n))"
    "DISPLAY=unix/unix:$n"
    "DISPLAY=:$n.0"
    "XDG_RUNTIME_DIR=$work/runtime-link"
    # Started from cron, su or a service: no runtime folder, or another one.
    "XDG_RUNTIME_DIR="
    "XDG_RUNTIME_DIR=$work/runtime-other"
)
for variable in "${second_copies[@]}"; do
    again=$(game_dir "again-$(echo "$variable" | tr -c 'A-Za-z0-9\n' _)" "$root")
    start "$again" ">stderr.txt 2>&1" DISPLAY="${displays[0]}" "$variable"
    ended "$again" 50 || fail "a second copy with $variable did not end within 5 s"
    [ "$status" = 0 ] || fail "the second copy with $variable exited with $status"
    grep -q "another copy is already running" "$again/stderr.txt" ||
        fail "the second copy with $variable did not say why it ended"
    [ "$(xdotool search --class "$velmora_class" | wc -l)" -eq 1 ] ||
        fail "a second window appeared with $variable"
done
press_esc "$one" "${displays[0]}"
press_esc "$two" "${displays[1]}"
# The other way round: the first copy without a runtime folder.
start "$one" ">stderr.txt 2>&1" DISPLAY="${displays[0]}" XDG_RUNTIME_DIR=
window_of "$one" "${displays[0]}"
again=$(game_dir again-with-runtime "$root")
start "$again" ">stderr.txt 2>&1" DISPLAY="${displays[0]}"
ended "$again" 50 || fail "a copy with a runtime folder after one without did not end within 5 s"
grep -q "another copy is already running" "$again/stderr.txt" ||
    fail "a copy with a runtime folder after one without did not say why it ended"
press_esc "$one" "${displays[0]}"
pass

# --- A runtime folder its user cannot write (mode 0500): both copies lock
# in the state folder instead. Root writes anywhere, so root tries it as
# nobody.
case_name="a runtime folder that cannot be written"
as_user=()
readonly_home="$work/readonly"
mkdir -m 700 "$readonly_home"
mkdir -m 500 "$readonly_home/run"
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 711 "$work"
fi
first=$(game_dir readonly1 "$root")
second=$(game_dir readonly2 "$root")
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$readonly_home" "$first" "$second"
unwritable=(XDG_RUNTIME_DIR="$readonly_home/run" HOME="$readonly_home" "${as_user[@]}")
start "$first" ">stderr.txt 2>&1" "${unwritable[@]}"
window_of "$first"
grep -q "run cannot be written" "$first/Log.txt" || fail "the log does not say the runtime folder cannot be written"
grep -q "single-copy lock in $readonly_home/.local/state/velmora-lock" "$first/Log.txt" ||
    fail "the lock is not in the state folder: $(grep -i lock "$first/Log.txt")"
start "$second" ">stderr.txt 2>&1" "${unwritable[@]}"
ended "$second" 50 || fail "a second copy did not end within 5 s"
[ "$status" = 0 ] || fail "the second copy exited with $status"
grep -q "another copy is already running" "$second/stderr.txt" || fail "the second copy did not say why it ended"
[ "$(xdotool search --class "$velmora_class" | wc -l)" -eq 1 ] || fail "a second window appeared"
press_esc "$first"
pass

# --- A work area no desktop could have (any X client may set it): the window
# opens all the same, with no arithmetic overflowing on it (the sanitizer
# build stops at one). SDL 2 passes it on, and the kit refuses it; SDL 3
# keeps it to the screen itself.
case_name="an absurd work area"
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA 2147483647,2147483647,2147483647,2147483647
dir=$(game_dir workarea "$root")
start "$dir" ">stderr.txt 2>&1"
window_of "$dir"
wait_for_line "$dir/Log.txt" "first picture shown" 10 || fail "no title with the absurd work area"
! grep -q "runtime error" "$dir/stderr.txt" || fail "arithmetic on the absurd work area"
press_esc "$dir"
xprop -root -remove _NET_WORKAREA
pass

# --- A 4096 x 4096 picture whose alpha changes at every pixel: a small file,
# 64 MiB of pixels, and no more than that on top of a normal start.
case_name="a 4096 x 4096 picture with alpha changing at every pixel"
# The title is the big picture: its memory counts once it is shown.
title_shown() {
    wait_for_line "$1/Log.txt" "first picture shown" 10 || fail "no title within 10 s in $1"
    sleep 0.5
}
peak_of() {
    local pid
    pid=$(cat "$1/pid")
    awk '/^VmHWM:/ {print $2}' "/proc/$pid/status"
}
normal=$(game_dir normal "$root")
start "$normal" ">stderr.txt 2>&1"
window_of "$normal"
title_shown "$normal"
normal_kb=$(peak_of "$normal")
press_esc "$normal"
big="$work/big"
mkdir "$big"
mkdir "$big/sozai"
for file in "$root"/sozai/*; do ln -s "$file" "$big/sozai/"; done
rm "$big/sozai/title.png"
"$make_png" 4096 "$big/sozai/title.png" || fail "the picture cannot be made"
file_bytes=$(stat -c %s "$big/sozai/title.png")
start "$big" ">stderr.txt 2>&1"
window_of "$big"
title_shown "$big"
big_kb=$(peak_of "$big")
press_esc "$big"
grep -q "title.png: loaded, 4096 x 4096" "$big/Log.txt" ||
    fail "the big picture was not loaded: $(grep title.png "$big/Log.txt")"
pixels_kb=$((4096 * 4096 * 4 / 1024))
extra_kb=$((big_kb - normal_kb))
echo "   $file_bytes-byte PNG: peak resident ${big_kb} KiB against ${normal_kb} KiB for a normal start," \
    "$((extra_kb / 1024)) MiB more; the pixels are $((pixels_kb / 1024)) MiB"
[ "$extra_kb" -le $((pixels_kb + pixels_kb / 4)) ] ||
    fail "the picture costs ${extra_kb} KiB, more than its pixels and a quarter"
pass

echo "hostile_surroundings: all passed"
