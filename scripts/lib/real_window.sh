# shellcheck shell=bash
# What the real-window tests share, one concern a file beside this one:
#   arguments.sh     expect_arguments, need_tools
#   key_value.sh     value_of, for the key=value lines tools print
#   work_folder.sh   make_work, on_cleanup, track_pid, wait_end, fail, pass
#   xvfb_display.sh  start_display, an Xvfb of the test's own
#   game_run.sh      private_game_surroundings, game_dir, start_game_window,
#                    second copies, wait_for_line and check_log_lines
#   window_input.sh  xdotool and ImageMagick: windows, keys, screenshots
# Sourced, not run:
#
#   . "$(dirname "$0")/../../scripts/lib/real_window.sh"
#   expect_arguments "PATH/TO/velmora REPO_ROOT" "$@"
#   need_tools "xvfb xdotool" Xvfb xdotool
#   make_work velmora-e2e          # $work, removed at exit
#   start_display                  # DISPLAY, or returns 1
#                                  # (VELMORA_DISPLAYS="FIRST LAST" overrides)
#   track_pid "$pid"               # killed at exit if still running
#
# Functions that can fail return nonzero and leave the verdict to the caller,
# but for those said to fail: a script may define its own fail after
# sourcing this. Works under `set -euo pipefail` as under `set -u`.

# shellcheck source=scripts/lib/arguments.sh
. "$(dirname "${BASH_SOURCE[0]}")/arguments.sh"
# shellcheck source=scripts/lib/key_value.sh
. "$(dirname "${BASH_SOURCE[0]}")/key_value.sh"
# shellcheck source=scripts/lib/work_folder.sh
. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
# shellcheck source=scripts/lib/xvfb_display.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"
# shellcheck source=scripts/lib/game_run.sh
. "$(dirname "${BASH_SOURCE[0]}")/game_run.sh"
# shellcheck source=scripts/lib/window_input.sh
. "$(dirname "${BASH_SOURCE[0]}")/window_input.sh"
