#!/bin/bash
# The launcher's folder and its sozai link: where the folder is, and how
# each state the link may be found in is put right without losing anything
# of the user's.
# Usage: launcher_repair_test.sh PATH/TO/configured/velmora     (exit 0 = pass)
set -u
launcher=$1
# Defines the launcher's functions; runs nothing.
# shellcheck source=../velmora.in
. "$launcher"

work=$(mktemp -d "/tmp/velmora launcher-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- Where the folder is.
# label, XDG_STATE_HOME ('-' for unset), HOME, expected folder
state_dir_cases=(
    "unset|-|/home/a b|/home/a b/.local/state/velmora"
    "empty||/home/a b|/home/a b/.local/state/velmora"
    "relative|rel/state|/home/a b|/home/a b/.local/state/velmora"
    "absolute|/x y/state|/home/a b|/x y/state/velmora"
    "no home, absolute|/x y/state||/x y/state/velmora"
)
for case in "${state_dir_cases[@]}"; do
    IFS='|' read -r label xdg home expected <<<"$case"
    got=$(
        if [ "$xdg" = - ]; then unset XDG_STATE_HOME; else export XDG_STATE_HOME=$xdg; fi
        if [ -z "$home" ]; then unset HOME; else export HOME=$home; fi
        velmora_state_dir
    ) || fail "state folder, $label: failed"
    [ "$got" = "$expected" ] || fail "state folder, $label: '$got', not '$expected'"
done
for home in "" "relative/home"; do
    if (unset XDG_STATE_HOME; HOME=$home velmora_state_dir >/dev/null 2>&1); then
        fail "state folder with XDG_STATE_HOME unset and HOME '$home' did not fail"
    fi
done

# --- The link.
assets="$work/installed assets"
mkdir "$assets"
echo picture >"$assets/title.png"
mkdir "$work/other"
echo theirs >"$work/other/title.png"

# Each case makes a fresh state folder $1 the way it names.
setup_fresh() { :; }
setup_right() { mkdir -p "$1" && ln -s "$assets" "$1/sozai"; }
setup_dangling() { mkdir -p "$1" && ln -s "$work/gone" "$1/sozai"; }
setup_elsewhere() { mkdir -p "$1" && ln -s "$work/other" "$1/sozai"; }
setup_folder() { mkdir -p "$1/sozai" && echo mine >"$1/sozai/title.png"; }
setup_file() {
    mkdir -p "$1/sozai.old-1" && echo older >"$1/sozai.old-1/note" && echo mine >"$1/sozai"
}

# What was moved aside must be exactly what the user had.
check_fresh() { [ "$(stat -c %a "$1")" = 700 ] || echo "the new folder is not private"; }
check_right() { :; }
check_dangling() { :; }
check_elsewhere() { [ "$(cat "$work/other/title.png")" = theirs ] || echo "the other folder changed"; }
check_folder() {
    [ "$(cat "$1/sozai.old-1/title.png" 2>/dev/null)" = mine ] || echo "the user's folder is not sozai.old-1"
}
check_file() {
    [ "$(cat "$1/sozai.old-1/note" 2>/dev/null)" = older ] || echo "sozai.old-1 changed"
    [ "$(cat "$1/sozai.old-2" 2>/dev/null)" = mine ] || echo "the user's file is not sozai.old-2"
}

for case in fresh right dangling elsewhere folder file; do
    state="$work/state $case/nested/velmora"
    "setup_$case" "$state"
    before=$(stat -c %i "$state/sozai" 2>/dev/null)
    velmora_prepare_state "$state" "$assets" 2>"$work/stderr" || fail "$case: failed: $(cat "$work/stderr")"
    [ -L "$state/sozai" ] && [ "$(readlink "$state/sozai")" = "$assets" ] ||
        fail "$case: sozai is not a link to the assets: $(ls -l "$state")"
    [ "$(cat "$state/sozai/title.png" 2>/dev/null)" = picture ] || fail "$case: the assets do not show through"
    problem=$("check_$case" "$state")
    [ -z "$problem" ] || fail "$case: $problem"
    leftovers=$(find "$state" -mindepth 1 -maxdepth 1 -name '.*')
    [ -z "$leftovers" ] || fail "$case: left behind: $leftovers"
    if [ "$case" = right ]; then
        [ "$(stat -c %i "$state/sozai")" = "$before" ] || fail "right: a right link was replaced"
    fi
done

# Many launchers at once over a stale link: each succeeds, one link stays.
state="$work/state race"
setup_elsewhere "$state"
pids=()
for _ in $(seq 8); do
    velmora_prepare_state "$state" "$assets" 2>>"$work/race.err" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || fail "race: a launcher failed: $(cat "$work/race.err")"
done
[ "$(readlink "$state/sozai")" = "$assets" ] || fail "race: sozai is not a link to the assets"
[ "$(find "$state" -mindepth 1 | wc -l)" -eq 1 ] || fail "race: left behind: $(ls -A "$state")"

[ "$failures" -eq 0 ] && echo "launcher_repair: all passed"
[ "$failures" -eq 0 ]
