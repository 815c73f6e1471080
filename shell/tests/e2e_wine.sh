#!/bin/bash
# The Windows game in a real window under Wine: Xvfb for the screen, xdotool
# for the keys, ImageMagick for looking at what is shown, and velmora-replay
# for what it should show. With a Linux velmora-replay as well, the Windows
# frames are held against the Linux build's too.
# Usage: e2e_wine.sh velmora.exe velmora-replay.exe velmora-win-probe.exe REPO_ROOT [LINUX_REPLAY]
# VELMORA_E2E_WINEPREFIX names the Wine prefix, by default one of its own
# beside velmora.exe: the unit tests' Wine server runs without a display.
set -u

if [ $# -ne 4 ] && [ $# -ne 5 ]; then
    echo "usage: $0 velmora.exe velmora-replay.exe velmora-win-probe.exe REPO_ROOT [LINUX_REPLAY]" >&2
    exit 2
fi
velmora=$(realpath "$1")
replay=$(realpath "$2")
probe=$(realpath "$3")
root=$(realpath "$4")
linux_replay=${5:+$(realpath "$5")}
caption=Velmora
import=/usr/bin/import
convert=/usr/bin/convert
compare=/usr/bin/compare

fail() {
    echo "FAIL: $*"
    for log in "$work"/*/Log.txt; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log" | tr -d '\r'; }
    done
    exit 1
}

pass() { echo "ok: $*"; }

for tool in wine wineboot wineserver Xvfb xdotool xwininfo xdpyinfo "$import" "$convert" "$compare"; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (Debian: wine wine64 xvfb xdotool x11-utils imagemagick)"; exit 1; }
done
for program in "$velmora" "$replay" "$probe"; do
    [ -f "$program" ] || { echo "FAIL: $program is missing"; exit 1; }
done

work=$(mktemp -d /tmp/velmora-wine-XXXXXX)
export WINEPREFIX=${VELMORA_E2E_WINEPREFIX:-$(dirname "$velmora")/wine-e2e}
export WINEDEBUG=-all
# No Mono or Gecko installer: there is no network, and nothing needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
game_pids=()
cleanup() {
    for pid in "${game_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

# ALSA's file plugin is the sound card: what the game plays lands in a file.
export HOME="$work/home"
mkdir "$HOME"
sound="$work/sound.raw"
printf 'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n}\n' "$sound" \
    >"$HOME/.asoundrc"

new_dir() {
    local dir="$work/$1"
    mkdir "$dir"
    ln -s "$root/sozai" "$dir/sozai"
    echo "$dir"
}

# Starts the game in directory $1; its pid goes to $game_pid.
start_game() {
    (cd "$1" && exec wine "$velmora" >"$1/stderr.txt" 2>&1) &
    game_pid=$!
    game_pids+=("$game_pid")
}

# Waits up to $2 seconds for pid $1 to end; its status goes to $game_status.
wait_end() {
    local pid=$1 tenths=$(($2 * 10))
    while kill -0 "$pid" 2>/dev/null; do
        tenths=$((tenths - 1))
        [ $tenths -le 0 ] && return 1
        sleep 0.1
    done
    wait "$pid"
    game_status=$?
    return 0
}

check_log_lines() {
    local log=$1
    [ -s "$log" ] || fail "$log is missing or empty"
    local bad
    bad=$(LC_ALL=C grep -cvP '^[0-9]+:\t*[^\t].*\r$' "$log")
    [ "$bad" -eq 0 ] || fail "$log has $bad lines not shaped '<ms>:<tabs><text>' CR LF"
    [ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "$log does not end in CR LF"
}

# Pixels that differ between pictures $1 and $2 (ImageMagick's AE count).
differing() {
    "$compare" -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# --- The frames velmora-replay.exe draws for the keys the window gets below.
# run_replay RUNNER NAME TICK SCRIPT: the frame of TICK as $work/NAME.RUNNER.png.
run_replay() {
    local runner=$1 name=$2 tick=$3 script=$4 dir="$work/replay-$1-$2"
    mkdir "$dir"
    ln -s "$root/sozai" "$dir/sozai"
    printf '%s\n' "$script" >"$dir/keys.txt"
    if [ "$runner" = windows ]; then
        (cd "$dir" && wine "$replay" keys.txt .) >"$dir/out.txt" 2>&1
    else
        (cd "$dir" && "$linux_replay" keys.txt .) >"$dir/out.txt" 2>&1
    fi
    [ -f "$dir/frame-$tick.png" ] || { cat "$dir/out.txt"; fail "the $runner replay of $name saved no frame $tick"; }
    cp "$dir/frame-$tick.png" "$work/$name.$runner.png"
}

# Enter in tick 1 leaves the menu; then every other tick holds one key, as
# scripts/screenshots.sh does, until player 1's fourth disc in column 0.
moves=(space Right space Left space Right space Left space Right space Left space)
match="1 Enter"
tick=3
for move in "${moves[@]}"; do
    [ "$move" = space ] && move=Space
    match+=$'\n'"$tick $move"
    tick=$((tick + 2))
done
pictures=(title exit board won)
scripts=("1 save" $'1 Down\n3 save' $'1 Enter\n3 save' "$match"$'\n'"$tick save")
ticks=(1 3 3 "$tick")

# A prefix of its own, made once; Wine's first start takes a while.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot -i failed"; }
fi
for i in "${!pictures[@]}"; do
    run_replay windows "${pictures[$i]}" "${ticks[$i]}" "${scripts[$i]}"
done
if [ -n "$linux_replay" ]; then
    for i in "${!pictures[@]}"; do
        run_replay linux "${pictures[$i]}" "${ticks[$i]}" "${scripts[$i]}"
        n=$(differing "$work/${pictures[$i]}.windows.png" "$work/${pictures[$i]}.linux.png")
        [ "$n" = 0 ] || fail "the ${pictures[$i]} frame differs from the Linux build's in $n pixels"
    done
    pass "velmora-replay.exe draws the title, menu, board and won match pixel for pixel as on Linux"
fi

# --- A display of our own.
for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xdpyinfo -display ":$n" >/dev/null 2>&1 && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || fail "no Xvfb display could be started (tried :90 to :120)"

# --- The window: what X and what Windows say of it.
main=$(new_dir main)
start_game "$main"
main_pid=$game_pid
window=$(timeout 20 xdotool search --sync --name "^$caption\$" | head -n 1)
[ -n "$window" ] || fail "no window captioned $caption appeared within 20 s"
size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$size" = 640x480 ] || fail "the window's picture is $size, not 640x480"
# A console program's lines end in CR LF.
wine "$probe" 2>&1 | tr -d '\r' >"$work/probe.txt"
grep -qxF "found: 1" "$work/probe.txt" || { cat "$work/probe.txt"; fail "no window of class D123987X"; }
for fact in "caption: $caption" "client: 640x480" "centred: 1" "caption bar: 1" "system menu: 1" \
            "minimise box: 1" "maximise box: 0" "sizing border: 0"; do
    grep -qxF "$fact" "$work/probe.txt" || { cat "$work/probe.txt"; fail "the window is not '$fact'"; }
done
pass "window of class D123987X, caption $caption, 640x480 inside, centred, no maximise or sizing"
bash "$root/desktop/windows/tests/wine_window_icon.sh" "$window" "$root/desktop/icons/velmora.ico" ||
    fail "the window does not carry the program's icons"

# --- What it shows, against the replay's frames.
shot_number=0
screenshot() {
    shot_number=$((shot_number + 1))
    shot="$work/shot$shot_number.png"
    "$import" -window "$window" -depth 8 "$shot" 2>/dev/null || fail "no screenshot of the window"
}

# Takes screenshots for up to $2 tenths of a second until one is frame $1.
await_frame() {
    local tries=$2
    while [ "$tries" -gt 0 ]; do
        screenshot
        [ "$(differing "$shot" "$1")" = 0 ] && return 0
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

# Takes screenshots for up to 5 s until one differs from picture $1.
await_change() {
    local tries=50
    while [ "$tries" -gt 0 ]; do
        screenshot
        [ "$(differing "$shot" "$1")" != 0 ] && return 0
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

xdotool windowfocus --sync "$window" || fail "the window cannot be focused"
await_frame "$work/title.windows.png" 100 || fail "the title menu is not the replay's frame; see $shot"
pass "the title menu is the replay's frame pixel for pixel"

# The keypad's Enter comes as the main one's scan code with the extended
# flag, DirectInput's 0x9C, and the keypad's 2 as 0x50, not Down's 0xD0:
# neither may act on the menu. Held for about 30 frames.
for key in KP_Enter KP_Down; do
    xdotool keydown "$key"
    sleep 0.5
    xdotool keyup "$key"
    screenshot
    [ "$(differing "$shot" "$work/title.windows.png")" = 0 ] || fail "$key acted on the title menu; see $shot"
done
pass "the keypad's Enter and 2 are keys of their own"

# Keys are held until the picture answers: the game reads the keyboard once
# a frame, so a tap shorter than a slow frame could go unseen.
xdotool keydown Down
await_frame "$work/exit.windows.png" 50 || fail "Down did not move the cursor to the exit item; see $shot"
xdotool keyup Down
xdotool keydown Up
await_frame "$work/title.windows.png" 50 || fail "Up did not move the cursor back; see $shot"
xdotool keyup Up
pass "Down and Up move the cursor"

# --- A second copy ends at once, shows nothing and leaves the first one's log alone.
log_before=$(stat -c '%i %s' "$main/Log.txt")
start_game "$main"
wait_end "$game_pid" 10 || fail "the second copy did not end within 10 s"
[ "$game_status" -eq 0 ] || fail "the second copy exited with $game_status"
windows=$(xdotool search --name "^$caption\$" | wc -l)
[ "$windows" -eq 1 ] || fail "$windows windows captioned $caption, not 1"
[ "$(stat -c '%i %s' "$main/Log.txt")" = "$log_before" ] || fail "the second copy touched Log.txt"
kill -0 "$main_pid" 2>/dev/null || fail "the first copy ended when the second started"
pass "a second copy exits 0 at once, no second window, the log is untouched"

# --- A whole match, each move held until the picture changes.
xdotool windowfocus --sync "$window"
xdotool keydown Return
await_frame "$work/board.windows.png" 50 || fail "Enter did not open the board of the replay; see $shot"
xdotool keyup Return
pass "Enter opens the board, pixel for pixel"
for move in "${moves[@]}"; do
    before=$shot
    xdotool keydown "$move"
    await_change "$before" || fail "$move changed nothing; see $shot"
    xdotool keyup "$move"
done
await_frame "$work/won.windows.png" 30 || fail "the won match is not the replay's frame; see $shot"
[ -n "${VELMORA_E2E_KEEP:-}" ] && cp "$shot" "$VELMORA_E2E_KEEP"
pass "discs in turn up to a vertical four and the win message, pixel for pixel"

# --- The music reached the sound card.
[ -s "$sound" ] || fail "nothing was played: $sound is empty"
[ "$(LC_ALL=C tr -d '\000' <"$sound" | wc -c)" -gt 0 ] || fail "only silence was played"
pass "the music plays through waveOut"

# --- Esc ends the game. Wine waits about 2 s for a window manager that
# Xvfb lacks before the window goes.
xdotool keydown Escape
wait_end "$main_pid" 10 || fail "Esc did not end the game within 10 s"
xdotool keyup Escape
[ "$game_status" -eq 0 ] || fail "after Esc the game exited with $game_status"
check_log_lines "$main/Log.txt"
grep -q "kit ended" "$main/Log.txt" || fail "the kit did not end in order"
pass "Esc ends the game with 0; Log.txt lines are well formed, CR LF"

# --- With no display Wine has no window to give: the game ends at once.
nodisplay=$(new_dir nodisplay)
(cd "$nodisplay" && exec env -u DISPLAY wine "$velmora" >stderr.txt 2>&1) &
pid=$!
game_pids+=("$pid")
wait_end "$pid" 20 || fail "without a display the game did not end within 20 s"
[ "$game_status" -eq 0 ] || fail "without a display the game exited with $game_status"
grep -q "the window cannot be created" "$nodisplay/Log.txt" || fail "Log.txt does not say why"
check_log_lines "$nodisplay/Log.txt"
pass "without a display: exits 0, Log.txt says why"

echo "e2e_wine: all passed"
