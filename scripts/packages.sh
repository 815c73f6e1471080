# shellcheck shell=bash disable=SC2034 # read by the scripts that source it
# The Debian packages each command needs, by names Debian 12, 13 and 14 all know:
# no release's versioned name (clang's runtime is the default clang's,
# libclang-rt-dev). Where the releases' packages behave differently:
#
#   package        Debian 12            Debian 13            Debian 14         what reads it
#   imagemagick    6: convert, identify 7: the same names    7                 tests read PNG headers, not identify's words
#   appstream      0.16                 1.0                  1.0               desktop/tests/metainfo_test.sh
#   libbenchmark   1.7                  1.9                  1.9               bench/bench_main.cpp
#   libpng1.6      source served whole  only its upstream    the same as 13    scripts/windows.sh
#                                       tarball is served
#   libsdl2-dev    classic SDL 2        classic; sdl2-compat sdl2-compat       scripts/sdl_compat.sh
#                                       beside it
#   clang-format   14                   19                   21                scripts/lint.sh: a layout all accept
#   wine           yes                  yes                  none at times     scripts/windows.sh
#
# The font needs no package: kit/font/ holds the table (scripts/font_table.sh).
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxrandr-dev libwayland-dev libpng-dev zlib1g-dev libpulse-dev)
# scripts/package.sh: CPack's Debian package needs dpkg-shlibdeps and file; lintian judges it.
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev file fakeroot lintian)
# git: lint's list of the tree's files; libxtst-dev: the key probe of scripts/perf.sh; openbox, fluxbox, icewm and wmctrl: window
# managers that minimise, restore, cover, close and enlarge the window as a desktop does;
# real_sound.sh wants the two sound servers, a recorder, numpy and a load to play under;
# weston: the compositor of the native Wayland window test, libdecor's plugin the caption
# it looks for; KWin (about 150 packages, 41 MB, mostly Qt and KDE's libraries) the session
# that enlarges Xwayland's windows, python3-dbus for its screenshots.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" git shellcheck clang-format googletest libgtest-dev xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils x11-apps fluxbox openbox icewm wmctrl desktop-file-utils appstream dpkg-dev file fakeroot lintian clang libclang-rt-dev libbenchmark-dev libxtst-dev
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon python3-numpy stress-ng weston
  libdecor-0-plugin-1-cairo kwin-wayland kwin-style-breeze python3-dbus sway grim wtype)
# scripts/sdl_compat.sh on Debian 12: what SDL 3 and sdl2-compat need to build from source
# with the game's video, sound and controller drivers.
SDL_COMPAT_BUILD_PACKAGES=(g++ cmake make pkg-config dpkg-dev libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev
    libxfixes-dev libxss-dev libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev libegl-dev libgl-dev libgles-dev
    libpulse-dev libpipewire-0.3-dev libudev-dev libdbus-1-dev)
# scripts/fuzz.sh: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=("${BUILD_PACKAGES[@]}" clang libclang-rt-dev)
# scripts/soak.sh: memcheck, and a virtual X display for the real window.
SOAK_PACKAGES=("${BUILD_PACKAGES[@]}" valgrind xvfb xauth x11-utils)
# scripts/windows.sh: MinGW-w64, libpng's source through dpkg-dev; Wine and a display for
# its tests, where the release has Wine (Debian 14 had none at times).
WINDOWS_PACKAGES=(g++ cmake make libpng-dev zlib1g-dev googletest dpkg-dev
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)
WINE_PACKAGES=(wine wine64 xvfb xauth xdotool imagemagick x11-utils)
# scripts/web.sh: emscripten, zlib's and libpng's sources through dpkg-dev; Chromium for the
# page's tests, driven through its DevTools protocol.
WEB_PACKAGES=(cmake make dpkg-dev emscripten python3 python3-numpy python3-websocket python3-pil chromium)
TEST_PACKAGES+=("${WEB_PACKAGES[@]}")
# scripts/fresh_debian.sh: a minimal Debian of either release, the repository cloned into
# it, and a display for its window.
FRESH_PACKAGES=(debootstrap git xvfb xauth x11-utils)
