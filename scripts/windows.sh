#!/usr/bin/env bash
# The Windows build: installs MinGW-w64 and Wine, cross-builds velmora.exe
# and its tests into build-win/, and runs them all under Wine, the real
# window on Xvfb included. Where the release has no Wine package, the build
# is still made and its tests are skipped, saying so.
# Usage: scripts/windows.sh [--zip]
#   --zip  then also packs build-win/velmora-windows.zip: the game, sozai/
#          and a read-me, ready to unpack and run on Windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
. "$root/scripts/lib/debian_source.sh"
zip=false
case "${1:-}" in
    "") ;;
    --zip) zip=true ;;
    *) echo "usage: $0 [--zip]" >&2; exit 2 ;;
esac
build=$root/build-win
jobs=$(nproc)

"$root/scripts/deps.sh" "${WINDOWS_PACKAGES[@]}"
# Read whole, not through grep -q: a grep that stops early fails the
# pipeline by the reader's SIGPIPE, under pipefail.
wine=true
candidate=$(apt-cache policy wine 2>/dev/null | sed -n 's/^ *Candidate: //p')
if [[ ! $candidate =~ ^[0-9] ]]; then
    wine=false
else
    "$root/scripts/deps.sh" "${WINE_PACKAGES[@]}"
fi

# Debian has no MinGW libpng, only its source.
fetch_debian_source libpng1.6 "$build/_deps" png.h

# A Linux build of the velmora-replay whose frames the Windows build must equal.
echo "== build-win/host"
cmake -S "$root" -B "$build/host" -DVELMORA_TESTS=OFF -DVELMORA_WITH_SDL=OFF >/dev/null
cmake --build "$build/host" --target velmora-replay -j"$jobs"

echo "== build-win"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DVELMORA_HOST_REPLAY="$build/host/tools/replay/velmora-replay" >/dev/null
cmake --build "$build" -j"$jobs"

if ! $wine; then
    echo "windows.sh: SKIPPED the Windows tests: this Debian has no package wine to run them" \
        "(Debian 12 and 13 have it); build-win/velmora.exe and its tests are built"
    # The zip's check that stripping kept the resources runs under Wine too.
    if $zip; then echo "windows.sh: no zip without wine" >&2; exit 1; fi
    exit 0
fi

# The tests' Wine prefix, made once: the first start of Wine takes a while,
# and tests started together must not each try to make it.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$build/wine/system.reg" ]; then
    echo "Making the Wine prefix build-win/wine"
    WINEPREFIX="$build/wine" wineboot -i >/dev/null 2>&1
fi
# One Wine server for all the tests, with Wine's own background programs
# started here: started by a test, they would hold its output open.
export WINEPREFIX=$build/wine
wineserver -k 2>/dev/null || true  # a server left from wineboot, say
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j"$jobs"

if $zip; then
    stage=$build/zip/Velmora
    rm -rf "$build/zip" "$build/velmora-windows.zip"
    mkdir -p "$stage/sozai"
    x86_64-w64-mingw32-strip -o "$stage/velmora.exe" "$build/velmora.exe"
    cp "$root"/sozai/*.png "$root/sozai/Beat Rush.wav" "$stage/sozai/"
    sed 's/$/\r/' >"$stage/README.txt" <<'TEXT'
Velmora - two players, one keyboard, four in a row.

Start velmora.exe. It needs nothing but the sozai folder beside it,
and writes its diagnostic log, Log.txt, into the folder it is started in.

Title menu: Up and Down choose, Enter confirms.
Board: Left and Right move the marker, Space drops a disc.
Esc ends the game at any time. Only one copy runs at a time.
TEXT
    # Stripping keeps the resources; the probe makes sure of it.
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    copyright=$(grep -m1 '^Copyright ' "$root/LICENSE")
    if ! wine "$build/velmora-win-resource-probe.exe" "Z:$stage/velmora.exe" "$version" "$copyright" \
            >"$build/zip/probe.txt"; then
        tr -d '\r' <"$build/zip/probe.txt" | grep -v '^ok: '
        echo "windows.sh: the stripped velmora.exe lost its resources" >&2
        exit 1
    fi
    rm "$build/zip/probe.txt"
    (cd "$build/zip" && cmake -E tar cf "$build/velmora-windows.zip" --format=zip Velmora)
    echo "build-win/velmora-windows.zip"
fi
