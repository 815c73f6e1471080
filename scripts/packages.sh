# The Debian packages each command needs.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev unifont)
# scripts/package.sh: CPack's Debian package needs dpkg-shlibdeps and file; lintian judges it.
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev file fakeroot lintian)
# The tests' own: real_sound.sh wants the two sound servers, a recorder, numpy and a
# load to play under.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" googletest libgtest-dev xvfb xauth xdotool imagemagick x11-utils desktop-file-utils appstream dpkg-dev file fakeroot lintian clang libclang-rt-14-dev libbenchmark-dev
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon python3-numpy stress-ng)
# scripts/fuzz.sh: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=("${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev)
# scripts/soak.sh: memcheck, and a virtual X display for the real window.
SOAK_PACKAGES=("${BUILD_PACKAGES[@]}" valgrind xvfb xauth x11-utils)
# scripts/windows.sh: MinGW-w64 and Wine; libpng's source comes through dpkg-dev.
WINDOWS_PACKAGES=(g++ cmake make libpng-dev zlib1g-dev unifont googletest dpkg-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 xvfb xauth xdotool imagemagick x11-utils)
