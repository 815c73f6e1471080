// Runs the unchanged game on the headless backend for a long time with
// random keys and reports whether its resident memory grew.
//
//   velmora-soak [FRAMES [SEED]]     (defaults: 1000000 frames, seed 1)
//
// Resident memory (VmRSS) is read after a warm-up of 10000 frames (or a
// tenth of a shorter run) and at the last frame. Exits 1 when it grew by more
// than 64 KiB or the run did not go as planned, 2 on bad arguments.
#include "kit/backends/headless.h"
#include "match/board.h"
#include "shell/game_main.h"
#include "testing/fresh_dir.h"
#include "title/title_menu.h"
#include "tools/soak/resident_memory.h"
#include "tools/soak/soak_keys.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr long kAllowedGrowthKiB = 64;
constexpr int kWarmUpFrames = 10000;

bool ParseCount(const char* text, long long low, long long high, long long* value) {
    char* end = nullptr;
    *value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && *value >= low && *value <= high;
}

int DiscsOnBoard() {
    int discs = 0;
    for (const auto& row : board)
        for (int cell : row) discs += cell != 0;
    return discs;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 1'000'000, seed = 1;
    if (argc > 3 || (argc > 1 && !ParseCount(argv[1], 2000, 100'000'000, &frames)) ||
        (argc > 2 && !ParseCount(argv[2], 0, INT64_MAX, &seed))) {
        std::fprintf(stderr, "usage: velmora-soak [FRAMES (2000 or more) [SEED]]\n");
        return 2;
    }
    const int lastTick = static_cast<int>(frames) - 1;
    const int warmUpTick = static_cast<int>(std::min<long long>(kWarmUpFrames, frames / 10));

    // The game reads sozai/ and writes Log.txt where it runs.
    const fs::path dir = MakeFreshDir("velmora-soak");
    if (dir.empty()) {
        std::perror("velmora-soak: no working directory");
        return 1;
    }
    fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / "sozai", dir / "sozai");
    fs::current_path(dir);

    HeadlessConfig config;
    config.ticks = SoakTicks(static_cast<int>(frames), static_cast<uint64_t>(seed));
    // Read once before the run: the reading's own first use of the C
    // library pages in code, which would count as growth (64 KiB a fault).
    ReadResident();
    Resident warm, end;
    bool warmRead = false, endRead = false;
    // Ticks pass at presents and, with the game held, in its waits.
    const auto reached = [&](int tick) {
        if (!warmRead && tick >= warmUpTick) {
            warm = ReadResident();
            warmRead = true;
        }
        if (!endRead && tick >= lastTick) {
            end = ReadResident();
            endRead = true;
        }
    };
    config.onPresent = [&](int, const uint32_t*) { reached(HeadlessCurrentTick()); };
    config.onHeld = reached;
    HeadlessConfigure(std::move(config));

    const int status = GameMain();
    const int endTick = HeadlessCurrentTick();
    const int passes = HeadlessPresentCount();
    fs::current_path("/");
    std::error_code ignored;
    fs::remove_all(dir, ignored);

    const long growth = end.totalKiB - warm.totalKiB;
    std::printf("frames: %lld (seed %lld)\n", frames, seed);
    std::printf("game status: %d, ended in tick %d after %d presents\n", status, endTick, passes);
    std::printf("match: %s, %d discs on the board\n", gameStarted ? "started" : "never started",
                DiscsOnBoard());
    std::printf("resident at tick %d: %ld KiB (anonymous %ld KiB)\n", warmUpTick, warm.totalKiB,
                warm.anonymousKiB);
    std::printf("resident at tick %d: %ld KiB (anonymous %ld KiB)\n", lastTick, end.totalKiB,
                end.anonymousKiB);
    std::printf("growth: %ld KiB, anonymous %ld KiB (allowed %ld KiB)\n", growth,
                end.anonymousKiB - warm.anonymousKiB, kAllowedGrowthKiB);

    bool ok = true;
    auto fail = [&ok](const char* why) {
        std::printf("FAIL: %s\n", why);
        ok = false;
    };
    if (status != 0) fail("the game did not end with 0");
    if (endTick != lastTick + 1) fail("the game did not run to the end of the keys");
    if (!gameStarted) fail("the match never started");
    if (warm.totalKiB < 0 || end.totalKiB < 0)
        fail("resident memory could not be read");
    else if (growth > kAllowedGrowthKiB)
        fail("resident memory grew too much");
    return ok ? 0 : 1;
}
