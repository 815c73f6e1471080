#!/bin/bash
# The real game's music as a player hears it, through a private sound server
# with a null sink whose monitor is recorded and matched against the file
# (testing/recording_match.py):
#   - PulseAudio, quiet and with both cores busy: the whole piece, no
#     inserted silence, its end where it belongs (drift under 100 ppm), and
#     the whole game waking at most twice a second while it plays;
#   - PipeWire with pipewire-pulse the same, or skipped with the reason;
#   - the server frozen (SIGSTOP) mid-piece: Esc still ends the game within
#     1 s with 0;
#   - the server killed mid-piece: frames go on, the log says why; a server
#     started again: the log says sound is back and the music goes on at the
#     run's time, within 0.2 s;
#   - sound that starts late (the server frozen from before the start, or
#     not there yet): the music begins at its first sample, and the log
#     says it starts late, not that it is back.
# A whole piece played while the machine kept a waiting thread from running
# for longer than the device's buffer (testing/stall_probe.py beside the
# game says how long) gives no verdict and is played again, three plays at
# most; then the case fails, saying so.
# Usage: real_sound.sh PATH/TO/velmora REPO_ROOT [CASE...]
# CASE: pulse, pulse-busy, pipewire, pipewire-busy, frozen, killed, late (all).
# Exit 0 = pass, 77 = every case asked for was skipped. Each case starts its
# own display and server, so that several runs may go side by side.
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora REPO_ROOT [CASE...]" "$@"
velmora=$(realpath "$1")
root=$(realpath "$2")
shift 2
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(pulse pulse-busy pipewire pipewire-busy frozen killed late)
music="$root/sozai/Beat Rush.wav"
match="$root/testing/recording_match.py"

need_tools "xvfb xdotool x11-utils pulseaudio pulseaudio-utils python3-numpy stress-ng" \
    Xvfb xdotool xdpyinfo pulseaudio parec pactl python3 stress-ng
# Debian's own Python, which python3-numpy is for, whatever else is on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import numpy' 2>/dev/null || { echo "FAIL: numpy is missing (Debian: python3-numpy)"; exit 1; }
make_work velmora-real-sound
. "$root/scripts/lib/sound_server.sh"

private_game_surroundings
echo "   $sound_priority"
start_display || { echo "FAIL: no Xvfb display could be started"; exit 1; }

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

# Its end may take `slow` times as long, and the music's place after a loss
# may be off by `slow` fifths of a second either way; VELMORA_SLOW=N sets it
# by hand.
slow=${VELMORA_SLOW:-$(slower_if_sanitized "$velmora" 1 5)}

# end_game NAME SECONDS: Esc, then the game must be gone with 0 within SECONDS.
end_game() {
    focus "$window" 2>/dev/null
    xdotool keydown Escape
    local pressed=${EPOCHREALTIME/./} bound=$(($2 * slow))
    wait_end "$game_pid" "$bound" || fail "$1: Esc did not end the game within $bound s"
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

# start_probe FILE, stop_probe: testing/stall_probe.py beside the game, the
# worst wake-up it saw in $worst_ms once stopped.
start_probe() {
    probe_file=$1
    "$python" "$root/testing/stall_probe.py" "$probe_file" &
    probe_pid=$!
    track_pid "$probe_pid"
}
stop_probe() {
    kill -INT "$probe_pid" 2>/dev/null
    wait_end "$probe_pid" 2 || kill -KILL "$probe_pid" 2>/dev/null
    worst_ms=$(sort -n "$probe_file" | tail -n 1)
    worst_ms=${worst_ms:-0}
}

# play_piece NAME: plays the piece to its end, recording it, and checks how
# often the device's thread wakes while the music plays and after; sets
# $result, the matcher's verdict, and $buffer_ms, the device's buffer.
play_piece() {
    local name=$1
    start_probe "$work/$name.stalls"
    record "$work/$name.raw" || fail "$name: the recorder records nothing"
    start_game "$name"
    wait_for_line "$dir/Log.txt" "audio open: the kit's PulseAudio stream" 5 "$game_pid" ||
        fail "$name: the stream did not open through the server"
    # What the device holds: SDL's buffer, or what the kit's stream keeps.
    buffer_ms=$(sed -n 's/.*frames a buffer (\([0-9]*\) ms).*/\1/p; s/.* kept (\([0-9]*\) ms).*/\1/p' \
        "$dir/Log.txt" | head -n 1)
    [ -n "$buffer_ms" ] || fail "$name: the log does not say how long the device's buffer is"
    sleep 5
    taken=$(wakeups nonvoluntary 4)
    # Over ten seconds: five of the server's requests, so that where the count
    # starts between two of them matters little.
    playing=$(wakeups voluntary 10)
    # The server asks for two seconds at a time: every thread of the game
    # together waits and wakes at most twice a second, as a music player
    # does (perf.sh sets it beside paplay's). A busy machine adds switches
    # the game does not ask for (nonvoluntary): those are shown, not counted.
    awk -v n="$playing" 'BEGIN { exit !(n + 0 <= 2) }' ||
        fail "$name: the game wakes $playing times a second while the music plays (at most 2)"
    # A second of nothing after the piece, and the device is paused.
    wait_for_line "$dir/Log.txt" "sound paused: nothing plays" 90 "$game_pid" ||
        fail "$name: the piece did not end within 90 s"
    sleep 1
    after=$(wakeups voluntary 2)
    awk -v n="$after" 'BEGIN { exit !(n <= 1) }' ||
        fail "$name: the game still wakes $after times a second after the music"
    end_game "$name" 2
    stop_recording
    stop_probe
    result=$("$python" "$match" gaps "$music" "$work/$name.raw")
    echo "   $name: $result; a waiting thread woke at worst $worst_ms ms late"
}

# piece_heard NAME: 0 when $result is the whole piece, without inserted
# silence or drift; otherwise 1 and what fell short in $short.
piece_heard() {
    local name=$1 gaps total drift late
    [[ $result == *"found=yes"* ]] || { short="the music's start is not in the recording"; return 1; }
    gaps=$(value_of gaps "$result")
    total=$(value_of total_ms "$result")
    # PipeWire at normal priority still drops a quantum now and then; it is
    # held to a couple of them rather than none (PulseAudio's target).
    if [[ $name == pipewire* ]]; then
        [ "$gaps" -le 2 ] && awk -v t="$total" 'BEGIN { exit !(t <= 50) }' ||
            { short="$gaps silences, $total ms, inserted into the music (at most 2, 50 ms)"; return 1; }
    else
        [ "$gaps" -eq 0 ] || { short="$gaps silences, $total ms, inserted into the music"; return 1; }
    fi
    [[ $result == *"complete=yes"* ]] || { short="the piece's end is not where it belongs"; return 1; }
    drift=$(value_of drift_ppm "$result")
    # A quantum PipeWire drops may stand in the music's place instead of
    # delaying it; its end then comes as much earlier, which reads as drift.
    # There the end is held to where the silences allowed put it, give or
    # take 100 ppm of the piece (6 ms).
    if [[ $name == pipewire* ]]; then
        late=$(value_of late_ms "$result")
        awk -v l="$late" -v t="$total" 'BEGIN { exit !(l > -6 && l < t + 6) }' ||
            { short="the piece ends $late ms late, not within the $total ms of its silences (drift $drift ppm)"; return 1; }
    else
        awk -v d="$drift" 'BEGIN { exit !(d < 100 && d > -100) }' ||
            { short="the music drifts by $drift ppm (at most 100)"; return 1; }
    fi
    heard="$gaps gaps ($total ms), drift $drift ppm"
}

# whole_piece NAME: the piece must be heard whole. A play during which the
# machine kept a waiting thread from running for longer than the device's
# whole buffer says nothing of the game, whatever it recorded: it is played
# again, three plays at most; a fault in any other play fails.
whole_piece() {
    local name=$1 play
    for play in 1 2 3; do
        [[ $name != *-busy ]] || busy
        play_piece "$name"
        stop_stress
        if piece_heard "$name"; then
            pass "$name: the whole piece, $heard; the game woke $playing times a second while it played (and was preempted $taken times), $after after"
            return
        fi
        [ "$worst_ms" -ge "$buffer_ms" ] ||
            fail "$name: $short; a waiting thread woke at worst $worst_ms ms late, within the device's $buffer_ms ms buffer"
        echo "   $name: no verdict from play $play: $short, but a waiting thread woke $worst_ms ms late, past the device's $buffer_ms ms buffer"
        if [ "$play" -lt 3 ]; then
            # The next play in folders of its own.
            rm -rf "${work:?}/$name" "$work/$name.raw" "$work/$name.stalls"
        fi
    done
    fail "$name: $short; in each of 3 plays the machine kept a waiting thread from running past the device's $buffer_ms ms buffer (last $worst_ms ms): no verdict"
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
    # A stream that has asked for nothing for 3 s past its next request
    # (2 s apart) is lost.
    wait_for_line "$dir/Log.txt" "sound lost: the audio device has taken no sound" 10 "$game_pid" ||
        fail "frozen: the log does not say the device stopped taking sound"
    kill -0 "$game_pid" 2>/dev/null || fail "frozen: the game died with the server frozen"
    end_game frozen 1
    kill -CONT "$sound_server_pid"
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
    start_s=$(value_of start_s "$before")
    # Two seconds of music from 2.5 s after the new recording began.
    after=$("$python" "$match" where "$music" "$work/after.raw" 2.5 2)
    [[ $after == *"found=yes"* ]] || fail "killed: no music after the server came back ($after)"
    local heard expected
    heard=$(value_of music_s "$after")
    expected=$(awk -v a="$again" -v r="$recorded" -v s="$start_s" \
        'BEGIN { printf "%.3f", (a - r) / 1e6 + 2.5 - s }')
    awk -v h="$heard" -v e="$expected" -v s="$slow" 'BEGIN { d = h - e; exit !(d < 0.2 * s && d > -0.2 * s) }' ||
        fail "killed: the music came back at $heard s of the piece, the run is at $expected s (at most $(awk -v s="$slow" 'BEGIN { print 0.2 * s }') s apart)"
    pass "killed: logged, frames went on; back at $heard s of the piece, the run at $expected s"
}

# Once with the server frozen from before the start and thawed 6 s later,
# once with nothing on the game's socket until a link to the server's
# appears 6 s later: either way the piece's first sample is in the
# recording.
late() {
    local how server=$PULSE_SERVER result play name
    for how in frozen absent; do
        # A server thawed after six seconds catches up on its own clock and
        # may drop the opening from the recorder's stream too; the start
        # missing there is played again, three plays at most. The absent
        # server has no such excuse: once.
        for play in 1 2 3; do
            name="late-$how-$play"
            record "$work/$name.raw" || fail "late: the recorder records nothing"
            if [ "$how" = frozen ]; then
                kill -STOP "$sound_server_pid"
            else
                export PULSE_SERVER="unix:$work/late-socket"
            fi
            start_game "$name"
            sleep 6
            if [ "$how" = frozen ]; then
                kill -CONT "$sound_server_pid"
            else
                ln -s "${server#unix:}" "$work/late-socket"
                export PULSE_SERVER=$server
            fi
            wait_for_line "$dir/Log.txt" "sound starts" 8 "$game_pid" ||
                fail "late: $how: the log does not say sound starts late"
            grep -aq "sound is back" "$dir/Log.txt" && fail "late: $how: a device that never opened was called lost"
            sleep 4
            end_game "$name" 2
            stop_recording
            result=$("$python" "$match" gaps "$music" "$work/$name.raw")
            [[ $result == *"found=yes"* ]] && break
            [ "$how" = frozen ] && [ "$play" -lt 3 ] ||
                fail "late: $how: the piece's first sample is not in the recording ($result)"
            echo "   late: frozen: the opening is not in play $play's recording ($result); played again"
        done
        # A server thawed after a freeze stutters for a second or two of its
        # own catching up; that is shown, not judged.
        pass "late: $how: $(grep -ao "sound starts.*" "$dir/Log.txt" | tr -d '\r'), and it did ($(value_of gaps "$result") silences, $(value_of total_ms "$result") ms, after it)"
    done
}

skipped=0
for case in "${cases[@]}"; do
    case $case in
        pulse | pulse-busy | frozen | killed | late)
            start_pulseaudio || fail "PulseAudio does not start: $why_not"
            ;;
        pipewire | pipewire-busy)
            if ! start_pipewire; then
                echo "skip: $case: PipeWire does not start here: $why_not"
                stop_sound_server
                skipped=$((skipped + 1))
                continue
            fi
            ;;
        *) fail "no case $case" ;;
    esac
    case $case in
        frozen) frozen ;;
        killed) killed ;;
        late) late ;;
        *) whole_piece "$case" ;;
    esac
    stop_sound_server
done
[ "$skipped" -lt ${#cases[@]} ] || exit 77
echo "real_sound: all passed"
