#!/usr/bin/env bash
# Sets up, checks the scripts and the layout (scripts/lint.sh), builds and
# runs every test: a normal build, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests in a ThreadSanitizer build,
# then each fuzz target for a short while.
#
# The builds overlap the tests: while one build's tests run, the next build
# and the fuzzers run under nice, so that the tests, some of which play
# sound or wait on windows in real time, keep the cores they wait for. One
# build's tests run at a time, with every core; the music recorded through
# real sound servers comes last, its cases side by side. Each step's output goes to
# build-logs/STEP.log and is shown once the step ends, with its time.
#
# The window, hold, sound, signal and controller tests run a second time on
# sdl2-compat, the SDL 2 interface over SDL 3 that most players have now,
# while the sanitizer builds go on: the normal build with scripts/sdl_compat.sh's
# library, where the system's SDL 2 is the classic one.
#
# Another build is one line of `variants`: its folder, its CMake options,
# the ctest arguments that choose its tests and the targets those need
# (empty: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${TEST_PACKAGES[@]}"
"$root/scripts/lint.sh"
jobs=$(nproc)
logs=$root/build-logs
rm -rf "$logs"
mkdir -p "$logs"

# ThreadSanitizer runs the tests in which the kit's threads run: the sound
# path on SDL's audio thread (the feeder, the device keeper, the mixing),
# against a real server too that freezes, dies and answers late, the hold
# and signals in a real window. The headless tests run on one thread and
# are left out; only what is run is built.
tsan_tests='^SoundFiles\.|^(real_sound_faults|hold_window|shell_signals)$'

# The music recorded through real sound servers, which a busy machine
# keeps from running in time: once every build and fuzzer is done.
sound_tests='^real_sound_'

compat_tests='^SoundFiles\.|^kit_sdl_controllers$|^(e2e_window|shell_signals|hold_window|hostile_surroundings)$'
compat_tests+='|^(window_surroundings|wayland_window|kwin_window|quit_races|window_opening|desktop_.*window.*)$'

# folder;CMake options;ctest arguments;targets (each split at spaces; a
# regular expression may hold '|')
variants=(
    "build;-DVELMORA_TESTS=ON;-E $sound_tests;"
    "build-asan;-DVELMORA_TESTS=ON -DVELMORA_SANITIZE=ON;;"
    "build-tsan;-DVELMORA_TESTS=ON -DVELMORA_TSAN=ON;-R $tsan_tests;velmora kit_sound_file_test"
)

failed=()
started=$SECONDS

# step NAME COMMAND...: runs COMMAND with its output in $logs/NAME.log, then
# shows that log and the step's time; a failure is kept in $failed.
step() {
    local name=$1 begun=$SECONDS status=0
    shift
    "$@" >"$logs/$name.log" 2>&1 || status=$?
    {
        echo "== $name: $((SECONDS - begun)) s, ended at $((SECONDS - started)) s$([ $status -eq 0 ] || echo ", FAILED ($status)")"
        cat "$logs/$name.log"
    } >"$logs/$name.done"
    return $status
}

configure_and_build() {
    local folder=$1 options targets=()
    read -ra options <<<"$2"
    if [ -n "${3:-}" ]; then read -ra targets <<<"--target $3"; fi
    cmake -S "$root" -B "$root/$folder" "${options[@]}" >/dev/null
    cmake --build "$root/$folder" -j"$jobs" "${targets[@]+"${targets[@]}"}"
}

run_tests() {
    local folder=$1 arguments
    read -ra arguments <<<"$2"
    ctest --test-dir "$root/$folder" --output-on-failure -j"$jobs" "${arguments[@]+"${arguments[@]}"}"
}

# show NAME: the step's log once it has ended, and its failure kept.
show() {
    cat "$logs/$1.done"
    grep -q "^== $1: .*FAILED" "$logs/$1.done" && failed+=("$1")
    return 0
}

# The first build at full speed: nothing else runs yet.
IFS=';' read -r folder options arguments targets <<<"${variants[0]}"
step "$folder" configure_and_build "$folder" "$options" "$targets" || { show "$folder"; exit 1; }
show "$folder"

# compat_environment: sdl2-compat's environment in $logs/compat.env, or
# nothing there when the normal build's SDL 2 already is that library.
compat_environment() {
    local lines linked
    lines=$("$root/scripts/sdl_compat.sh")
    linked=$(ldd "$root/build/velmora" | awk '/libSDL2-2\.0\.so\.0/ {print $3}')
    if [ "$(realpath "$(sed -n 's/^SDL_DYNAMIC_API=//p' <<<"$lines")")" = "$(realpath "$linked")" ]; then
        echo "the system's SDL 2 is sdl2-compat: the normal build's tests ran on it"
        : >"$logs/compat.env"
    else
        echo "$lines" | tee "$logs/compat.env"
    fi
}

run_compat_tests() {
    if [ ! -s "$logs/compat.env" ]; then echo "skipped: nothing to run beside the normal build"; return 0; fi
    (
        while read -r line; do export "${line?}"; done <"$logs/compat.env"
        run_tests build "-R $compat_tests"
    )
}

# Later builds and the fuzzers, one after another, niced, beside the tests.
(
    renice -n 10 -p "$BASHPID" >/dev/null
    step sdl-compat compat_environment || true
    touch "$logs/sdl-compat.built"
    for variant in "${variants[@]:1}"; do
        IFS=';' read -r folder options _ targets <<<"$variant"
        step "$folder" configure_and_build "$folder" "$options" "$targets" || true
        touch "$logs/$folder.built"
    done
    # 15 s a target keeps this quick; scripts/fuzz.sh without an argument is
    # the long run.
    step fuzz "$root/scripts/fuzz.sh" 15 || true
) &
background=$!

# The game on its web page in headless Chromium, beside the other builds;
# 77 (no Chromium or emscripten) is a skip.
web_tests() { "$root/web/tests/run.sh" "$root/build/tools/replay/velmora-replay" || [ $? -eq 77 ]; }
(renice -n 10 -p "$BASHPID" >/dev/null; step web web_tests || true) &
web=$!

# Each build's tests once it is built, one build's at a time.
for variant in "${variants[@]}"; do
    IFS=';' read -r folder _ arguments _ <<<"$variant"
    if [ "$folder" != "${variants[0]%%;*}" ]; then
        while [ ! -e "$logs/$folder.built" ] && kill -0 "$background" 2>/dev/null; do sleep 1; done
        [ -e "$logs/$folder.built" ] || { failed+=("$folder (its build step ended early)"); continue; }
        show "$folder"
        [[ " ${failed[*]} " == *" $folder "* ]] && continue
    fi
    step "$folder-tests" run_tests "$folder" "$arguments" || true
    show "$folder-tests"
    if [ "$folder" = build ]; then
        while [ ! -e "$logs/sdl-compat.built" ] && kill -0 "$background" 2>/dev/null; do sleep 1; done
        show sdl-compat
        step compat-tests run_compat_tests || true
        show compat-tests
    fi
done
wait "$background" || true
show fuzz
wait "$web" || true
show web
step sound-tests run_tests build "-R $sound_tests" || true
show sound-tests
echo "== all steps: $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${failed[*]} (logs in $logs)"
    exit 1
fi
