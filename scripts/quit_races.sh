#!/bin/bash
# The long sweep of shell/tests/quit_races.sh: 400 held games SIGTERMed
# after a motion, 40 early signals, 40 X servers killed at start-up, 40
# logouts. Takes a while; the test run does a short one.
# Usage: scripts/quit_races.sh [BUILDDIR]     (default build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" -j4 --target velmora signal_probe
QUIT_RACE_TRIES=${QUIT_RACE_TRIES:-"400 40 40 40"} exec bash "$root/shell/tests/quit_races.sh" \
    "$build/velmora" "$root" "$build/shell/tests/signal_probe"
