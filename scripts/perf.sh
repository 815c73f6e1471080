#!/usr/bin/env bash
# Whole-program figures in a real window: the game beside
# velmora-baseline-sdl, a bare SDL program showing a similar frame the same
# way, and velmora-idle-floor-sdl, the least a 60 Hz SDL program with a still
# picture and an open audio device costs, interleaved under one private
# Xvfb. One line per figure, "name: value unit". Beside CPU: wake-ups a
# second (context switches, voluntary and not) of the game's main thread
# and of the whole process, on the idle title and board while the music
# plays and after it has ended, and key press to changed pixels on the board
# (velmora-key-probe: an XTest key, then the window read until it differs),
# from the hold and running (VELMORA_HOLD=off); where /dev/uinput can be
# written, the same from a game controller the probe makes, and the
# wake-ups on the idle board while it is connected.
# Usage: scripts/perf.sh [BUILDDIR]      (default: build)
# PERF_STARTS (5) start-ups of each program, PERF_RUNS (3) steady runs of
# each, PERF_HOLD (8) seconds per steady window; medians are shown.
# PERF_MUSIC_S (74) seconds after its start at which the music has ended and
# the device has closed (it plays on for what the server holds);
# PERF_PRESSES (15) key presses per latency figure.
# PERF_GAME names another build of the game to measure instead;
# PERF_SCALE (unset) the window's whole-number scale, given the game as
# GDK_SCALE on a 3840 x 2160 screen, so that figures at 1 and 2 compare;
# VELMORA_DISPLAYS ("90 120") the range of X display numbers to try.
# With weston installed the start-ups are also timed on native Wayland, the
# game's window in a weston nested in the same Xvfb (window_game_wayland);
# PERF_WAYLAND=off leaves them out.
#
# The audio device is SDL's dummy one: it pulls and mixes like a real one,
# so the mixing thread's work and the loaded music count, on machines with
# no sound card too. PERF_SOUND=pulseaudio or pipewire plays through a
# private PulseAudio or PipeWire with a null sink instead
# (scripts/lib/sound_server.sh); wakeups_*_process on the title and board
# are then the whole game's while the music plays through it, and
# wakeups_paplay_* a music player's (paplay, at its own latency and at 2 s)
# playing the same file on the same server in the same run, with the ratios.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
starts=${PERF_STARTS:-5}
runs=${PERF_RUNS:-3}
hold=${PERF_HOLD:-8}
music_s=${PERF_MUSIC_S:-74}
presses=${PERF_PRESSES:-15}
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${TEST_PACKAGES[@]}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target velmora velmora-baseline-sdl velmora-idle-floor-sdl \
    velmora-key-probe -j"$(nproc)" >/dev/null
game=$(realpath "${PERF_GAME:-$build/velmora}")
baseline="$build/bench/velmora-baseline-sdl"
floor="$build/bench/velmora-idle-floor-sdl"
probe="$build/bench/velmora-key-probe"
for program in "$baseline" "$floor" "$probe"; do
    if [ ! -x "$program" ]; then
        echo "perf: $program was not built (are libbenchmark-dev and libxtst-dev installed?)" >&2
        exit 1
    fi
done

. "$root/scripts/lib/real_window.sh"
make_work velmora-perf
private_game_surroundings
if [ -n "${PERF_SCALE:-}" ]; then
    [[ $PERF_SCALE =~ ^[1-4]$ ]] || fail "PERF_SCALE is '$PERF_SCALE', not 1 to 4"
    export GDK_SCALE=$PERF_SCALE
    xvfb_screen=3840x2160x24
fi
case "${PERF_SOUND:-dummy}" in
    dummy) ;;
    pulseaudio | pipewire)
        . "$root/scripts/lib/sound_server.sh"
        "start_$PERF_SOUND" || fail "no $PERF_SOUND: $why_not"
        ;;
    *) fail "PERF_SOUND is '$PERF_SOUND', not dummy, pulseaudio or pipewire" ;;
esac
read -r display_from display_to <<<"${VELMORA_DISPLAYS:-90 120}"
start_display "$display_from" "$display_to" ||
    fail "no Xvfb display could be started (tried :$display_from to :$display_to)"

# A weston in the Xvfb for the native Wayland start-ups: its socket name in
# $wayland_socket, empty without weston.
wayland_socket=""
if [ "${PERF_WAYLAND:-on}" != off ] && command -v weston >/dev/null; then
    weston --backend=x11-backend.so --use-pixman --socket=velmora-perf --idle-time=0 \
        --width=1400 --height=1100 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    stop_weston() { kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; }
    on_cleanup stop_weston
    for _ in $(seq 50); do
        [ -S "$XDG_RUNTIME_DIR/velmora-perf" ] && break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/velmora-perf" ] || fail "weston did not start; see $work/weston.log"
    wayland_socket=velmora-perf
fi

# CPU time in ns of every thread of process $1 so far.
cpu_ns() {
    local sum=0 file ns
    for file in /proc/"$1"/task/*/schedstat; do
        { read -r ns _ <"$file"; } 2>/dev/null || continue
        sum=$((sum + ns))
    done
    echo "$sum"
}

# launch NAME PROGRAM: starts PROGRAM in a fresh directory holding sozai/ and
# waits for the "first frame shown" and "first picture shown" lines on its
# standard error (the game's log). Sets pid, dir, and window_ms and
# picture_ms, from just before the fork to each line: the first frame sent
# to the window (black, for the game) and the first one not all black.
launch() {
    dir=$(mktemp -d "$work/$1-XXXX")
    ln -s "$root/sozai" "$dir/sozai"
    mkfifo "$dir/stderr.fifo"
    local start=${EPOCHREALTIME/./} shown="" pictured="" line
    launched_us=$start
    (cd "$dir" && exec "$2" 2>stderr.fifo >/dev/null) &
    pid=$!
    track_pid "$pid"
    exec {err}<"$dir/stderr.fifo"
    while IFS= read -r -t 30 -u "$err" line; do
        printf '%s\n' "$line" >>"$dir/stderr.txt"
        local now=${EPOCHREALTIME/./}
        [[ -z $shown && $line == *"first frame shown"* ]] && shown=$now
        if [[ $line == *"first picture shown"* ]]; then
            pictured=$now
            break
        fi
    done
    # Drained to the end, so that the program never blocks on a full pipe.
    cat <&"$err" >>"$dir/stderr.txt" &
    drain=$!
    exec {err}<&-
    [ -n "$shown" ] || fail "$1 showed no frame within 30 s; see $dir/stderr.txt"
    [ -n "$pictured" ] || fail "$1 showed no picture within 30 s; see $dir/stderr.txt"
    window_ms=$(awk -v us=$((shown - start)) 'BEGIN { printf "%.1f", us / 1000 }')
    picture_ms=$(awk -v us=$((pictured - start)) 'BEGIN { printf "%.1f", us / 1000 }')
}

# Ends the program launched last as closing its window would, and waits.
finish() {
    kill -TERM "$pid"
    wait_end "$pid" 10 || fail "pid $pid did not end within 10 s of SIGTERM"
    [ "$end_status" -eq 0 ] || fail "pid $pid exited with $end_status"
    pid=""
    wait "$drain"
}

# Context switches, voluntary and not, of the threads of process $1 so far,
# or of its main thread alone with "main" as $2.
# "voluntary" as $3 counts only the threads' own waits, not preemptions.
switches() {
    local sum=0 file n
    local files=(/proc/"$1"/task/*/status)
    [ "${2:-}" = main ] && files=("/proc/$1/task/$1/status")
    for file in "${files[@]}"; do
        n=$(awk -v kind="${3:-}" '/ctxt_switches/ && (kind == "" || $1 == kind "_ctxt_switches:") { n += $2 }
                END { print n + 0 }' \
            "$file" 2>/dev/null) || continue
        sum=$((sum + n))
    done
    echo "$sum"
}

# hold: the CPU of the program launched last and of the X server over $hold
# seconds, as percent of one core, and the program's wake-ups a second:
# sets program_pct, xserver_pct, main_wps, process_wps and own_wps (the
# whole process's voluntary switches alone).
hold_steady() {
    local p0 x0 t0 p1 x1 t1 m0 w0 m1 w1 v0 v1
    p0=$(cpu_ns "$pid") x0=$(cpu_ns "$xvfb_pid") m0=$(switches "$pid" main) w0=$(switches "$pid")
    v0=$(switches "$pid" all voluntary)
    t0=${EPOCHREALTIME/./}
    sleep "$hold"
    p1=$(cpu_ns "$pid") x1=$(cpu_ns "$xvfb_pid") m1=$(switches "$pid" main) w1=$(switches "$pid")
    v1=$(switches "$pid" all voluntary)
    t1=${EPOCHREALTIME/./}
    own_wps=$(awk -v n=$((v1 - v0)) -v us=$((t1 - t0)) 'BEGIN { printf "%.1f", n * 1e6 / us }')
    program_pct=$(awk -v n=$((p1 - p0)) -v us=$((t1 - t0)) 'BEGIN { printf "%.2f", n / us / 10 }')
    xserver_pct=$(awk -v n=$((x1 - x0)) -v us=$((t1 - t0)) 'BEGIN { printf "%.2f", n / us / 10 }')
    main_wps=$(awk -v n=$((m1 - m0)) -v us=$((t1 - t0)) 'BEGIN { printf "%.1f", n * 1e6 / us }')
    process_wps=$(awk -v n=$((w1 - w0)) -v us=$((t1 - t0)) 'BEGIN { printf "%.1f", n * 1e6 / us }')
}

# Sleeps until the program launched last has run for $1 seconds.
sleep_until_age() {
    local age
    age=$(awk -v start="$launched_us" -v now="${EPOCHREALTIME/./}" 'BEGIN { print (now - start) / 1e6 }')
    awk -v a="$age" -v want="$1" 'BEGIN { exit !(a < want) }' &&
        sleep "$(awk -v a="$age" -v want="$1" 'BEGIN { print want - a }')"
    return 0
}

# key_latency_ms X KEY KEY: the median of velmora-key-probe on the board's
# marker row from X on, the keys in turn, each after a pause long enough for
# the game to settle into its hold.
key_latency_ms() {
    local out
    out=$("$probe" "$window" "$1" 108 110 36 300 "$presses" "$2" "$3") ||
        fail "the key probe failed: $out"
    awk '/^median_us:/ { printf "%.2f", $2 / 1000 }' <<<"$out"
}

peak_rss_mib() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

# The rate from the last "N frames shown in T ms" line in $dir/stderr.txt,
# over the N - 1 periods between the first frame and the last.
frame_rate() {
    sed -n 's/^\([0-9]*:\)\{0,1\}\([0-9]*\) frames shown in \([0-9]*\) ms.*/\2 \3/p' \
        "$dir/stderr.txt" | tail -n 1 |
        awk '{ n = $1; t = $2 }
             END { if (t > 0) printf "%.2f", (n - 1) * 1000 / t; else print "none" }'
}

# Quicker than the tests' press: the figures were taken with these holds.
press_s=0.06

# Every measurement is one "NAME VALUE" line in one file; the report at the
# end is a table over them.
samples="$work/samples.txt"
sample() { echo "$1 $2" >>"$samples"; }

for _ in $(seq "$starts"); do
    launch game "$game"
    game_size=$(sed -n 's/.*window open: \([0-9]*x[0-9]*\) .*/\1/p' "$dir/stderr.txt" | head -n 1)
    sample game_windows "$window_ms"; sample game_pictures "$picture_ms"
    finish
    launch baseline "$baseline"
    sample base_windows "$window_ms"; sample base_pictures "$picture_ms"
    finish
    if [ -n "$wayland_socket" ]; then
        # No X server in sight: the kit goes native, as on a Wayland-only desktop.
        DISPLAY="" WAYLAND_DISPLAY=$wayland_socket launch game_wayland "$game"
        sample wayland_windows "$window_ms"; sample wayland_pictures "$picture_ms"
        finish
    fi
done

# The title, Enter, then six discs in each column: 42, the busiest frame,
# with a line of four.
to_the_full_board() {
    press Return
    for column in 1 2 3 4 5 6 7; do
        for _ in 1 2 3 4 5 6; do press space; done
        if [ "$column" -lt 7 ]; then press Right; fi
    done
}

# The game launched last, its window found and focused: sets window.
focused_window() {
    # With no window manager the window has no focus, and the game waits
    # for it.
    window=$(window_by_class "$velmora_class" 5)
    [ -n "$window" ] || fail "the game's window cannot be found"
    focus "$window"
}

for _ in $(seq "$runs"); do
    launch game "$game"
    focused_window
    sleep 1
    hold_steady
    sample title_program "$program_pct"; sample title_x "$xserver_pct"
    sample title_main "$main_wps"; sample title_proc "$process_wps"; sample title_own "$own_wps"
    to_the_full_board
    sleep 1
    hold_steady
    sample board_program "$program_pct"; sample board_x "$xserver_pct"
    sample board_main "$main_wps"; sample board_proc "$process_wps"; sample board_own "$own_wps"
    # The music plays from the start, so this peak includes it.
    sample game_rss "$(peak_rss_mib)"
    # The marker stands over the last column.
    sample latency_held "$(key_latency_ms 340 Left Right)"
    # A controller plugged in and left untouched on the idle board, then
    # its D-pad from the hold; only where uinput can make one.
    if [ -w /dev/uinput ]; then
        "$probe" "$window" 0 0 1 1 $(((hold + 3) * 1000)) 0 pad:Left >/dev/null &
        pad_pid=$!
        track_pid "$pad_pid"
        sleep 2
        hold_steady
        sample pad_board_main "$main_wps"; sample pad_board_proc "$process_wps"
        wait "$pad_pid" || fail "the controller probe failed"
        untrack_pid "$pad_pid"
        sample pad_latency_held "$(key_latency_ms 340 pad:Left pad:Right)"
    fi
    finish
    sample game_fps "$(frame_rate)"

    # The same after the music has ended.
    launch game "$game"
    focused_window
    sleep_until_age "$music_s"
    hold_steady
    sample after_title_program "$program_pct"; sample after_title_main "$main_wps"
    sample after_title_proc "$process_wps"
    to_the_full_board
    sleep 1
    hold_steady
    sample after_board_program "$program_pct"; sample after_board_main "$main_wps"
    sample after_board_proc "$process_wps"
    finish

    # Running, never held: the latency a frame loop gives, and its rate.
    VELMORA_HOLD=off launch game "$game"
    focused_window
    sleep 0.5
    press Return
    sample latency_running "$(key_latency_ms 110 Right Left)"
    finish
    sample running_fps "$(frame_rate)"

    # A music player on the same server and file, counted alike: the game's
    # figures while its music plays are read against it.
    if [ -n "${PULSE_SERVER:-}" ]; then
        for latency in default 2000; do
            player=(paplay --server="$PULSE_SERVER")
            [ "$latency" = default ] || player+=(--latency-msec="$latency")
            "${player[@]}" "$root/sozai/Beat Rush.wav" &
            pid=$!
            track_pid "$pid"
            sleep 5
            hold_steady
            sample "paplay_${latency}_proc" "$process_wps"
            sample "paplay_${latency}_own" "$own_wps"
            kill -TERM "$pid"
            wait "$pid" 2>/dev/null || true
            untrack_pid "$pid"
            pid=""
        done
    fi

    launch baseline "$baseline"
    sleep 1
    hold_steady
    sample base_program "$program_pct"; sample base_x "$xserver_pct"
    sample base_rss "$(peak_rss_mib)"
    finish
    sample base_fps "$(frame_rate)"

    launch floor "$floor"
    sleep 1
    hold_steady
    sample floor_program "$program_pct"; sample floor_x "$xserver_pct"
    finish
    sample floor_fps "$(frame_rate)"
done

# The figures, in the order they are printed: "NAME HOW A [B] UNIT", where
# HOW is median (of the samples named A), or sum, ratio or minus of the
# figures A and B printed above.
figures="
window_game median game_windows ms
window_baseline median base_windows ms
window_game_vs_baseline ratio window_game window_baseline x
picture_game median game_pictures ms
picture_baseline median base_pictures ms
picture_game_minus_baseline minus picture_game picture_baseline ms
window_game_wayland median wayland_windows ms
picture_game_wayland median wayland_pictures ms
window_game_wayland_minus_x11 minus window_game_wayland window_game ms
cpu_title_program median title_program %
cpu_title_xserver median title_x %
cpu_title_total sum cpu_title_program cpu_title_xserver %
cpu_board_program median board_program %
cpu_board_xserver median board_x %
cpu_board_total sum cpu_board_program cpu_board_xserver %
cpu_baseline_program median base_program %
cpu_baseline_xserver median base_x %
cpu_baseline_total sum cpu_baseline_program cpu_baseline_xserver %
cpu_floor_program median floor_program %
cpu_floor_xserver median floor_x %
cpu_floor_total sum cpu_floor_program cpu_floor_xserver %
cpu_floor_vs_baseline ratio cpu_floor_total cpu_baseline_total x
cpu_title_vs_baseline ratio cpu_title_total cpu_baseline_total x
cpu_board_vs_baseline ratio cpu_board_total cpu_baseline_total x
cpu_title_vs_floor ratio cpu_title_total cpu_floor_total x
cpu_board_vs_floor ratio cpu_board_total cpu_floor_total x
peak_rss_game median game_rss MiB
peak_rss_baseline median base_rss MiB
peak_rss_game_vs_baseline ratio peak_rss_game peak_rss_baseline x
fps_game median game_fps frames/s
fps_baseline median base_fps frames/s
fps_floor median floor_fps frames/s
fps_game_never_held median running_fps frames/s
wakeups_title_main median title_main /s
wakeups_title_process median title_proc /s
wakeups_board_main median board_main /s
wakeups_board_process median board_proc /s
wakeups_title_process_voluntary median title_own /s
wakeups_board_process_voluntary median board_own /s
wakeups_paplay_process median paplay_default_proc /s
wakeups_paplay_process_voluntary median paplay_default_own /s
wakeups_paplay_2000ms_process median paplay_2000_proc /s
wakeups_paplay_2000ms_process_voluntary median paplay_2000_own /s
wakeups_title_process_vs_paplay ratio wakeups_title_process wakeups_paplay_process x
wakeups_board_process_vs_paplay ratio wakeups_board_process wakeups_paplay_process x
wakeups_title_voluntary_vs_paplay ratio wakeups_title_process_voluntary wakeups_paplay_process_voluntary x
wakeups_title_voluntary_vs_paplay_2000ms ratio wakeups_title_process_voluntary wakeups_paplay_2000ms_process_voluntary x
cpu_title_after_music_program median after_title_program %
wakeups_title_after_music_main median after_title_main /s
wakeups_title_after_music_process median after_title_proc /s
cpu_board_after_music_program median after_board_program %
wakeups_board_after_music_main median after_board_main /s
wakeups_board_after_music_process median after_board_proc /s
key_to_pixels_board_idle median latency_held ms
key_to_pixels_board_running median latency_running ms
wakeups_board_controller_connected_main median pad_board_main /s
wakeups_board_controller_connected_process median pad_board_proc /s
controller_to_pixels_board_idle median pad_latency_held ms
"

echo "machine: $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "window_game_size: $game_size"
[ -w /dev/uinput ] || echo "controller figures: none, /dev/uinput cannot be written here"
# fps_game: held, the game shows a frame only when something changed, so
# over a run with holds the rate is lower; fps_game_never_held is its pacing.
awk -v figures="$figures" '
    { all[$1] = all[$1] " " $2 }
    function median(name,   v, n, i, j, t) {
        n = split(all[name], v, " ")
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n ? v[int((n + 1) / 2)] : "none"
    }
    END {
        lines = split(figures, line, "\n")
        for (l = 1; l <= lines; l++) {
            if (split(line[l], f, " ") == 0) continue
            a = got[f[3]] + 0; b = got[f[4]] + 0
            if (f[2] == "median") { got[f[1]] = median(f[3]); unit = f[4] }
            else if (got[f[3]] == "none" || got[f[4]] == "none") { got[f[1]] = "none"; unit = f[5] }
            else {
                unit = f[5]
                if (f[2] == "sum") got[f[1]] = sprintf("%.2f", a + b)
                else if (f[2] == "minus") got[f[1]] = sprintf("%.1f", a - b)
                else got[f[1]] = b > 0 ? sprintf("%.2f", a / b) : "inf"
            }
            print f[1] ": " got[f[1]] " " unit
        }
    }' "$samples"
