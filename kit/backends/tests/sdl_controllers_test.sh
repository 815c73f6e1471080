#!/usr/bin/env bash
# Gives the SDL controller test the display its window needs.
# Usage: sdl_controllers_test.sh PATH/TO/kit_sdl_controllers_test REPO_ROOT
set -euo pipefail
. "$2/scripts/lib/real_window.sh"
expect_arguments "PATH/TO/kit_sdl_controllers_test REPO_ROOT" "$@"
need_tools "xvfb" Xvfb
make_work velmora-controllers
private_game_surroundings
start_display || fail "no Xvfb display"
"$1"
