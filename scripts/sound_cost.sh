#!/usr/bin/env bash
# What the music costs the real game at start-up, in a private Xvfb, with
# the game's own pictures and, as "sozai/Beat Rush.wav", each of: nothing,
# the game's own music, a 2.9 kB WAV at 1 Hz (47 minutes at the device's
# rate) and a 60 MB WAV (11 minutes). Medians of RUNS start-ups each:
#   peak_kib   peak resident memory (VmHWM) a second after the title shows
#   load_ms    Log.txt's "kit started" to the music's line (the pictures
#              load in between too: compare with "none")
#   title_ms   Log.txt's "kit started" to "first picture shown" (the title)
# Fails when any music costs more than 1 MiB of peak memory over none.
# Usage: scripts/sound_cost.sh [BUILDDIR]       (default: build)
# SOUND_COST_RUNS (3); SOUND_COST_GAME names another build's velmora;
# SOUND_COST_DISPLAY (90) is the first of ten X displays tried
# (VELMORA_DISPLAYS="FIRST LAST", where set, is tried instead);
# SOUND_COST_SOUND=pulseaudio plays through a private PulseAudio with a null
# sink rather than SDL's dummy device.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
runs=${SOUND_COST_RUNS:-3}
first_display=${SOUND_COST_DISPLAY:-90}
if [ -z "${SOUND_COST_GAME:-}" ]; then
    cmake -S "$root" -B "$build" >/dev/null
    cmake --build "$build" --target velmora -j"$(nproc)" >/dev/null
fi
game=$(realpath "${SOUND_COST_GAME:-$build/velmora}")

. "$root/scripts/lib/real_window.sh"
make_work velmora-sound-cost
private_game_surroundings
if [ "${SOUND_COST_SOUND:-dummy}" = pulseaudio ]; then
    . "$root/scripts/lib/sound_server.sh"
    start_pulseaudio || fail "no PulseAudio: $why_not"
fi
start_display "$first_display" $((first_display + 9)) || fail "no Xvfb display could be started"

# shellcheck disable=SC2059 # the format is the two bytes being written
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
# wave FILE RATE CHANNELS BITS DATABYTES: integer PCM at one level.
wave() {
    local block=$(($3 * $4 / 8))
    {
        printf RIFF; le32 $((36 + $5)); printf 'WAVEfmt '; le32 16
        le16 1; le16 "$3"; le32 "$2"; le32 $(($2 * block)); le16 "$block"; le16 "$4"
        printf data; le32 "$5"
        head -c "$5" /dev/zero | tr '\0' '\100'
    } >"$1"
}

variants=(none game one-hertz long)
for variant in "${variants[@]}"; do
    mkdir -p "$work/$variant/sozai"
    ln -s "$root"/sozai/*.png "$work/$variant/sozai/"
done
ln -s "$root/sozai/Beat Rush.wav" "$work/game/sozai/Beat Rush.wav"
wave "$work/one-hertz/sozai/Beat Rush.wav" 1 1 8 2850
wave "$work/long/sozai/Beat Rush.wav" 22050 2 16 60000000

ms_of() { grep -a -m1 -F "$2" "$1" | cut -d: -f1; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# run VARIANT: one start-up; sets peak, load and title.
run() {
    local dir=$work/$1
    rm -f "$dir/Log.txt"
    (cd "$dir" && exec "$game" >/dev/null 2>&1) &
    pid=$!
    track_pid "$pid"
    wait_for_line "$dir/Log.txt" "first picture shown" 30 "$pid" || fail "$1: no title within 30 s"
    sleep 1
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill -TERM "$pid"
    wait_end "$pid" 10 || fail "$1: the game did not end within 10 s of SIGTERM"
    [ "$end_status" -eq 0 ] || fail "$1: the game exited with $end_status"
    local started
    started=$(ms_of "$dir/Log.txt" "kit started")
    load=$(($(ms_of "$dir/Log.txt" "sozai/Beat Rush.wav:") - started))
    title=$(($(ms_of "$dir/Log.txt" "first picture shown") - started))
}

printf '%-10s %10s %9s %8s %9s\n' music bytes peak_kib load_ms title_ms
declare -A peaks
for variant in "${variants[@]}"; do
    ps=() ls=() ts=()
    for _ in $(seq "$runs"); do
        run "$variant"
        ps+=("$peak") ls+=("$load") ts+=("$title")
    done
    bytes=$(stat -L -c %s "$work/$variant/sozai/Beat Rush.wav" 2>/dev/null || echo 0)
    peaks[$variant]=$(median "${ps[@]}")
    printf '%-10s %10s %9s %8s %9s\n' "$variant" "$bytes" "${peaks[$variant]}" \
        "$(median "${ls[@]}")" "$(median "${ts[@]}")"
done

status=0
for variant in game one-hertz long; do
    extra=$((peaks[$variant] - peaks[none]))
    if [ $extra -gt 1024 ]; then
        echo "FAIL: $variant costs $extra KiB of peak memory over no music"
        status=1
    fi
done
exit $status
