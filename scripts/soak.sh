#!/usr/bin/env bash
# Long runs that look for leaks and memory errors, far too slow for the test
# command:
#   1. velmora-soak for FRAMES frames (default 1000000) on the normal build
#      (build-rel): resident memory may not grow by more than 64 KiB;
#   2. velmora-soak for ASAN_FRAMES frames (default 100000) on the
#      AddressSanitizer build (build-rel-asan): no sanitizer report;
#   3. memcheck on 600 ticks of velmora-replay (the real kit, headless);
#   4. memcheck on the real game in an Xvfb window for about 10 s (600
#      frames at 60 Hz), ended by SIGTERM; tools/soak/valgrind.supp holds
#      what libraries under SDL lose by themselves.
# Usage: scripts/soak.sh [FRAMES [ASAN_FRAMES]]     exit 1 when any step fails
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-1000000}
asan_frames=${2:-100000}
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${SOAK_PACKAGES[@]}"
jobs=$(nproc)
. "$root/scripts/lib/real_window.sh"
make_work velmora-soak

failed=()
step() { echo; echo "== $*"; }
# A step that fails does not end the run, as the library's fail would.
step_failed() { echo "FAIL: $*"; failed+=("$1"); }

echo "== building build-rel and build-rel-asan"
cmake -S "$root" -B "$root/build-rel" >/dev/null
cmake --build "$root/build-rel" -j"$jobs" --target velmora-soak velmora-replay velmora
cmake -S "$root" -B "$root/build-rel-asan" -DVELMORA_SANITIZE=ON >/dev/null
cmake --build "$root/build-rel-asan" -j"$jobs" --target velmora-soak

step "soak: $frames frames, normal build"
# The kit's log lines go to standard error; only the soak's report matters.
if ! "$root/build-rel/tools/soak/velmora-soak" "$frames" 2>"$work/soak.err"; then
    step_failed "soak"
fi

step "soak: $asan_frames frames, AddressSanitizer and UndefinedBehaviorSanitizer"
if ! ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$root/build-rel-asan/tools/soak/velmora-soak" "$asan_frames" 2>"$work/asan.err"; then
    step_failed "asan-soak"
fi
if grep -qE "runtime error|Sanitizer" "$work/asan.err"; then
    grep -E -A20 "runtime error|Sanitizer" "$work/asan.err" | head -n 40
    step_failed "asan-soak (sanitizer report)"
else
    echo "no sanitizer report"
fi

memcheck=(valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
          --num-callers=30 --suppressions="$root/tools/soak/valgrind.supp")

# Enter, then a key every third tick across the board, Esc in tick 600.
step "memcheck: velmora-replay, 600 ticks"
replay=$(game_dir replay "$root")
mkdir "$replay/out"
{
    echo "5 Enter"
    keys=(Right Space Left Space Right Right Space Left Space)
    for ((tick = 8, i = 0; tick < 598; tick += 3, i++)); do echo "$tick ${keys[i % 9]}"; done
    echo "600 Esc"
    echo "end 600"
} >"$replay/script.txt"
if (cd "$replay" && "${memcheck[@]}" "$root/build-rel/tools/replay/velmora-replay" \
            script.txt out >replay.out 2>replay.err); then
    grep -E "ERROR SUMMARY|total heap usage|definitely lost|All heap blocks" \
        "$replay/replay.err" | sed 's/^==[0-9]*== *//'
else
    grep -vE '^[0-9]+:' "$replay/replay.err" | tail -n 40
    step_failed "memcheck-replay"
fi

step "memcheck: the real game in an Xvfb window, about 10 s"
if ! start_display 140 170; then
    step_failed "memcheck-window (no Xvfb display could be started)"
else
    private_game_surroundings
    dir=$(game_dir window "$root")
    (cd "$dir" && exec "${memcheck[@]}" "$root/build-rel/velmora" >game.out 2>game.err) &
    game_pid=$!
    track_pid "$game_pid"
    # Under memcheck the start alone takes seconds.
    wait_for_line "$dir/Log.txt" "kit started" 60 "$game_pid" || true
    sleep 10
    kill -TERM "$game_pid" 2>/dev/null || true
    wait_end "$game_pid" 120 || end_status="still running 120 s after SIGTERM"
    status=$end_status
    grep -E "ERROR SUMMARY|total heap usage|definitely lost|suppressed:" "$dir/game.err" |
        sed 's/^==[0-9]*== *//' | sort -u
    if [ "$status" != 0 ] || ! grep -q "kit ended" "$dir/Log.txt" 2>/dev/null; then
        grep -vE '^[0-9]+:' "$dir/game.err" | tail -n 60
        step_failed "memcheck-window (status $status)"
    else
        tr -d '\r' <"$dir/Log.txt" | awk -F: '/kit started|kit ending/ {print "  log: " $0}'
    fi
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "soak: FAILED: ${failed[*]}"
    exit 1
fi
echo "soak: all passed"
