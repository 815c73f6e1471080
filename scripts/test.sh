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
# ThreadSanitizer over the tests in which the kit's threads run: the sound
# path on SDL's audio thread (the feeder, the device keeper, the mixing),
# against a real server too that freezes, dies and answers late, the hold
# and signals in a real window. The headless tests run on one thread and
# are left out; only what is run is built.
echo "== build-tsan"
cmake -S "$root" -B "$root/build-tsan" -DVELMORA_TESTS=ON -DVELMORA_TSAN=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target velmora kit_sound_file_test
ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" \
    -R '^SoundFiles\.|^(real_sound_faults|hold_window|shell_signals)$'
# 15 s a target keeps this quick; scripts/fuzz.sh without an argument is the
# long run.
"$root/scripts/fuzz.sh" 15
