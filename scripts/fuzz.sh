#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz, replays the
# kept regression cases (fuzz/regressions/<target>/), then fuzzes each
# target for SECONDS from fresh seeds and the corpus earlier runs left in
# build-fuzz/fuzz/corpus/. Exits 1 on any finding, which is saved in
# build-fuzz/fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [SECONDS]      (default 600 a target: the long run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/arguments.sh"
expect_arguments "[SECONDS]" "$@"
seconds=${1:-600}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "$0: SECONDS is a whole number above 0" >&2; exit 2; }
. "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${FUZZ_PACKAGES[@]}"

build=$root/build-fuzz
work=$build/fuzz
echo "== build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVELMORA_FUZZ=ON -DVELMORA_WITH_SDL=ON \
    -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target velmora_fuzzers -j"$(nproc)"
rm -rf "$work/seeds"
"$work/velmora-fuzz-seeds" "$work/seeds" "$root/sozai"

# The largest input each target is given: room for the game's tile sheet,
# a few hundred samples, a long text, and every argument of a call.
declare -A max_len=([png_decode]=40000 [picture_file]=40000 [wave_decode]=4096
                    [text_draw]=512 [image_draw]=64 [line_draw]=64 [retained_frame]=2048
                    [frame_ways]=2048)
# frame_ways is retained_frame without the sanitizers, from the same seeds.
declare -A seeds_of=([frame_ways]=retained_frame)
targets=(png_decode picture_file text_draw image_draw line_draw wave_decode retained_frame
         frame_ways)
# Half the cores fuzz at once, each target on one, for SECONDS each.
fuzz_jobs=${FUZZ_JOBS:-$((($(nproc) + 1) / 2))}
shopt -s nullglob

# fuzz_target TARGET: its regression cases, then SECONDS of fuzzing; what
# it found in $work/TARGET.verdict, its first word "ok" or "FAIL".
fuzz_target() {
    local target=$1 program=$work/${1}_fuzz log=$work/$1.log verdict=$work/$1.verdict
    if [ ! -x "$program" ]; then
        echo "FAIL $target (not built): $program was not built" >"$verdict"
        return
    fi
    local cases=("$root/fuzz/regressions/$target"/*)
    if [ ${#cases[@]} -gt 0 ]; then
        # The kit's own log lines go nowhere; libFuzzer and the sanitizers keep
        # their output.
        if ! "$program" -close_fd_mask=2 "${cases[@]}" >"$log" 2>&1; then
            { echo "FAIL $target (regression): a regression case fails again"; tail -n 40 "$log"; } >"$verdict"
            return
        fi
    fi
    mkdir -p "$work/corpus/$target" "$work/findings/$target"
    if ! "$program" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
            -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/findings/$target/" \
            "$work/corpus/$target" "$work/seeds/${seeds_of[$target]:-$target}" >"$log" 2>&1; then
        { echo "FAIL $target: a finding (see $log)"
          grep -E "ERROR|SUMMARY|Test unit written|==[0-9]+==" "$log" | head -n 20; } >"$verdict"
        return
    fi
    local runs rate corpus
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    corpus=$(find "$work/corpus/$target" -type f | wc -l)
    printf 'ok %-13s %10s runs  %7s/s  %5s corpus files, %s regression cases\n' \
        "$target" "$runs" "$rate" "$corpus" "${#cases[@]}" >"$verdict"
}

echo "== fuzzing ${#targets[@]} targets, $fuzz_jobs at a time, $seconds s each"
running=0
for target in "${targets[@]}"; do
    rm -f "$work/$target.verdict"
    if [ "$running" -ge "$fuzz_jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_target "$target" &
    running=$((running + 1))
done
wait

failed=()
summary=()
for target in "${targets[@]}"; do
    verdict=$(cat "$work/$target.verdict" 2>/dev/null || echo "FAIL $target (no verdict)")
    if [[ $verdict == ok\ * ]]; then
        summary+=("${verdict#ok }")
    else
        echo "${verdict#FAIL }" | sed '1s/^/FAIL: /'
        failed+=("$(head -n 1 <<<"${verdict#FAIL }" | cut -d: -f1)")
    fi
done

echo "== fuzzing, $seconds s a target"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${failed[*]}"
    exit 1
fi
echo "fuzz: no findings"
