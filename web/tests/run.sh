#!/usr/bin/env bash
# The game's web page in headless Chromium: builds it (scripts/web.sh) and
# runs web/tests/page_test.py against velmora-replay's frames.
# Usage: web/tests/run.sh [REPLAY [CASE...]]
#   REPLAY  a native velmora-replay; by default one is built in build-web/host.
# Exits 77, skipped, where Chromium or emscripten is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v chromium >/dev/null || ! command -v emcmake >/dev/null; then
    echo "skipped: the web tests need chromium and emscripten (scripts/packages.sh, WEB_PACKAGES)"
    exit 77
fi
"$root/scripts/web.sh"
replay=${1:-}
if [ -z "$replay" ]; then
    cmake -S "$root" -B "$root/build-web/host" -DVELMORA_TESTS=OFF -DVELMORA_WITH_SDL=OFF >/dev/null
    cmake --build "$root/build-web/host" --target velmora-replay -j"$(nproc)"
    replay=$root/build-web/host/tools/replay/velmora-replay
fi
# Debian's Python: its numpy, Pillow and websocket client (WEB_PACKAGES).
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" "$root/web/tests/page_test.py" "$root/build-web/site" "$replay" "${@:2}"
