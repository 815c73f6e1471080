# The Debian packages each command needs.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev unifont)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" googletest libgtest-dev xvfb xauth xdotool imagemagick x11-utils desktop-file-utils appstream)
