# shellcheck shell=bash disable=SC2034,SC2154 # why_not is read, work set, by the scripts around it
# A private sound server for a real-window test or a figures script: a
# PulseAudio, or a PipeWire with its PulseAudio service, each with one null
# sink whose monitor parec records. Sourced after real_window.sh, once
# make_work and private_game_surroundings have run:
#
#   start_pulseaudio          # 0 once it answers; PULSE_SERVER exported
#   start_pipewire            # the same, or 1 with the reason in $why_not
#   record FILE               # parec of the sink's monitor; $record_pid
#   stop_sound_server         # also at exit
#
# The game plays through SDL's pulseaudio driver to either, at normal
# priority. The server and the recorder are raised above the rest of the
# machine where the system allows it (nice -10; a desktop's server has
# realtime rights through rtkit): on a machine busy with other work a server
# held back renders late and then asks the game for more than any buffer
# holds, a silence that is not the game's. $sound_priority says which.

sound_rate=44100
# What the recorder and the stream that keeps the sink running ask for:
# PipeWire runs its whole graph at the smallest asked for, and without
# realtime rights a 20 ms graph runs dry itself; it gets 100.
sound_latency_ms=${SOUND_LATENCY_MS:-20}
sound_pids=()
sound_dir=""
if nice -n -10 true 2>/dev/null; then
    sound_raised=(nice -n -10)
    sound_priority="the sound server and recorder at nice -10"
else
    sound_raised=()
    sound_priority="the sound server and recorder at normal priority (no right to raise them)"
fi

# pactl, told which server.
pa() { pactl --server="$PULSE_SERVER" "$@"; }

# Waits up to 5 s for the server to answer with its null sink as default.
await_sink() {
    local _
    for _ in $(seq 50); do
        pa info 2>/dev/null | grep -q '^Default Sink: velmora$' && return 0
        sleep 0.1
    done
    return 1
}

sound_surroundings() {
    sound_dir=$(mktemp -d "$work/sound-XXXX")
    mkdir -m 700 "$sound_dir/home" "$sound_dir/runtime"
    export PULSE_SERVER="unix:$sound_dir/native"
    export SDL_AUDIODRIVER=${SOUND_SDL_DRIVER:-pulseaudio}
    unset PULSE_SINK
}

# A null sink with nothing playing renders two seconds at a time, and holds
# every stream that starts meanwhile (the recorder's too) for that long; a
# desktop's sound card runs at its own short period. A silent stream that
# asks for little latency keeps the null sink at such a period.
keep_sink_running() {
    pacat --server="$PULSE_SERVER" --raw --format=s16le --channels=1 --rate="$sound_rate" \
        --latency-msec="$sound_latency_ms" </dev/zero >/dev/null 2>&1 &
    sound_pids+=("$!")
    sleep 0.5
}

# pulseaudio_on_socket LOG: a PulseAudio on the socket PULSE_SERVER names.
pulseaudio_on_socket() {
    HOME="$sound_dir/home" XDG_RUNTIME_DIR="$sound_dir/runtime" \
        PULSE_RUNTIME_PATH="$sound_dir/runtime/pulse" PULSE_STATE_PATH="$sound_dir/state" \
        "${sound_raised[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
        --use-pid-file=no --log-target="file:$sound_dir/$1" \
        -L "module-native-protocol-unix socket=${PULSE_SERVER#unix:} auth-anonymous=1" \
        -L "module-null-sink sink_name=velmora rate=$sound_rate" >/dev/null 2>&1 &
    sound_server_pid=$!
    sound_pids+=("$sound_server_pid")
    await_sink || return 1
    keep_sink_running
}

start_pulseaudio() {
    command -v pulseaudio >/dev/null || { why_not="pulseaudio is not installed"; return 1; }
    sound_surroundings
    sound_latency_ms=${SOUND_LATENCY_MS:-20}
    pulseaudio_on_socket server.log || why_not="pulseaudio does not answer"
}

# Kills the PulseAudio started last and starts another on the same socket.
restart_pulseaudio() {
    kill -KILL "$sound_server_pid" 2>/dev/null
    wait "$sound_server_pid" 2>/dev/null
    rm -f "${PULSE_SERVER#unix:}"
    pulseaudio_on_socket server-again.log
}

# PipeWire, WirePlumber to link the streams, and pipewire-pulse, on a bus of
# their own; 1 with $why_not when any of them is missing or will not start.
start_pipewire() {
    local tool
    for tool in pipewire pipewire-pulse wireplumber dbus-daemon; do
        command -v "$tool" >/dev/null || { why_not="$tool is not installed"; return 1; }
    done
    sound_surroundings
    sound_latency_ms=${SOUND_LATENCY_MS:-100}
    local env=(HOME="$sound_dir/home" XDG_RUNTIME_DIR="$sound_dir/runtime"
        PIPEWIRE_RUNTIME_DIR="$sound_dir/runtime" XDG_CONFIG_HOME="$sound_dir/home/.config"
        XDG_STATE_HOME="$sound_dir/state" DISPLAY=)
    mkdir -p "$sound_dir/home/.config/pipewire/pipewire-pulse.conf.d"
    # The PulseAudio service on the test's socket; no realtime rights.
    cat >"$sound_dir/home/.config/pipewire/pipewire-pulse.conf.d/velmora.conf" <<EOF
pulse.properties = { server.address = [ "$PULSE_SERVER" ] }
EOF
    env "${env[@]}" dbus-daemon --session --nofork --nopidfile \
        --address="unix:path=$sound_dir/bus" >/dev/null 2>&1 &
    sound_pids+=("$!")
    local bus="unix:path=$sound_dir/bus" _
    for _ in $(seq 50); do [ -S "$sound_dir/bus" ] && break; sleep 0.1; done
    env "${env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" "${sound_raised[@]}" pipewire \
        >"$sound_dir/server.log" 2>&1 &
    sound_server_pid=$!
    sound_pids+=("$sound_server_pid")
    sleep 0.5
    env "${env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" wireplumber >"$sound_dir/wireplumber.log" 2>&1 &
    sound_pids+=("$!")
    env "${env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" "${sound_raised[@]}" pipewire-pulse \
        >"$sound_dir/pulse.log" 2>&1 &
    sound_pids+=("$!")
    for _ in $(seq 50); do pa info >/dev/null 2>&1 && break; sleep 0.1; done
    pa info >/dev/null 2>&1 || { why_not="pipewire-pulse does not answer"; return 1; }
    pa load-module module-null-sink sink_name=velmora "rate=$sound_rate" >/dev/null ||
        { why_not="pipewire-pulse makes no null sink"; return 1; }
    pa set-default-sink velmora
    await_sink || { why_not="the null sink does not become the default"; return 1; }
    keep_sink_running
    # SDL's own PipeWire driver finds the server here.
    export PIPEWIRE_RUNTIME_DIR="$sound_dir/runtime"
}

# record FILE: the sink's monitor as raw 16-bit mono at $sound_rate, from now.
record() {
    "${sound_raised[@]}" parec --server="$PULSE_SERVER" -d velmora.monitor --raw --format=s16le --channels=1 \
        --latency-msec="$sound_latency_ms" \
        --rate="$sound_rate" >"$1" 2>"$1.log" &
    record_pid=$!
    sound_pids+=("$record_pid")
    # Recording already, so that nothing played from now on is missed.
    local _
    for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.05; done
    return 1
}

stop_recording() {
    kill -TERM "$record_pid" 2>/dev/null
    wait "$record_pid" 2>/dev/null
    return 0
}

stop_sound_server() {
    local pid
    for pid in "${sound_pids[@]+"${sound_pids[@]}"}"; do
        kill -CONT "$pid" 2>/dev/null
        kill -TERM "$pid" 2>/dev/null
    done
    for pid in "${sound_pids[@]+"${sound_pids[@]}"}"; do
        wait "$pid" 2>/dev/null
    done
    sound_pids=()
    return 0
}
on_cleanup stop_sound_server
