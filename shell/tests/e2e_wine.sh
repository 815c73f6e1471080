#!/bin/bash
# The Windows game in a real window under Wine: Xvfb for the screen, xdotool
# for the keys, ImageMagick for looking at what is shown, and velmora-replay
# for what it should show. With a Linux velmora-replay as well, the Windows
# frames are held against the Linux build's too.
# Usage: e2e_wine.sh velmora.exe velmora-replay.exe velmora-win-probe.exe
#                    velmora-win-dpi-probe.exe REPO_ROOT [LINUX_REPLAY]
# VELMORA_E2E_WINEPREFIX names the Wine prefix, by default one of its own
# beside velmora.exe: the unit tests' Wine server runs without a display.
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "velmora.exe velmora-replay.exe velmora-win-probe.exe velmora-win-dpi-probe.exe \
REPO_ROOT [LINUX_REPLAY]" "$@"
velmora=$(realpath "$1")
replay=$(realpath "$2")
probe=$(realpath "$3")
dpi_probe=$(realpath "$4")
root=$(realpath "$5")
linux_replay=${6:+$(realpath "$6")}
caption=Velmora

need_tools "wine wine64 xvfb xdotool x11-utils imagemagick" \
    wine wineboot wineserver Xvfb xdotool xwininfo xdpyinfo /usr/bin/import /usr/bin/compare
for program in "$velmora" "$replay" "$probe" "$dpi_probe"; do
    [ -f "$program" ] || { echo "FAIL: $program is missing"; exit 1; }
done

make_work velmora-wine
export WINEPREFIX=${VELMORA_E2E_WINEPREFIX:-$(dirname "$velmora")/wine-e2e}
export WINEDEBUG=-all
# No Mono or Gecko installer: there is no network, and nothing needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Ends this prefix's Wine session and waits until it is gone, so that the
# next program starts a new one: a session begun without a display keeps a
# desktop that can make no window, and a game started within the second
# after would join it and fail ("the window cannot be created").
stop_wine() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}
on_cleanup stop_wine

# ALSA's file plugin is the sound card: what the game plays lands in a file.
export HOME="$work/home"
mkdir "$HOME"
sound="$work/sound.raw"
printf 'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n}\n' "$sound" \
    >"$HOME/.asoundrc"

# Starts the game in directory $1; its pid goes to $game_pid.
start_game() {
    (cd "$1" && exec wine "$velmora" >"$1/stderr.txt" 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
}

# --- The frames velmora-replay.exe draws for the keys the window gets below.
# run_replay RUNNER NAME TICK SCRIPT: the frame of TICK as $work/NAME.RUNNER.png.
run_replay() {
    local runner=$1 name=$2 tick=$3 script=$4 dir
    dir=$(game_dir "replay-$1-$2" "$root")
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

# --- A display of our own (VELMORA_DISPLAYS="FIRST LAST" for another range);
# the replays' display-less session ends first.
stop_wine
start_display_or_fail 90 120

# --- The window: what X and what Windows say of it.
start_main_game "$root" window_by_name "^$caption\$" 20
size=$(window_size "$window")
[ "$size" = 640x480 ] || fail "the window's picture is $size, not 640x480"
# A console program's lines end in CR LF.
wine "$probe" 2>&1 | tr -d '\r' >"$work/probe.txt"
grep -qxF "found: 1" "$work/probe.txt" || { cat "$work/probe.txt"; fail "no window of class $velmora_class"; }
for fact in "caption: $caption" "client: 640x480" "centred: 1" "caption bar: 1" "system menu: 1" \
            "minimise box: 1" "maximise box: 0" "sizing border: 0"; do
    grep -qxF "$fact" "$work/probe.txt" || { cat "$work/probe.txt"; fail "the window is not '$fact'"; }
done
pass "window of class $velmora_class, caption $caption, 640x480 inside, centred, no maximise or sizing"
bash "$root/desktop/windows/tests/wine_window_icon.sh" "$window" "$root/desktop/icons/velmora.ico" ||
    fail "the window does not carry the program's icons"

# --- What it shows, against the replay's frames.
# Takes screenshots for up to 5 s until one differs from picture $1.
await_change() {
    local tries=50
    while [ "$tries" -gt 0 ]; do
        screenshot || fail "no screenshot of the window"
        [ "$(differing "$shot" "$1")" != 0 ] && return 0
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

focus "$window" || fail "the window cannot be focused"
await_frame "$work/title.windows.png" 100 || fail "the title menu is not the replay's frame; see $shot"
pass "the title menu is the replay's frame pixel for pixel"

# The keypad's Enter comes as the main one's scan code with the extended
# flag, DirectInput's 0x9C, and the keypad's 2 as 0x50, not Down's 0xD0:
# neither may act on the menu. Held for about 30 frames.
for key in KP_Enter KP_Down; do
    hold_key "$key" 0.5
    screenshot || fail "no screenshot of the window"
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
second_copy_ends "$main" "$main_pid" 10 xdotool search --name "^$caption\$"
pass "a second copy exits 0 at once, no second window, the log is untouched"

# --- A whole match, each move held until the picture changes.
focus "$window"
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
[ "$end_status" -eq 0 ] || fail "after Esc the game exited with $end_status"
check_log_lines "$main/Log.txt"
grep -q "kit ended" "$main/Log.txt" || fail "the kit did not end in order"
pass "Esc ends the game with 0; Log.txt lines are well formed, CR LF"

# --- At 200 % (LogPixels 192), on a screen the larger window fits.
stop_wine
xvfb_screen=2560x1440x24
start_display_or_fail 90 120
dpi_key='HKCU\Control Panel\Desktop'
reset_dpi() { wine reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1; stop_wine; }
on_cleanup reset_dpi
wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
    fail "LogPixels cannot be set in Wine's registry"

# hidpi_game NAME: the game started in the running session; its window must
# be centred and exactly the picture at the scale the kit chose, and its
# client area show the replay's title enlarged that many times pixel for
# pixel. The scale goes to $scale, the DPI the kit read to $dpi.
hidpi_game() {
    local dir facts tries crop
    dir=$(game_dir "$1" "$root")
    start_game "$dir"
    window=$(window_by_name "^$caption\$" 20)
    [ -n "$window" ] || fail "$1: at LogPixels 192 no window captioned $caption appeared within 20 s"
    wait_for_line "$dir/Log.txt" "from the primary monitor's" 10 ||
        fail "$1: the kit did not tell its scale"
    facts=$(tr -d '\r' <"$dir/Log.txt" | sed -n "s/.*scale \([0-9]*\) from the primary monitor's \([0-9]*\) dpi$/\1 \2/p")
    read -r scale dpi <<<"$facts"
    wine "$probe" 2>&1 | tr -d '\r' >"$work/probe-$1.txt"
    for fact in "client: $((640 * scale))x$((480 * scale))" "centred: 1"; do
        grep -qxF "$fact" "$work/probe-$1.txt" ||
            { cat "$work/probe-$1.txt"; fail "$1: at scale $scale the window is not '$fact'"; }
    done
    # The client area alone, wherever Wine's X window begins.
    crop="$((640 * scale))x$((480 * scale))+$(sed -n 's/^client at: //p' "$work/probe-$1.txt" | tr , +)"
    /usr/bin/convert "$work/title.windows.png" -sample "$((100 * scale))%" -depth 8 "$work/title-$1.png"
    focus "$window" || fail "the window cannot be focused"
    tries=100
    while :; do
        shot="$work/$1-client.png"
        /usr/bin/import -window root -crop "$crop" +repage -depth 8 "$shot" 2>/dev/null ||
            fail "no screenshot of the screen"
        [ "$(differing "$shot" "$work/title-$1.png")" = 0 ] && break
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$1: the title is not the replay's frame enlarged $scale times; see $shot"
        sleep 0.1
    done
    xdotool keydown Escape
    wait_end "$game_pid" 10 || fail "$1: Esc did not end the game"
    xdotool keyup Escape
}

# Set while Wine's session runs, LogPixels reaches each new program's system
# DPI; Wine 10 keeps the monitor at the DPI the session began with, as
# Windows keeps a monitor's scale apart from the system's, and frames the
# window for the system's.
hidpi_game hidpi-live
pass "LogPixels 192 set in a running session: the kit read $dpi dpi; the window centred, exactly the picture at scale $scale, the title enlarged $scale times pixel for pixel"

# A session begun at 192 dpi, as Windows takes LogPixels from the next
# sign-in: twice as large and as sharp.
stop_wine
hidpi_game hidpi
[ "$dpi $scale" = "192 2" ] || fail "in a session begun at LogPixels 192 the kit read $dpi dpi, scale $scale"
reset_dpi
pass "LogPixels 192: a 1280x960 client area, the title the replay's frame enlarged twice"

# --- Moved to a monitor of twice the DPI while the kit holds an unchanging
# frame: twice the size, and the frame enlarged at once, with no key to
# wake the hold. The probe's frame: a white pixel at (1, 1), a red one at
# (638, 478), on black.
dpi_dir=$(game_dir dpi-change "$root")
(cd "$dpi_dir" && exec wine "$dpi_probe" >"$dpi_dir/out.txt" 2>"$dpi_dir/stderr.txt") &
game_pid=$!
track_pid "$game_pid"
window=$(window_by_name "^dpi-probe\$" 20)
[ -n "$window" ] || fail "the DPI probe's window did not appear within 20 s"
focus "$window" || fail "the DPI probe's window cannot be focused"
wait_for_line "$dpi_dir/out.txt" "client: " 10 || fail "the DPI probe's window was not told of the new DPI"
grep -q "client: 1280x960" "$dpi_dir/out.txt" ||
    fail "after the move to 192 dpi the client area is not 1280x960: $(tr -d '\r' <"$dpi_dir/out.txt")"
/usr/bin/convert -size 1280x960 xc:black -fill white -draw "rectangle 2,2 3,3" \
    -fill red -draw "rectangle 1276,956 1277,957" -depth 8 "$work/dpi-twice.png"
await_frame "$work/dpi-twice.png" 30 || fail "after the move to 192 dpi the frame is not shown enlarged twice; see $shot"
grep -q "the window moved to a monitor of 192 dpi: scale 2" "$dpi_dir/Log.txt" || fail "Log.txt does not tell of the move"
xdotool keydown Escape
wait_end "$game_pid" 10 || fail "Esc did not end the DPI probe"
xdotool keyup Escape
[ "$end_status" -eq 0 ] || fail "the DPI probe exited with $end_status"
pass "moved to 192 dpi while holding: a 1280x960 client area and the frame enlarged twice at once"

# --- With no display Wine has no window to give: the game ends at once.
ends_without_display "$root" 20 "the window cannot be created" wine "$velmora"
pass "without a display: exits 0, Log.txt says why"

echo "e2e_wine: all passed"
