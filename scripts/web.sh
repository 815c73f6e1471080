#!/usr/bin/env bash
# The web build: the game for a web page, with Debian's emscripten, into
# build-web/site/, a folder any static web server can serve as it is.
# Usage: scripts/web.sh [--serve]
#   --serve  then serves it on 127.0.0.1 and prints the address to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
. "$root/scripts/lib/debian_source.sh"
serve=false
case "${1:-}" in
    "") ;;
    --serve) serve=true ;;
    *) echo "usage: $0 [--serve]" >&2; exit 2 ;;
esac
build=$root/build-web
site=$build/site

"$root/scripts/deps.sh" "${WEB_PACKAGES[@]}"
# Debian's emscripten looks for its node modules (acorn) here, whichever
# node runs it.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Debian has no WebAssembly builds of these, only their sources.
fetch_debian_source zlib "$build/_deps" zlib.h
fetch_debian_source libpng1.6 "$build/_deps" png.h

echo "== build-web"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
    -DVELMORA_WITH_SDL=OFF >/dev/null
cmake --build "$build" --target velmora -j"${WEB_JOBS:-$(nproc)}"

rm -rf "$site"
mkdir -p "$site/sozai"
cp "$root/web/index.html" "$root/web/velmora_page.js" "$build/velmora.js" "$build/velmora.wasm" \
    "$site/"
cp "$root"/sozai/*.png "$root/sozai/Beat Rush.wav" "$site/sozai/"
echo "build-web/site: $(du -sb "$site" | cut -f1) bytes"

if $serve; then
    exec python3 "$root/web/serve.py" "$site"
fi
