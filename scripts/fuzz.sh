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
failed=()
summary=()
shopt -s nullglob
for target in "${targets[@]}"; do
    program=$work/${target}_fuzz
    log=$work/$target.log
    if [ ! -x "$program" ]; then
        echo "FAIL: $program was not built"
        failed+=("$target (not built)")
        continue
    fi
    cases=("$root/fuzz/regressions/$target"/*)
    if [ ${#cases[@]} -gt 0 ]; then
        # The kit's own log lines go nowhere; libFuzzer and the sanitizers keep
        # their output.
        if ! "$program" -close_fd_mask=2 "${cases[@]}" >"$log" 2>&1; then
            echo "FAIL: $target: a regression case fails again"
            tail -n 40 "$log"
            failed+=("$target (regression)")
            continue
        fi
    fi
    mkdir -p "$work/corpus/$target" "$work/findings/$target"
    echo "== $target: ${#cases[@]} regression cases passed; fuzzing for $seconds s"
    if ! "$program" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
            -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/findings/$target/" \
            "$work/corpus/$target" "$work/seeds/${seeds_of[$target]:-$target}" >"$log" 2>&1; then
        echo "FAIL: $target: a finding (see $log)"
        grep -E "ERROR|SUMMARY|Test unit written|==[0-9]+==" "$log" | head -n 20
        failed+=("$target")
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    corpus=$(find "$work/corpus/$target" -type f | wc -l)
    summary+=("$(printf '%-13s %10s runs  %7s/s  %5s corpus files' "$target" "$runs" "$rate" "$corpus")")
done

echo "== fuzzing, $seconds s a target"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${failed[*]}"
    exit 1
fi
echo "fuzz: no findings"
