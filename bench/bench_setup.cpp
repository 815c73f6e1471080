#include "bench/bench_setup.h"

#include "assets/assets.h"
#include "kit/backends/headless.h"
#include "match/board.h"
#include "platform/platform.h"
#include "testing/environment.h"
#include "testing/fresh_dir.h"
#include "title/title_menu.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kTicks = 4096;

std::string workDir;

HeadlessConfig Script() {
    HeadlessConfig config;
    config.ticks.resize(kTicks);
    return config;
}

bool StartKit() {
    workDir = MakeFreshDir("velmora-bench");
    if (workDir.empty()) return false;
    std::error_code error;
    fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / "sozai",
                                 fs::path(workDir) / "sozai", error);
    if (error) return false;
    fs::current_path(workDir, error);
    if (error) return false;
    HeadlessConfigure(Script());
    // The same frame drawn over and over is what is timed here; held, the
    // kit would wait through the ticks instead.
    SetEnvironment("VELMORA_HOLD", "off");
    ChangeWindowMode(1);
    if (PlatformInit() != 0) return false;
    SelectDrawTarget(kBackBuffer);
    LoadAssets();
    return titleImage >= 0 && startImage >= 0 && exitImage >= 0 && markerImage >= 0 &&
           ballTiles[0] >= 0;
}

// Rows from the top (row 5) down to row 0: 'X' player 1, 'O' player 2.
using Rows = const char* [kRows];

constexpr Rows kEmpty = {".......", ".......", ".......", ".......", ".......", "......."};
constexpr Rows kMixed = {".......", ".......", "..OX...", ".XOOX..", "OXXOXO.", "XOXOOXX"};
// 21 discs each; the one line, player 1's, is a diagonal, so the check walks
// every row and column before it finds it.
constexpr Rows kFull = {"XXOXXXO", "OOOXOXO", "XXOXXXO", "OXXOOOX", "OOXOXOO", "XOOXOXX"};

}  // namespace

bool BenchKitReady() {
    static const bool ready = StartKit();
    if (!ready) std::fprintf(stderr, "the kit did not start or the assets did not load\n");
    return ready;
}

void BenchKitEnd() {
    PlatformEnd();
    if (workDir.empty()) return;
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(workDir, ignored);
    workDir.clear();
}

void BenchRefillTicks() { HeadlessConfigure(Script()); }
bool BenchTicksRunningOut() { return HeadlessCurrentTick() > kTicks - 16; }

void SetBenchBoard(BenchBoard which) {
    const Rows& rows = which == BenchBoard::Empty   ? kEmpty
                       : which == BenchBoard::Mixed ? kMixed
                                                    : kFull;
    int discs = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const char cell = rows[kRows - 1 - r][c];
            board[r][c] = cell == 'X' ? 1 : cell == 'O' ? -1 : 0;
            discs += cell != '.';
        }
    }
    menuChoice = 0;
    gameStarted = 1;
    selectedColumn = 3;
    dropCount = discs;
    spaceReady = leftReady = rightReady = 1;
}

void SetBenchTitle() {
    menuChoice = 0;
    gameStarted = 0;
}
