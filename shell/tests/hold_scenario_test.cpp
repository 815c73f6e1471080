// The whole game over long random key scripts, held and not: every tick
// shows the same frame either way, and the ticks that pass held are exactly
// those that follow kSteadyPasses passes alike in keys and frame.
#include "kit/frame/frame_hold.h"
#include "platform/key_codes.h"
#include "testing/environment.h"
#include "testing/lcg.h"
#include "testing/scenario.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Keys = std::set<std::string>;

// A key script as the keys of every tick, 1 to the last.
struct Script {
    std::vector<Keys> ticks{Keys()};  // tick 0 is start-up

    void Hold(const Keys& keys, int ticks) {
        for (int i = 0; i < ticks; ++i) this->ticks.push_back(keys);
    }
    std::string Text() const {
        std::ostringstream out;
        out << "digests\n";
        for (size_t t = 1; t < ticks.size(); ++t) {
            out << t;
            for (const std::string& key : ticks[t]) out << ' ' << key;
            out << '\n';
        }
        return out.str();
    }
};

// Stretches of held keys, some a tick long and some many: the title
// wandered, keys held into the match, drops until columns fill, wins.
Script RandomScript(uint32_t seed, int boardStretches) {
    Lcg random(seed);
    Script script;
    const auto length = [&] {
        return random.Next(4) == 0 ? 1 + static_cast<int>(random.Next(2))
                                   : 1 + static_cast<int>(random.Next(24));
    };
    const Keys title[] = {{}, {"Up"}, {"Down"}, {"Up", "Down"}, {"Left"}, {"Space"}};
    for (int i = 0; i < 12; ++i) script.Hold(title[random.Next(6)], length());
    // Up with Enter: the start item, whatever the wandering left.
    const Keys intoTheMatch[] = {{}, {"Space"}, {"Right"}, {"Left", "Space"}};
    Keys start = intoTheMatch[random.Next(4)];
    start.insert({"Up", "Enter"});
    script.Hold(start, length());
    start.erase("Up");
    start.erase("Enter");
    script.Hold(start, length());
    const Keys board[] = {{},
                          {"Space"},
                          {"Space"},
                          {"Left"},
                          {"Right"},
                          {"Left", "Right"},
                          {"Right", "Space"},
                          {"Enter"},
                          {"Up", "Down"},
                          {"Left", "Space"}};
    for (int i = 0; i < boardStretches; ++i) script.Hold(board[random.Next(10)], length());
    script.Hold({"Esc"}, 1);
    return script;
}

struct Replayed {
    std::map<int, std::string> screen;  // the frame's digest on screen in each tick
    std::set<int> held;
    std::string output;
};

Replayed Replay(const Script& script, bool hold) {
    SetEnvironment("VELMORA_HOLD", hold ? "" : "off");
    const ScenarioResult result = RunScenario(script.Text());
    SetEnvironment("VELMORA_HOLD", "");
    Replayed run;
    run.output = result.output;
    std::istringstream lines(result.output);
    std::string word, digest;
    int tick = 0;
    while (lines >> word) {
        if (word != "shown:" && word != "held:") continue;
        lines >> tick >> digest;
        run.screen[tick] = digest;
        if (word == "held:") run.held.insert(tick);
    }
    return run;
}

// The ticks in which a game that is never held would have been: a pass
// alike in keys and frame with the one before adds to the count, any
// other starts it again, and from kSteadyPasses on each tick with the
// same keys waits.
std::set<int> HeldTicksExpected(const Script& script, const Replayed& unheld) {
    std::set<int> held;
    int steady = 0;
    const int last = static_cast<int>(script.ticks.size()) - 1;
    for (int t = 2; t < last; ++t) {
        const bool sameKeys =
            script.ticks[static_cast<size_t>(t)] == script.ticks[static_cast<size_t>(t - 1)];
        if (steady >= kSteadyPasses && sameKeys) held.insert(t);
        const bool alike = sameKeys && unheld.screen.at(t) == unheld.screen.at(t - 1);
        steady = alike ? steady + 1 : 0;
    }
    return held;
}

TEST(Hold, LongRandomScriptsShowTheSameFramesHeldOrNot) {
    int heldTicks = 0;
    for (uint32_t seed : {7u, 1234u, 99991u, 20261217u}) {
        SCOPED_TRACE(seed);
        const Script script = RandomScript(seed, 120);
        const Replayed unheld = Replay(script, false);
        const Replayed held = Replay(script, true);
        ASSERT_TRUE(unheld.held.empty()) << "held with the hold off";
        const int last = static_cast<int>(script.ticks.size()) - 1;
        ASSERT_EQ(unheld.screen.size(), static_cast<size_t>(last)) << unheld.output;
        for (int t = 1; t < last; ++t) {
            ASSERT_TRUE(held.screen.count(t)) << "tick " << t << " shows nothing";
            ASSERT_EQ(held.screen.at(t), unheld.screen.at(t)) << "tick " << t;
        }
        EXPECT_EQ(held.held, HeldTicksExpected(script, unheld));
        heldTicks += static_cast<int>(held.held.size());
    }
    EXPECT_GT(heldTicks, 500) << "the scripts are meant to idle much of the time";
}

}  // namespace
