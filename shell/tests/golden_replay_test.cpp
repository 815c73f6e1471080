// Whole runs pinned frame by frame: every key script in golden/ goes through
// velmora-replay, and the checksum of each frame it shows is compared with
// the one kept beside the script, so that any change to what the game shows
// names the first tick it reaches. The kept checksums change only on purpose:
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

// The "frame T: CHECKSUM" lines of a runner's output or a kept file.
std::vector<std::string> FrameLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("frame ", 0) == 0) lines.push_back(line);
    return lines;
}

std::string TickOf(const std::string& frameLine) {
    return frameLine.substr(6, frameLine.find(':') - 6);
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
    const std::vector<std::string> kept = {"frame 1: aa", "frame 2: bb", "frame 3: cc"};
    struct Case {
        const char* name;
        std::vector<std::string> now;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"same", kept, ""},
        {"changed", {"frame 1: aa", "frame 2: bx", "frame 3: cx"},
         "tick 2 differs: kept \"frame 2: bb\", now \"frame 2: bx\""},
        {"shorter", {"frame 1: aa"}, "the run ends early: tick 2 is kept but not shown"},
        {"longer", {"frame 1: aa", "frame 2: bb", "frame 3: cc", "frame 4: dd"},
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
    const ScenarioResult run = RunScenario("checksums\n" + ReadText(script));
    ASSERT_EQ(run.runnerStatus, 0) << run.output;
    const std::vector<std::string> now = FrameLines(run.output);
    ASSERT_FALSE(now.empty()) << run.output;

    if (std::getenv(kRewriteVariable)) {
        std::ofstream out(keptFile, std::ios::binary);
        out << "# The frames " << GetParam() << ".keys shows; rewritten by the golden-replay "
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
