// Whole runs pinned frame by frame: every key script in golden/ goes through
// velmora-replay, and the digest of the frame on screen in every tick (shown
// by a present, or held) is compared with the one kept beside the script, so
// that any change to what the game shows, or to when the kit holds it, names
// the first tick it reaches. The kept digests change only on purpose:
// `cmake --build build --target golden-replay` rewrites them.
#include "testing/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELMORA_SOURCE_DIR
#error "VELMORA_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

namespace {

const fs::path kGoldenDir = fs::path(VELMORA_SOURCE_DIR) / "shell" / "tests" / "golden";
const char kRewriteVariable[] = "VELMORA_REWRITE_GOLDEN";

std::vector<std::string> GoldenScripts() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(kGoldenDir, error))
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The "shown: T DIGEST" and "held: T DIGEST" lines of a runner's output or a
// kept file.
std::vector<std::string> FrameLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("shown: ", 0) == 0 || line.rfind("held: ", 0) == 0) lines.push_back(line);
    return lines;
}

std::string TickOf(const std::string& frameLine) {
    const size_t from = frameLine.find(' ') + 1;
    return frameLine.substr(from, frameLine.find(' ', from) - from);
}

// Empty when both agree; otherwise names the first tick whose frame differs,
// or the first one shown by only one of them.
std::string FirstDifference(const std::vector<std::string>& kept,
                            const std::vector<std::string>& now) {
    const size_t common = std::min(kept.size(), now.size());
    for (size_t i = 0; i < common; ++i) {
        if (kept[i] != now[i])
            return "tick " + TickOf(kept[i]) + " differs: kept \"" + kept[i] + "\", now \"" +
                   now[i] + "\"";
    }
    if (kept.size() > common)
        return "the run ends early: tick " + TickOf(kept[common]) + " is kept but not shown";
    if (now.size() > common)
        return "the run goes on: tick " + TickOf(now[common]) + " is shown but not kept";
    return "";
}

TEST(GoldenReplayCompare, NamesTheFirstTickThatDiffers) {
    const std::vector<std::string> kept = {"shown: 1 aa", "shown: 2 bb", "held: 3 bb"};
    struct Case {
        const char* name;
        std::vector<std::string> now;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"same", kept, ""},
        {"changed", {"shown: 1 aa", "shown: 2 bx", "held: 3 bx"},
         "tick 2 differs: kept \"shown: 2 bb\", now \"shown: 2 bx\""},
        {"no longer held", {"shown: 1 aa", "shown: 2 bb", "shown: 3 bb"},
         "tick 3 differs: kept \"held: 3 bb\", now \"shown: 3 bb\""},
        {"shorter", {"shown: 1 aa"}, "the run ends early: tick 2 is kept but not shown"},
        {"longer", {"shown: 1 aa", "shown: 2 bb", "held: 3 bb", "held: 4 bb"},
         "the run goes on: tick 4 is shown but not kept"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(FirstDifference(kept, c.now), c.expected) << c.name;
}

TEST(GoldenReplayScripts, AreThere) { EXPECT_FALSE(GoldenScripts().empty()) << kGoldenDir; }

class GoldenReplay : public testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, ShowsTheKeptFrames) {
    const fs::path script = kGoldenDir / (GetParam() + ".keys");
    const fs::path keptFile = kGoldenDir / (GetParam() + ".frames");
    const ScenarioResult run = RunScenario("digests\n" + ReadText(script));
    ASSERT_EQ(run.runnerStatus, 0) << run.output;
    const std::vector<std::string> now = FrameLines(run.output);
    ASSERT_FALSE(now.empty()) << run.output;

    if (std::getenv(kRewriteVariable)) {
        std::ofstream out(keptFile, std::ios::binary);
        out << "# The frame on screen in each tick of " << GetParam()
            << ".keys; rewritten by the golden-replay "
            << "build target.\n";
        for (const std::string& line : now) out << line << '\n';
        ASSERT_TRUE(out.flush()) << keptFile;
        return;
    }
    const std::vector<std::string> kept = FrameLines(ReadText(keptFile));
    ASSERT_FALSE(kept.empty()) << keptFile << " is missing; the golden-replay target makes it";
    const std::string difference = FirstDifference(kept, now);
    EXPECT_TRUE(difference.empty()) << GetParam() << ": " << difference;
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenReplay, testing::ValuesIn(GoldenScripts()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
