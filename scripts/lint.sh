#!/usr/bin/env bash
# The checks that need no build: shellcheck on every shell script and the
# tree's .clang-format on every C++ file, a few seconds; scripts/test.sh runs
# it first. Usage: scripts/lint.sh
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
[ "$status" -eq 0 ] || echo "lint: fix the above (clang-format -i FILE for the layout)" >&2
exit "$status"
