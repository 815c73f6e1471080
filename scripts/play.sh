#!/usr/bin/env bash
# Sets up, builds and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build" -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$root/build" --target velmora -j"$(nproc)"
cd "$root"
exec "$root/build/velmora"
