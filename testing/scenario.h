// Scenario tests: run velmora-replay on a key script in a fresh working
// directory and read back what it printed and the frames it saved.
#ifndef VELMORA_TESTING_SCENARIO_H
#define VELMORA_TESTING_SCENARIO_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB

    uint32_t At(int x, int y) const;
    // Pixels in [x0, x1) x [y0, y1) that are not black.
    int LitIn(int x0, int y0, int x1, int y1) const;
    bool operator==(const Frame& other) const { return pixels == other.pixels; }
};

struct ScenarioResult {
    int runnerStatus = -1;  // 0 ok, 1 the run did not end where expected
    int gameStatus = -1;
    int passes = -1;
    int endTick = -1;
    std::map<int, Frame> frames;  // by tick
    std::vector<int> notShown;
    std::string output;
    std::string log;  // Log.txt as written
};

struct ScenarioOptions {
    // Not an aggregate, so that ScenarioOptions{false} names only withAssets.
    explicit ScenarioOptions(bool assets = true) : withAssets(assets) {}

    bool withAssets;  // link the repository's sozai/ into the directory
    // Lays out files in the fresh directory before the run.
    std::function<void(const std::string& dir)> prepare;
    // When the tests run as root: the user (and group) the runner becomes once
    // its output files are open, so that permissions apply; -1 stays root.
    int runAsUser = -1;
};

ScenarioResult RunScenario(const std::string& script, ScenarioOptions options = ScenarioOptions());

// A whole file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// A PNG as 0xRRGGBB pixels with alpha applied over black.
bool ReadPngFile(const std::string& path, Frame* frame);
// The centre pixel of a tile of the game's disc sheet, as drawn over black.
uint32_t DiscTileCentre(int tile);

#endif
