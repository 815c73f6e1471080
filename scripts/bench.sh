#!/usr/bin/env bash
# Builds and runs the benchmarks in bench/: what drawing the game's frames
# costs on the headless backend, each figure also as a multiple of the floor
# (clearing one 640 x 480 frame and copying it once).
# Usage: scripts/bench.sh [BUILDDIR] [Google Benchmark flags...]
#   e.g. scripts/bench.sh --benchmark_filter=board
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$(realpath -m "$1")
    shift
fi
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${TEST_PACKAGES[@]}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target velmora-bench -j"$(nproc)"
exec "$build/bench/velmora-bench" "$@"
