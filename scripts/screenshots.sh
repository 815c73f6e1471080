#!/usr/bin/env bash
# Remakes the README's pictures, docs/title.png and docs/won-match.png, by
# running the real game headless from two key scripts.
# Usage: scripts/screenshots.sh [BUILDDIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target velmora-replay -j2
replay="$build/tools/replay/velmora-replay"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game reads sozai/ and writes Log.txt in its working directory.
ln -s "$root/sozai" "$work/sozai"

# shoot NAME TICK SCRIPT: runs SCRIPT and keeps the frame of TICK as docs/NAME.
shoot() {
    local name=$1 tick=$2 script=$3
    mkdir "$work/$name.out"
    printf '%s\n' "$script" >"$work/$name.keys"
    if ! (cd "$work" && "$replay" "$work/$name.keys" "$work/$name.out") >"$work/$name.log" 2>&1; then
        cat "$work/$name.log" >&2
        echo "screenshots: the replay for $name failed" >&2
        exit 1
    fi
    cp "$work/$name.out/frame-$tick.png" "$root/docs/$name"
    echo "docs/$name"
}

mkdir -p "$root/docs"
shoot title.png 1 "1 save"

# Enter leaves the menu in tick 1; from tick 3 every other tick holds one
# key and the tick after it releases it. Player 1 keeps to column 0 and
# player 2 to column 1, so player 1's fourth disc, in tick 27, wins.
match="1 Enter"
tick=3
for key in Space Right Space Left Space Right Space Left Space Right Space Left Space; do
    match+=$'\n'"$tick $key"
    tick=$((tick + 2))
done
shoot won-match.png 30 "$match
30 save"
