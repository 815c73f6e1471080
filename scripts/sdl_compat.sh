#!/usr/bin/env bash
# sdl2-compat, the SDL 2 interface over SDL 3, for running the game (and the
# tests) on it beside the classic SDL 2: on Debian 13 Debian's libsdl2-compat
# package; where the system's SDL 2 already is sdl2-compat (Debian 14), the
# system's own; on Debian 12, which has neither, SDL 3 and sdl2-compat built
# from Debian 13's source packages into a cache folder outside the
# repository, one per version pair, so that a second run is instant.
# Prints on standard output the environment that selects it, one VAR=VALUE a
# line (for env, or for the shell's export): SDL_DYNAMIC_API, and where SDL 3
# is no system library, LD_LIBRARY_PATH; what it does and how to run the
# game through it on standard error.
# Usage: scripts/sdl_compat.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
. "$root/scripts/lib/debian_source.sh"
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
cache=${XDG_CACHE_HOME:-$HOME/.cache}/velmora/sdl-compat
# The release whose source packages are built where no package serves.
source_release=trixie

say() { echo "sdl_compat: $*" >&2; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# The folder of the one SDL 2 library a package installs.
library_of() {
    dpkg-query -L "$1" | grep -m1 '/libSDL2-2\.0\.so\.0$'
}

# build_from_source: SDL 3 in $cache/VERSIONS/lib and sdl2-compat in
# $cache/VERSIONS/sdl2-compat, as Debian lays them out, built with what the
# game uses (X11 and Wayland, PulseAudio, PipeWire and the dummy driver,
# joysticks through udev and hidapi as Debian has them); prints VERSIONS.
build_from_source() {
    local built
    built=$(compgen -G "$cache/*/sdl2-compat/libSDL2-2.0.so.0" | sort -V | tail -n1) || true
    if [ -n "$built" ]; then dirname "$(dirname "$built")"; return 0; fi
    "$root/scripts/deps.sh" "${SDL_COMPAT_BUILD_PACKAGES[@]}" >&2
    local work=$cache/build
    rm -rf "$work"
    mkdir -p "$work"
    say "fetching SDL 3 and sdl2-compat from Debian $source_release's sources"
    private_sources "$work" "$source_release" >&2
    local sdl3 compat
    sdl3=$(source_versions libsdl3 | head -n1)
    compat=$(source_versions sdl2-compat | head -n1)
    [ -n "$sdl3" ] && [ -n "$compat" ] ||
        { say "Debian $source_release's sources list no libsdl3 or sdl2-compat"; return 1; }
    (cd "$work" && apt-get "${source_apt[@]}" source "libsdl3=$sdl3" "sdl2-compat=$compat" >/dev/null) ||
        { say "libsdl3 $sdl3 or sdl2-compat $compat cannot be fetched whole"; return 1; }
    local prefix=$cache/sdl3-$sdl3+sdl2-compat-$compat jobs
    jobs=$(nproc)
    [ "$jobs" -le 4 ] || jobs=4  # a small part of a test run's time on any machine
    rm -rf "$prefix"
    say "building SDL 3 $sdl3 into $prefix"
    cmake -S "$work/libsdl3-${sdl3%-*}" -B "$work/sdl3" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF \
        -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_PULSEAUDIO=ON -DSDL_PIPEWIRE=ON -DSDL_DUMMYAUDIO=ON \
        -DSDL_ALSA=OFF -DSDL_JACK=OFF -DSDL_OSS=OFF -DSDL_SNDIO=OFF -DSDL_KMSDRM=OFF -DSDL_CAMERA=OFF \
        -DSDL_VULKAN=OFF -DSDL_GPU=OFF -DSDL_RENDER_VULKAN=OFF -DSDL_RENDER_GPU=OFF \
        -DSDL_IBUS=OFF -DSDL_LIBURING=OFF -DSDL_RPATH=OFF \
        -DSDL_VENDOR_INFO="Debian $sdl3, built by velmora's sdl_compat.sh" >"$work/sdl3.log" 2>&1 &&
        cmake --build "$work/sdl3" -j"$jobs" >>"$work/sdl3.log" 2>&1 &&
        cmake --install "$work/sdl3" >>"$work/sdl3.log" 2>&1 ||
        { tail -n 30 "$work/sdl3.log" >&2; say "SDL 3 did not build (log: $work/sdl3.log)"; return 1; }
    say "building sdl2-compat $compat into $prefix"
    # $ORIGIN: sdl2-compat finds libSDL3.so.0 beside itself with no
    # LD_LIBRARY_PATH, but only where its dlopen is not a sanitizer's,
    # which takes the caller's search path with it.
    # shellcheck disable=SC2016 # the linker's $ORIGIN, not the shell's
    cmake -S "$work/sdl2-compat-${compat%-*}" -B "$work/compat" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=sdl2-compat -DCMAKE_PREFIX_PATH="$prefix" \
        -DSDL2COMPAT_TESTS=OFF -DSDL2COMPAT_STATIC=OFF -DSDL2COMPAT_WERROR=OFF \
        -DSDL2COMPAT_VENDOR_INFO="Debian $compat, built by velmora's sdl_compat.sh" \
        '-DCMAKE_INSTALL_RPATH=$ORIGIN/../lib' >"$work/compat.log" 2>&1 &&
        cmake --build "$work/compat" -j"$jobs" >>"$work/compat.log" 2>&1 &&
        cmake --install "$work/compat" >>"$work/compat.log" 2>&1 ||
        { tail -n 30 "$work/compat.log" >&2; say "sdl2-compat did not build (log: $work/compat.log)"; return 1; }
    rm -rf "$work"
    echo "$prefix"
}

sdl3=""
if [ "$(dpkg-query -W -f='${source:Package}' libsdl2-2.0-0 2>/dev/null)" = sdl2-compat ]; then
    library=$(library_of libsdl2-2.0-0)
    say "the system's SDL 2 is sdl2-compat itself: every run is on it"
elif installed libsdl2-compat || apt-cache show libsdl2-compat >/dev/null 2>&1; then
    "$root/scripts/deps.sh" libsdl2-compat >&2
    library=$(library_of libsdl2-compat)
else
    prefix=$(build_from_source)
    library=$prefix/sdl2-compat/libSDL2-2.0.so.0
    sdl3=$prefix/lib
fi
[ -n "$library" ] && [ -e "$library" ] || { say "no sdl2-compat library found"; exit 1; }
echo "SDL_DYNAMIC_API=$library"
[ -z "$sdl3" ] || echo "LD_LIBRARY_PATH=$sdl3"
say "the game on sdl2-compat: SDL_DYNAMIC_API=$library${sdl3:+ LD_LIBRARY_PATH=$sdl3} build/velmora"
[ -z "$sdl3" ] || say "(LD_LIBRARY_PATH, where SDL 3 is, only the sanitizer builds need)"
