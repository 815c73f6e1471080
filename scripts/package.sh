#!/usr/bin/env bash
# Builds the Debian package of the game in build-package/ and has lintian
# judge it. Usage: scripts/package.sh
# Then: sudo apt install ./build-package/package/velmora_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${PACKAGE_PACKAGES[@]}"
build=$root/build-package
# Debian's own compiler and linker flags, every hardening one included; CMake
# takes them from the environment when it first configures the folder.
# CMake reads no CPPFLAGS, so the preprocessor's (fortify) go in with the rest.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S "$root" -B "$build" -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack --config CPackConfig.cmake)
deb=$(ls "$build"/package/velmora_*.deb)
# Errors fail; warnings are shown.
lintian --fail-on error "$deb"
echo "$deb"
