// Sessions played on controllers show the same frames, tick for tick, as
// the same sessions on the keyboard: each golden key script is played again
// with its keys on two controllers (D-pad and stick in turn, the south
// button, Start and Back) beside a third whose stick rests off centre.
#include "testing/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELMORA_SOURCE_DIR
#error "VELMORA_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

namespace {

const fs::path kGoldenDir = fs::path(VELMORA_SOURCE_DIR) / "shell" / "tests" / "golden";

// A stick at rest on a worn controller: inside the dead zone.
const char kRestingStick[] = "pad3:stick=5200,-6100";

struct Playing {
    const char* script;
    // No button is Space alone; on the title, where Space does nothing, the
    // title's script leaves it unplayed, and so the kit holds through ticks
    // that Space would have woken it for: only the frames are compared.
    const char* space;
    bool sameHolds;
};

int LastTick(const std::string& range) {
    const size_t dash = range.find('-');
    return std::stoi(dash == std::string::npos ? range : range.substr(dash + 1));
}

// The script with each key moved to a controller; other words stay.
std::string OnControllers(const std::string& keyboard, const std::string& space) {
    std::istringstream in(keyboard);
    std::ostringstream out;
    std::string line;
    int lineNumber = 0, lastTick = 0, enters = 0;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first[0] < '0' || first[0] > '9') {
            out << line << '\n';
            continue;
        }
        lastTick = std::max(lastTick, LastTick(first));
        ++lineNumber;
        out << first;
        bool stickX[2] = {}, stickY[2] = {};
        int keyIndex = 0;
        std::string word;
        while (words >> word) {
            const bool isKey = word == "Up" || word == "Down" || word == "Left" ||
                               word == "Right" || word == "Enter" || word == "Space" ||
                               word == "Esc";
            if (!isKey) {
                out << ' ' << word;
                continue;
            }
            // Turn about, as the players do, and both at once within a tick.
            const int pad = (lineNumber + keyIndex++) % 2;
            const std::string name = " pad" + std::to_string(pad + 1) + ":";
            if (word == "Esc") {
                out << name << "Back";
            } else if (word == "Enter") {
                out << name << (enters++ % 2 ? "Start" : "South");
            } else if (word == "Space") {
                if (!space.empty()) out << name << space;
            } else {
                const bool across = word == "Left" || word == "Right";
                bool& used = across ? stickX[pad] : stickY[pad];
                if (lineNumber % 3 == 0 && !used) {
                    used = true;
                    const int far = word == "Left" || word == "Up" ? -32768 : 32767;
                    out << name << "stick=" << (across ? far : 0) << ',' << (across ? 0 : far);
                } else {
                    out << name << word;
                }
            }
        }
        out << '\n';
    }
    out << "0-" << lastTick << ' ' << kRestingStick << '\n';
    return out.str();
}

// "shown: T DIGEST" and "held: T DIGEST", or only "T DIGEST".
std::vector<std::string> FrameLines(const std::string& text, bool withHolds) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("shown: ", 0) != 0 && line.rfind("held: ", 0) != 0) continue;
        lines.push_back(withHolds ? line : line.substr(line.find(' ') + 1));
    }
    return lines;
}

TEST(ControllerScenario, PlaysAsTheKeyboardDoes) {
    const Playing cases[] = {
        {"title_wandering", "", false},
        {"match_diagonal_win", "South", true},
        {"match_full_board", "South", true},
    };
    for (const Playing& c : cases) {
        const std::string keyboard = ReadText(kGoldenDir / (std::string(c.script) + ".keys"));
        ASSERT_FALSE(keyboard.empty()) << c.script;
        const std::string pads = OnControllers(keyboard, c.space);
        ASSERT_EQ(pads.find("Enter"), std::string::npos) << pads;
        const ScenarioResult byKeys = RunScenario("digests\n" + keyboard);
        const ScenarioResult byPads = RunScenario("digests\n" + pads);
        ASSERT_EQ(byKeys.runnerStatus, 0) << byKeys.output;
        ASSERT_EQ(byPads.runnerStatus, 0) << pads << byPads.output;
        const std::vector<std::string> expected = FrameLines(byKeys.output, c.sameHolds);
        ASSERT_FALSE(expected.empty()) << byKeys.output;
        EXPECT_EQ(FrameLines(byPads.output, c.sameHolds), expected)
            << c.script << " on controllers:\n"
            << pads;
    }
}

TEST(ControllerScenario, RestingSticksMoveNothing) {
    // Sticks pushed towards the dead zone's edge without crossing it, on
    // the title and, after Start, on the board: the same frames, and the
    // same holds, as controllers left untouched.
    const std::string pushed =
        "1-40 pad1:stick=15000,-15000 pad2:stick=-9000,12000\n"
        "41 pad1:Start\n"
        "42-80 pad1:stick=-15999,15999 pad2:stick=16000,-16000\n";
    const std::string untouched = "1-40 pad2\n41 pad1:Start pad2\n42-80 pad2\n";
    const ScenarioResult byPushed = RunScenario("digests\n" + pushed);
    const ScenarioResult byUntouched = RunScenario("digests\n" + untouched);
    ASSERT_EQ(byPushed.runnerStatus, 0) << byPushed.output;
    ASSERT_EQ(byUntouched.runnerStatus, 0) << byUntouched.output;
    const std::vector<std::string> expected = FrameLines(byUntouched.output, true);
    ASSERT_GT(expected.size(), 40u) << byUntouched.output;
    EXPECT_EQ(FrameLines(byPushed.output, true), expected);
}

TEST(ControllerScenario, MalformedControllerWordsAreRefused) {
    for (const char* word :
         {"pad0", "pad9:South", "pad1:A", "pad1:stick=40000,0", "pad1:stick=3"}) {
        const ScenarioResult run = RunScenario(std::string("4 ") + word + "\n");
        EXPECT_NE(run.runnerStatus, 0) << word << ": " << run.output;
    }
}

}  // namespace
