#!/bin/bash
# The scripts' one argument check and one key=value reader
# (scripts/lib/arguments.sh, key_value.sh), as tables of cases.
# Usage: script_basics_test.sh   (exit 0 = pass)
set -u
. "$(dirname "$0")/../lib/arguments.sh"
. "$(dirname "$0")/../lib/key_value.sh"
failed=0

# usage words | arguments | exit status expected (0 or 2)
argument_cases=(
    "A B||2"
    "A B|x|2"
    "A B|x y|0"
    "A B|x y z|2"
    "A B [C]|x y|0"
    "A B [C]|x y z|0"
    "A B [C]|x y z w|2"
    "A [B] [C]|x y z|0"
    "A B [C...]|x y|0"
    "A B [C...]|x y z w v|0"
    "A B [C...]|x|2"
    "[SECONDS]||0"
    "[SECONDS]|x y|2"
)
for entry in "${argument_cases[@]}"; do
    IFS='|' read -r usage arguments want <<<"$entry"
    read -ra given <<<"$arguments"
    (expect_arguments "$usage" "${given[@]+"${given[@]}"}") 2>/dev/null
    got=$?
    [ "$got" -eq "$want" ] ||
        { echo "FAIL: expect_arguments \"$usage\" with ($arguments): $got, not $want"; failed=1; }
done
usage=$( (expect_arguments "PATH/TO/velmora REPO_ROOT [CASE...]") 2>&1)
[[ $usage == "usage: "*" PATH/TO/velmora REPO_ROOT [CASE...]" ]] ||
    { echo "FAIL: the usage line reads: $usage"; failed=1; }

# key | line | value expected ("-" for none)
line='found=yes start_s=0.500 gaps=2 drift_ppm=-12.5 first=[10.00s:5ms 40.00s:100ms]'
value_cases=(
    "found|yes"
    "gaps|2"
    "start_s|0.500"
    "drift_ppm|-12.5"
    "first|[10.00s:5ms"
    "start|-"
    "ps|-"
    "missing|-"
)
# A value that looks like a file pattern is not expanded against this folder.
cd "$(mktemp -d)" && touch n=1 && trap 'rm -rf "$PWD"' EXIT
for entry in "${value_cases[@]}"; do
    IFS='|' read -r key want <<<"$entry"
    got=$(value_of "$key" "$line") || got=-
    [ "$got" = "$want" ] || { echo "FAIL: value_of $key: '$got', not '$want'"; failed=1; }
done
[ "$(value_of n "n=[1]")" = "[1]" ] || { echo "FAIL: value_of expands a pattern"; failed=1; }

[ $failed -eq 0 ] && echo "ok: ${#argument_cases[@]} argument checks, ${#value_cases[@]} values read"
exit $failed
