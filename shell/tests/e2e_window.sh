#!/bin/bash
# The real game in a real window: Xvfb for the screen, xdotool for the keys,
# ImageMagick for looking at what is shown.
# Usage: e2e_window.sh PATH/TO/velmora REPO_ROOT     (exit 0 = pass)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")

need_tools "xvfb xdotool x11-utils imagemagick" Xvfb xdotool xwininfo xdpyinfo /usr/bin/import "$convert"
[ -x "$velmora" ] || { echo "FAIL: $velmora is not an executable"; exit 1; }

make_work velmora-e2e
private_game_surroundings

# Starts the game in directory $1; its pid goes to $game_pid.
start_game() {
    (cd "$1" && exec "$velmora" >"$1/stderr.txt" 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
}

# White pixels in the 16x16 box at ($2, $3) of screenshot $1.
white_count() {
    "$convert" "$1" -crop "16x16+$2+$3" +repage -depth 8 txt:- | grep -ciE '#FFFFFF( |$)'
}

# Takes screenshots until the "->" cursor shows at row $1 and has left row
# $2 compared with screenshot $3, for up to 3 s.
await_cursor() {
    local to=$1 from=$2 before=$3 tries=30
    local from_before to_before
    from_before=$(white_count "$before" 200 "$from")
    to_before=$(white_count "$before" 200 "$to")
    while [ $tries -gt 0 ]; do
        screenshot || fail "no screenshot of the window"
        local to_now from_now
        to_now=$(white_count "$shot" 200 "$to")
        from_now=$(white_count "$shot" 200 "$from")
        if [ "$to_now" -ge $((to_before + 8)) ] && [ "$from_now" -le $((from_before - 8)) ]; then
            return 0
        fi
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

# --- Without any display the game ends at once and says why.
ends_without_display "$root" 10 "no display" "$velmora"
pass "without a display: exits 0 at once, Log.txt says why"

# --- A display of our own (VELMORA_DISPLAYS="FIRST LAST" for another range).
start_display_or_fail 90 120

# --- The window, its caption and size.
start_main_game "$root" window_by_class "$velmora_class" 10
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = Velmora ] && break
    sleep 0.1
done
title=$(xdotool getwindowname "$window")
[ "$title" = Velmora ] || fail "the window's caption is '$title', not 'Velmora'"
size=$(window_size "$window")
[ "$size" = 640x480 ] || fail "the window is $size, not 640x480"
pass "window of class $velmora_class, caption Velmora, 640x480"

if grep -qE 'lib(GL|EGL|OpenGL|GLX)[.-]' "/proc/$main_pid/maps"; then
    fail "an OpenGL library is mapped: $(grep -oE '[^ ]*lib(GL|EGL|OpenGL|GLX)[^ ]*' "/proc/$main_pid/maps" | sort -u)"
fi
pass "no OpenGL library mapped"

# --- Log.txt names the SDL the game runs on, as the libraries mapped say:
# SDL_DYNAMIC_API's where set (the linked one is mapped beside it), and
# the SDL 3 under sdl2-compat.
sdl2=$(grep -oE '/[^ ]*/libSDL2-2\.0\.so\.0\.[0-9]+\.[0-9]+$' "/proc/$main_pid/maps" | head -n 1)
[ -z "${SDL_DYNAMIC_API:-}" ] || sdl2=$(realpath "$SDL_DYNAMIC_API")
sdl3=$(grep -oE '/[^ ]*/libSDL3\.so\.0\.[0-9]+\.[0-9]+$' "/proc/$main_pid/maps" | head -n 1)
IFS=. read -r _ _ _ _ minor patch <<<"${sdl2##*/}"
[ -n "$patch" ] || fail "no SDL 2 library mapped in the game"
said="SDL 2.$((minor / 100)).$patch"
if [ -n "$sdl3" ]; then
    IFS=. read -r _ _ _ minor3 patch3 <<<"${sdl3##*/}"
    said+=": sdl2-compat over SDL 3.$minor3.$patch3"
fi
cut -d: -f2- "$main/Log.txt" | tr -d '\r' | grep -qxF "	$said" ||
    fail "Log.txt does not say '$said': $(grep -m1 'SDL [0-9]' "$main/Log.txt")"
pass "Log.txt says $said"

# --- The cursor follows Down and Up.
focus "$window" || fail "the window cannot be focused"
# The start row is chosen from the beginning.
tries=30
while :; do
    screenshot || fail "no screenshot of the window"
    [ "$(white_count "$shot" 200 300)" -ge 8 ] && break
    tries=$((tries - 1))
    [ $tries -gt 0 ] || fail "no white '->' cursor at the start row (200, 300); see $shot"
    sleep 0.1
done
start_shot=$shot
pass "cursor at the start row"

# Keys are held until the picture answers: the game reads the keyboard as it
# is once a frame, so a tap shorter than a slow frame could go unseen.
xdotool keydown Down
await_cursor 400 300 "$start_shot" || fail "while Down was held the cursor did not move to the exit row"
xdotool keyup Down
exit_shot=$shot
pass "Down moves the cursor to the exit row"

xdotool keydown Up
await_cursor 300 400 "$exit_shot" || fail "while Up was held the cursor did not move back to the start row"
xdotool keyup Up
pass "Up moves it back"

# --- A second copy ends at once and leaves the first one's log alone.
second_copy_ends "$main" "$main_pid" 5 xdotool search --class "$velmora_class"
pass "a second copy exits 0 at once, no second window, the log is untouched"

# --- A whole match: Enter on the start item, then discs up to a vertical four.
# The colour of pixel ($2, $3) of picture $1, as ImageMagick names it.
pixel() {
    "$convert" "$1" -crop "1x1+$2+$3" +repage -alpha off -depth 8 txt:- | grep -oE '#[0-9A-F]{6}' | head -n 1
}

# Lit (not black) pixels in the box $2,$3 .. $4,$5 (exclusive) of picture $1.
lit_count() {
    "$convert" "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -depth 8 txt:- |
        grep -v '^#' | grep -vciE '#000000( |$)'
}

player1=$(pixel "$root/sozai/ball.png" 140 20)
player2=$(pixel "$root/sozai/ball.png" 60 20)
[ "$player1" != "$player2" ] || fail "the two players' discs have the same colour $player1"

focus "$window"
press Return
sleep 0.3
screenshot || fail "no screenshot of the window"
[ "$(pixel "$shot" 117 300)" = "#FFFFFF" ] || fail "after Enter no grid line at (117, 300); see $shot"
[ "$(lit_count "$shot" 120 110 160 140)" -gt 0 ] || fail "no marker above column 0; see $shot"
pass "Enter on the start item opens the board, marker over column 0"

press Right
screenshot || fail "no screenshot of the window"
[ "$(lit_count "$shot" 120 110 160 140)" -eq 0 ] && [ "$(lit_count "$shot" 165 110 205 140)" -gt 0 ] ||
    fail "Right did not move the marker to column 1; see $shot"
press Left
pass "Right and Left move the marker"

# Player 1 in column 0, player 2 in column 1, until player 1 has four.
for move in space Right space Left space Right space Left space Right space Left space; do
    press "$move"
done
sleep 0.2
screenshot || fail "no screenshot of the window"
for row in 0 1 2 3; do
    y=$((427 - 45 * row))
    [ "$(pixel "$shot" 140 "$y")" = "$player1" ] || fail "column 0, row $row is not player 1's disc; see $shot"
done
for row in 0 1 2; do
    y=$((427 - 45 * row))
    [ "$(pixel "$shot" 185 "$y")" = "$player2" ] || fail "column 1, row $row is not player 2's disc; see $shot"
done
[ "$(pixel "$shot" 185 292)" = "#000000" ] || fail "column 1, row 3 should be empty; see $shot"
[ "$(lit_count "$shot" 100 100 118 116)" -gt 0 ] || fail "no 'win 1P' at (100, 100); see $shot"
[ "$(lit_count "$shot" 208 200 252 216)" -gt 0 ] || fail "no Esc hint at (200, 200); see $shot"
[ "$(pixel "$shot" 432 450)" = "#000000" ] || fail "the grid's corner (432, 450) is lit; see $shot"
[ -n "${VELMORA_E2E_KEEP:-}" ] && cp "$shot" "$VELMORA_E2E_KEEP"
pass "discs land in turn in the players' colours; a vertical four shows 'win 1P' and the hint"

# --- Esc ends the game.
focus "$window"
xdotool keydown Escape
wait_end "$main_pid" 5 || fail "Esc did not end the game within 5 s"
xdotool keyup Escape
[ "$end_status" -eq 0 ] || fail "after Esc the game exited with $end_status"
check_log_lines "$main/Log.txt"
pass "Esc ends the game with 0; Log.txt lines are well formed"

# --- SIGTERM ends a fresh run as a close would; with no runtime folder,
# where SDL would complain of it if it tried Wayland after the kit saw none.
term=$(game_dir term "$root")
(cd "$term" && exec env -u XDG_RUNTIME_DIR HOME="$term" "$velmora" >"$term/stderr.txt" 2>&1) &
term_pid=$!
track_pid "$term_pid"
[ -n "$(window_by_class "$velmora_class" 10)" ] || fail "the fresh run shows no window"
sleep 0.3
kill -TERM "$term_pid"
wait_end "$term_pid" 5 || fail "SIGTERM did not end the game within 5 s"
[ "$end_status" -eq 0 ] || fail "after SIGTERM the game exited with $end_status"
grep -q "kit ended" "$term/Log.txt" || fail "after SIGTERM the kit did not end in order"
check_log_lines "$term/Log.txt"
! grep -q "XDG_RUNTIME_DIR is invalid" "$term/stderr.txt" ||
    fail "SDL looked for Wayland after the kit chose X11: $(grep "XDG_RUNTIME_DIR is invalid" "$term/stderr.txt")"
pass "SIGTERM ends the game with 0; without XDG_RUNTIME_DIR SDL tries X11 alone"

echo "e2e_window: all passed"
