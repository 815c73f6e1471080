#!/usr/bin/env bash
# The checks that need no build, a few seconds; scripts/test.sh runs it
# first: shellcheck on every shell script, the tree's .clang-format on every
# C++ file, every log line a script reads listed in kit/log.h, no game
# file reaching out of its folders by "../" (the build keeps the kit out of
# reach otherwise), and no folder of C++ missing from the game's list.
# Usage: scripts/lint.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "lint: not a git checkout, so no list of the tree's files: skipped" >&2
    exit 0
fi
# A shell script is a *.sh, or any other file that starts with a shell's #!.
shell_scripts() {
    local file line
    while IFS= read -r -d '' file; do
        [ -f "$file" ] || continue
        line=
        case $file in
            *.sh) ;;
            *)
                IFS= read -r line <"$file" || true
                [[ $line =~ ^#!.*(/|env\ )(ba)?sh$ ]] || continue
                ;;
        esac
        printf '%s\0' "$file"
    done < <(git ls-files -z)
}
status=0
shell_scripts | xargs -0 -n 8 -P 2 shellcheck -x || status=1
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror || status=1
shell_scripts | xargs -0 python3 scripts/lib/log_contract.py kit/log.h || status=1
mapfile -t game_rooms < <(grep '^[a-z]' cmake/game_rooms.txt)
if git ls-files -z -- "${game_rooms[@]}" | xargs -0 grep -nE '#include "[^"]*\.\./' ; then
    echo "lint: a game file includes by \"../\"; it may include only its own folders and platform/" >&2
    status=1
fi
# A folder of C++ the game's list does not name would be built by nothing.
not_game=(bench desktop fuzz kit testing tools web)
while read -r folder; do
    if [[ " ${game_rooms[*]} ${not_game[*]} " != *" $folder "* ]]; then
        echo "lint: $folder/ holds C++ but is not named in cmake/game_rooms.txt (a game folder) nor in lint.sh's not_game" >&2
        status=1
    fi
done < <(git ls-files -- '*.cpp' '*.h' | grep / | cut -d/ -f1 | sort -u)
[ "$status" -eq 0 ] || echo "lint: fix the above (clang-format -i FILE for the layout)" >&2
exit "$status"
