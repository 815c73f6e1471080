#!/usr/bin/env bash
# Sets up, checks the scripts and the layout (scripts/lint.sh), builds and
# runs every test: a normal build and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target
# for a short while.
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
# 15 s a target keeps this quick; scripts/fuzz.sh without an argument is the
# long run.
"$root/scripts/fuzz.sh" 15
