#!/bin/bash
# lint's log-line check (scripts/lib/log_contract.py) on scripts of one
# command each, against the repository's kit/log.h: the ways scripts read
# the log, with a listed line (passes) and with an unlisted one (named).
# Usage: log_contract_test.sh REPO_ROOT   (exit 0 = pass)
set -u
. "$(dirname "$0")/../lib/arguments.sh"
expect_arguments "REPO_ROOT" "$@"
root=$1
work=$(mktemp -d /tmp/velmora-log-contract-XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
# verdict (listed or unlisted), then the script's one command.
# shellcheck disable=SC2016 # the commands are checked, not run
cases=(
    'listed|grep -q "kit ended" "$dir/Log.txt" || fail "no end"'
    'unlisted|grep -q "kit exploded" "$dir/Log.txt" || fail "no end"'
    "listed|wait_for_line \"\$dir/Log.txt\" \"audio open: SDL's \$driver driver\" 5"
    'unlisted|wait_for_line "$dir/Log.txt" "audio closed for lunch" 5 "$pid"'
    'listed|tr -d "\r" <"$dir/Log.txt" | tail -n 1 | grep -q "kit ended$"'
    'unlisted|tr -d "\r" <"$dir/Log.txt" | tail -n 1 | grep -q "kit vanished$"'
    'unlisted|[ "$(grep -c "copies galore" "$dir/stderr.txt")" -eq 1 ] || fail "x"'
    'listed|n=$(sed -n "s/^\([0-9]*\) frames shown in \([0-9]*\) ms.*/\1/p" "$dir/stderr.txt")'
    'unlisted|awk "/kit started|kit sleeping/ { print }" "$dir/Log.txt"'
    'listed|ends_without_display "$root" 5 "no display" "$velmora"'
    'unlisted|ends_without_display "$root" 5 "no screen at all" "$velmora"'
    'listed|grep -q "not here" "$dir/out.txt" || fail "a probe'"'"'s own file, not the log"'
)
# One run over every case, each its own script; the unlisted are named.
scripts=()
for number in "${!cases[@]}"; do
    printf '#!/bin/bash\n%s\n' "${cases[$number]#*|}" >"$work/case$number.sh"
    scripts+=("$work/case$number.sh")
done
out=$(python3 "$root/scripts/lib/log_contract.py" "$root/kit/log.h" "${scripts[@]}")
status=$?
for number in "${!cases[@]}"; do
    entry=${cases[$number]}
    named=no
    grep -q "^$work/case$number.sh:.*does not list" <<<"$out" && named=yes
    if [ "${entry%%|*}" = listed ] && [ $named = yes ]; then
        echo "FAIL: taken as unlisted: ${entry#*|}"
        failed=1
    elif [ "${entry%%|*}" = unlisted ] && [ $named = no ]; then
        echo "FAIL: not found unlisted: ${entry#*|}"
        failed=1
    fi
done
[ $status -ne 0 ] || { echo "FAIL: the check passed with unlisted lines"; failed=1; }
[ $failed -eq 0 ] && echo "ok: ${#cases[@]} ways of reading the log, listed and unlisted lines told apart"
exit $failed
