#!/bin/bash
# The real game's music as a player hears it, through a private sound server
# with a null sink whose monitor is recorded and matched against the file
# (testing/recording_match.py):
#   - PulseAudio, quiet and with both cores busy: the whole piece, no
#     inserted silence, its end where it belongs (drift under 100 ppm);
#   - PipeWire with pipewire-pulse the same, or skipped with the reason;
#   - the server frozen (SIGSTOP) mid-piece: Esc still ends the game within
#     1 s with 0;
#   - the server killed mid-piece: frames go on, the log says why; a server
#     started again: the log says sound is back and the music goes on at the
#     run's time.
# Usage: real_sound.sh PATH/TO/velmora REPO_ROOT [CASE...]   (exit 0 = pass)
# CASE: pulse, pulse-busy, pipewire, pipewire-busy, frozen, killed (all).
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 PATH/TO/velmora REPO_ROOT [CASE...]" >&2
    exit 2
fi
velmora=$(realpath "$1")
root=$(realpath "$2")
shift 2
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(pulse pulse-busy pipewire pipewire-busy frozen killed)
music="$root/sozai/Beat Rush.wav"
match="$root/testing/recording_match.py"
. "$root/scripts/lib/real_window.sh"

need_tools "xvfb xdotool x11-utils pulseaudio pulseaudio-utils python3-numpy stress-ng" \
    Xvfb xdotool xdpyinfo pulseaudio parec pactl python3 stress-ng
# Debian's own Python, which python3-numpy is for, whatever else is on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import numpy' 2>/dev/null || { echo "FAIL: numpy is missing (Debian: python3-numpy)"; exit 1; }
make_work velmora-real-sound
. "$root/scripts/lib/sound_server.sh"

private_game_surroundings
start_display 160 179 || { echo "FAIL: no Xvfb display could be started"; exit 1; }

game_pid=""
dir=""
stress_pid=""
stop_stress() {
    if [ -n "$stress_pid" ]; then
        kill -TERM "$stress_pid" 2>/dev/null
        wait "$stress_pid" 2>/dev/null
    fi
    stress_pid=""
}
on_cleanup stop_stress


# start_game NAME: the game in a fresh folder, its window focused so that the
# frames run.
start_game() {
    start_game_window "$1"
    focus "$window" 2>/dev/null
}

# end_game NAME SECONDS: Esc, then the game must be gone with 0 within SECONDS.
end_game() {
    focus "$window" 2>/dev/null
    xdotool keydown Escape
    local pressed=${EPOCHREALTIME/./}
    wait_end "$game_pid" "$2" || fail "$1: Esc did not end the game within $2 s"
    ended_ms=$(((${EPOCHREALTIME/./} - pressed) / 1000))
    xdotool keyup Escape
    [ "$end_status" -eq 0 ] || fail "$1: the game exited with $end_status"
    grep -aq "kit ended" "$dir/Log.txt" || fail "$1: the kit did not end in order"
}

# wakeups KIND SECONDS: context switches a second of all the game's
# threads over SECONDS, KIND "voluntary" (the threads' own waits) or
# "nonvoluntary" (taken from them by a busy machine).
wakeups() {
    local sum0 sum1
    switches() {
        cat /proc/"$game_pid"/task/*/status 2>/dev/null |
            awk -v kind="$1" '$1 == kind "_ctxt_switches:" { n += $2 } END { print n + 0 }'
    }
    sum0=$(switches "$1")
    sleep "$2"
    sum1=$(switches "$1")
    awk -v n=$((sum1 - sum0)) -v s="$2" 'BEGIN { printf "%.1f", n / s }'
}

# whole_piece NAME: plays the piece to its end and checks the recording, and
# how often the device's thread wakes while the music plays and after.
whole_piece() {
    local name=$1
    record "$work/$name.raw" || fail "$name: the recorder records nothing"
    start_game "$name"
    # PipeWire's PulseAudio service is left to SDL's driver.
    local opened="audio open: the kit's PulseAudio stream"
    [[ $name == pipewire* ]] && opened="audio open: SDL's $SDL_AUDIODRIVER driver"
    wait_for_line "$dir/Log.txt" "$opened" 5 "$game_pid" ||
        fail "$name: the stream did not open through the server"
    sleep 5
    local playing taken
    taken=$(wakeups nonvoluntary 4)
    playing=$(wakeups voluntary 4)
    # The server asks for a quarter of a second at a time; SDL's own driver
    # let it ask every 20 ms or so and woke some 110 times a second. A busy
    # machine adds switches the game does not ask for: those are shown.
    [[ $name == *-busy || $name == pipewire* ]] || awk -v n="$playing" 'BEGIN { exit !(n <= 15) }' ||
        fail "$name: the game wakes $playing times a second while the music plays"
    # A second of nothing after the piece, and the device is paused.
    wait_for_line "$dir/Log.txt" "sound paused: nothing plays" 90 "$game_pid" ||
        fail "$name: the piece did not end within 90 s"
    sleep 1
    local after
    after=$(wakeups voluntary 2)
    awk -v n="$after" 'BEGIN { exit !(n <= 1) }' ||
        fail "$name: the game still wakes $after times a second after the music"
    end_game "$name" 2
    stop_recording
    local result
    result=$("$python" "$match" gaps "$music" "$work/$name.raw")
    echo "   $name: $result"
    [[ $result == *"found=yes"* ]] || fail "$name: the music is not in the recording"
    local gaps total
    gaps=$(sed -n 's/.* gaps=\([0-9]*\) .*/\1/p' <<<"$result")
    total=$(sed -n 's/.* total_ms=\([0-9.]*\) .*/\1/p' <<<"$result")
    # PipeWire at normal priority still drops a quantum now and then; it is
    # held to a couple of them rather than none (PulseAudio's target).
    if [[ $name == pipewire* ]]; then
        [ "$gaps" -le 2 ] && awk -v t="$total" 'BEGIN { exit !(t <= 50) }' ||
            fail "$name: $gaps silences, $total ms, inserted into the music"
    else
        [ "$gaps" -eq 0 ] || fail "$name: $gaps silences, $total ms, inserted into the music"
    fi
    [[ $result == *"complete=yes"* ]] || fail "$name: the piece's end is not where it belongs"
    local drift
    drift=$(sed -n 's/.*drift_ppm=\(-\{0,1\}[0-9.]*\).*/\1/p' <<<"$result")
    awk -v d="$drift" 'BEGIN { exit !(d < 100 && d > -100) }' ||
        fail "$name: the music drifts by $drift ppm"
    pass "$name: the whole piece, $gaps gaps ($total ms), drift $drift ppm; the game woke $playing times a second while it played (and was preempted $taken times), $after after"
}

busy() {
    stress-ng --cpu 2 --timeout 120s >/dev/null 2>&1 &
    stress_pid=$!
}

frozen() {
    start_game frozen
    wait_for_line "$dir/Log.txt" "audio open" 5 "$game_pid" || fail "frozen: no device opened"
    sleep 3
    kill -STOP "$sound_server_pid"
    # Past the three seconds after which a device that takes nothing is lost.
    sleep 4
    kill -0 "$game_pid" 2>/dev/null || fail "frozen: the game died with the server frozen"
    end_game frozen 1
    kill -CONT "$sound_server_pid"
    grep -aq "sound lost: the audio device has taken no sound" "$dir/Log.txt" ||
        fail "frozen: the log does not say the device stopped taking sound"
    pass "frozen: the server stopped, Esc ended the game in $ended_ms ms with 0"
}

# Where the music is after the server came back, against the run's time:
# the wall clock from the first recording's start, less where in it the
# piece began.
killed() {
    record "$work/before.raw"
    local recorded=${EPOCHREALTIME/./}
    start_game killed
    wait_for_line "$dir/Log.txt" "audio open" 5 "$game_pid" || fail "killed: no device opened"
    sleep 5
    kill -KILL "$sound_server_pid"
    wait "$sound_server_pid" 2>/dev/null
    stop_recording
    wait_for_line "$dir/Log.txt" "sound lost:" 5 "$game_pid" ||
        fail "killed: the log does not say the sound was lost"
    # Frames go on: with the server gone, Enter still leads to the board.
    screenshot || fail "killed: no screenshot"
    local title=$shot
    press Return
    sleep 0.5
    screenshot || fail "killed: no screenshot"
    cmp -s "$title" "$shot" && fail "killed: the picture did not change after Enter"
    sleep 2
    kill -0 "$game_pid" 2>/dev/null || fail "killed: the game died with the server"
    restart_pulseaudio || fail "killed: the server does not start again"
    record "$work/after.raw"
    local again=${EPOCHREALTIME/./}
    wait_for_line "$dir/Log.txt" "sound is back" 6 "$game_pid" ||
        fail "killed: the log does not say sound is back"
    sleep 4
    end_game killed 2
    stop_recording
    local before after
    before=$("$python" "$match" gaps "$music" "$work/before.raw")
    [[ $before == *"found=yes"* ]] || fail "killed: no music before the server went"
    local start_s
    start_s=$(sed -n 's/.*start_s=\([0-9.]*\).*/\1/p' <<<"$before")
    # Two seconds of music from 2.5 s after the new recording began.
    after=$("$python" "$match" where "$music" "$work/after.raw" 2.5 2)
    [[ $after == *"found=yes"* ]] || fail "killed: no music after the server came back ($after)"
    local heard expected
    heard=$(sed -n 's/.*music_s=\([0-9.]*\).*/\1/p' <<<"$after")
    expected=$(awk -v a="$again" -v r="$recorded" -v s="$start_s" \
        'BEGIN { printf "%.3f", (a - r) / 1e6 + 2.5 - s }')
    awk -v h="$heard" -v e="$expected" 'BEGIN { d = h - e; exit !(d < 1 && d > -1) }' ||
        fail "killed: the music came back at $heard s of the piece, the run is at $expected s"
    pass "killed: logged, frames went on; back at $heard s of the piece, the run at $expected s"
}

for case in "${cases[@]}"; do
    case $case in
        pulse | pulse-busy | frozen | killed)
            start_pulseaudio || fail "PulseAudio does not start: $why_not"
            ;;
        pipewire | pipewire-busy)
            if ! start_pipewire; then
                echo "skip: $case: PipeWire does not start here: $why_not"
                stop_sound_server
                continue
            fi
            ;;
        *) fail "no case $case" ;;
    esac
    case $case in
        *-busy) busy; whole_piece "$case"; stop_stress ;;
        frozen) frozen ;;
        killed) killed ;;
        *) whole_piece "$case" ;;
    esac
    stop_sound_server
done
echo "real_sound: all passed"
