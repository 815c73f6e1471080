// What one pass of the game's loop costs to draw, on the headless backend.
#include "bench/bench_registry.h"
#include "bench/bench_setup.h"

#include "match/board.h"
#include "platform/platform.h"
#include "title/title_menu.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The game's loop runs the menu twice a pass, the second time only when the
// first does not end the game.
void TitleStep() {
    if (RunTitleMenu()) RunTitleMenu();
}

// The headless clock is a script of ticks; topping it up is not the frame's cost.
void RefillTicksUntimed(benchmark::State& state) {
    if (!BenchTicksRunningOut()) return;
    state.PauseTiming();
    BenchRefillTicks();
    state.ResumeTiming();
}

void SetTitle() { SetBenchTitle(); }
void SetEmptyBoard() { SetBenchBoard(BenchBoard::Empty); }
void SetFullBoard() { SetBenchBoard(BenchBoard::Full); }

// ClearTarget and the step, as the loop does them; with present, also the
// kit's PresentFrame, whose headless backend shows nothing, so what it costs
// is the kit's own work. The frame on screen is the one drawn, as it is
// while the game stands on one screen.
void Frame(benchmark::State& state, void (*setUp)(), void (*step)(), bool present) {
    if (!BenchKitReady()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    setUp();
    ClearTarget(0);
    step();
    PresentFrame();
    for (auto _ : state) {
        ClearTarget(0);
        step();
        if (present) {
            PresentFrame();
            RefillTicksUntimed(state);
        }
        benchmark::ClobberMemory();
    }
}

// One disc more or one fewer than the frame on screen, turn about: each
// frame is the one in which a disc drops.
void DiscDrop(benchmark::State& state) {
    if (!BenchKitReady()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    SetBenchBoard(BenchBoard::Mixed);
    ClearTarget(0);
    RunBoardScreen();
    PresentFrame();
    for (auto _ : state) {
        // Column 6 of the mixed board is empty but for its bottom disc.
        board[1][6] = board[1][6] ? 0 : 1;
        ClearTarget(0);
        RunBoardScreen();
        PresentFrame();
        RefillTicksUntimed(state);
        benchmark::ClobberMemory();
    }
}

// The busiest frame that differs from the one on screen: the title over a
// black frame, as when the game starts.
void FirstTitleFrame(benchmark::State& state) {
    if (!BenchKitReady()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    SetBenchTitle();
    for (auto _ : state) {
        state.PauseTiming();
        ClearTarget(0);
        PresentFrame();
        if (BenchTicksRunningOut()) BenchRefillTicks();
        state.ResumeTiming();
        ClearTarget(0);
        TitleStep();
        PresentFrame();
        benchmark::ClobberMemory();
    }
}

void Register() {
    benchmark::RegisterBenchmark("disc_drop_frame/step+present", DiscDrop);
    benchmark::RegisterBenchmark("first_title_frame/step+present", FirstTitleFrame);
    struct Screen {
        const char* name;
        void (*setUp)();
        void (*step)();
    };
    const Screen screens[] = {{"title_frame", SetTitle, TitleStep},
                              {"empty_board_frame", SetEmptyBoard, RunBoardScreen},
                              {"full_board_frame", SetFullBoard, RunBoardScreen}};
    for (const Screen& s : screens) {
        for (bool present : {false, true}) {
            const std::string name = std::string(s.name) + (present ? "/step+present" : "/step");
            benchmark::RegisterBenchmark(name.c_str(), Frame, s.setUp, s.step, present);
        }
    }
}

}  // namespace

void RegisterFrameBenchmarks() { Register(); }
