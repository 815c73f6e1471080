#!/usr/bin/env bash
# Sets up, checks the scripts and the layout (scripts/lint.sh), builds and
# runs every test: a normal build and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests in a
# ThreadSanitizer build, then each fuzz target for a short while.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${TEST_PACKAGES[@]}"
"$root/scripts/lint.sh"
jobs=$(nproc)
for variant in build build-asan; do
    options=(-DVELMORA_TESTS=ON)
    [ "$variant" = build-asan ] && options+=(-DVELMORA_SANITIZE=ON)
    echo "== $variant"
    cmake -S "$root" -B "$root/$variant" "${options[@]}" >/dev/null
    cmake --build "$root/$variant" -j"$jobs"
    ctest --test-dir "$root/$variant" --output-on-failure -j"$jobs"
done
# ThreadSanitizer over where the kit's threads meet: the sound path (the
# feeder, the device keeper and SDL's audio thread, against a real server
# that freezes, dies and answers late), the hold, SIGINT and SIGTERM in a
# real window. Only what those tests run is built.
echo "== build-tsan"
cmake -S "$root" -B "$root/build-tsan" -DVELMORA_TESTS=ON -DVELMORA_TSAN=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target velmora kit_sound_file_test kit_mixer_test \
    kit_frame_hold_test kit_lifecycle_test
ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" \
    -R '^(SoundFiles|MixerTest|Hold|Lifecycle)\.|^(real_sound_faults|hold_window|shell_signals)$'
# 15 s a target keeps this quick; scripts/fuzz.sh without an argument is the
# long run.
"$root/scripts/fuzz.sh" 15
