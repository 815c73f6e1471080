// The parts of a frame on their own: the check for four in a line and the
// longest text the game shows.
#include "bench/bench_registry.h"
#include "bench/bench_setup.h"

#include "assets/assets.h"
#include "match/board.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

namespace {

// "↑↓:操作, Enter:決定 となっとるよ", the title menu's hint.
constexpr const char* kLongestText =
    "\x81\xaa\x81\xab:\x91\x80\x8d\xec, Enter:\x8c\x88\x92\xe8 "
    "\x82\xc6\x82\xc8\x82\xc1\x82\xc6\x82\xe9\x82\xe6";

// A line found means the winner's message is drawn too, as in the game.
void CheckWinOn(benchmark::State& state, BenchBoard which, int expected) {
    if (!BenchKitReady()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    SetBenchBoard(which);
    if (CheckWin() != expected) {
        state.SkipWithError("the board does not give the expected result");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(CheckWin());
}

void LongestText(benchmark::State& state) {
    if (!BenchKitReady()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    ClearTarget(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawTextAt(340, 450, kLongestText, white, 0));
        benchmark::ClobberMemory();
    }
}

}  // namespace

void RegisterKitBenchmarks() {
    benchmark::RegisterBenchmark("check_win/empty", CheckWinOn, BenchBoard::Empty, 0);
    benchmark::RegisterBenchmark("check_win/mixed", CheckWinOn, BenchBoard::Mixed, 0);
    benchmark::RegisterBenchmark("check_win/full", CheckWinOn, BenchBoard::Full, 1);
    benchmark::RegisterBenchmark("draw_text/longest", LongestText);
}
